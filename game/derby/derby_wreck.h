#pragma once
// How a derby car is wrecked, the player's and the AI's alike.

#include <array>
#include <optional>

#include "engine/audio/audio_source.h"
#include "engine/core/contact.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicles/car_controller.h"

namespace airtime {

using WheelModels = std::array<engine::Handle<engine::GameObject>, 4>;

// Gives each wheel model a body and a box; with `detach` they also leave the car.
void LoosenWheels(const WheelModels& wheels, bool detach);

// A velocity change where the collision first touched, or at the centre of mass without a contact.
void PushAtContact(engine::RigidBody* body, const engine::Collision& collision, engine::Vec3 push);

struct DerbyWreck {
  engine::GameObject& car;
  engine::RigidBody* body = nullptr;
  engine::CarController* controller = nullptr;
  const engine::Handle<engine::GameObject>& smoke;
  const engine::Handle<engine::GameObject>& smokeBlast;
  const engine::Handle<engine::AudioSource>& blastSound;
  const WheelModels& wheelModels;
};

// The wreck itself: a push where the collision touched (the centre of mass
// without a contact; none without a collision), the car untagged, its wheels'
// colliders and its controller off, the smoke swapped for the blast and its
// sound; the wheel models come loose unless `loosen` is empty, and fly off
// when it is true.
void WreckCar(const DerbyWreck& wreck, const engine::Collision* collision, engine::Vec3 push,
              std::optional<bool> loosen);

}  // namespace airtime
