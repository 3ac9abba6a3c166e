#pragma once
// A world with physics and tweens for the vehicle tests, stepped by hand.

#include <functional>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/tween/tween_system.h"

namespace airtime::test {

struct VehicleWorld {
  engine::World world;
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Install(world);
  engine::TweenSystem& tweens = engine::TweenSystem::Of(world);

  // Steps whole frames of one fixed step each; `each` runs after every frame.
  void Run(float seconds, const std::function<void()>& each = {}) {
    const int frames = static_cast<int>(seconds / world.time().fixedDeltaTime + 0.5f);
    for (int i = 0; i < frames; ++i) {
      world.Step();
      if (each) each();
    }
  }
};

}  // namespace airtime::test
