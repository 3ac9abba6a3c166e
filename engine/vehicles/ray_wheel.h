#pragma once
// One wheel as a downward ray with our own spring: the bike and the car both
// use it. The ray runs from the suspension's top along the body's down axis
// for travel + radius; the spring pushes along the body's up axis.

#include <cstdint>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/fwd.h"

namespace engine {

struct SuspensionSettings {
  float travel = 0.3f;          // metres of spring between full extension and the bump stop
  float radius = 0.32f;         // wheel radius, metres
  float spring = 11000.0f;      // N/m
  float bumpDamping = 1300.0f;  // N·s/m while compressing
  float reboundDamping = 1700.0f;
  float bumpStopShare = 0.85f;  // share of travel where the bump stop starts
  float bumpStopSpring = 40000.0f;
  // Extra rebound damping at full compression, growing through the bump stop:
  // a spring pressed home (a chassis on the road) lets go without a throw.
  float bumpStopReboundDamping = 0.0f;
};

struct RayWheel {
  // Top of the suspension in the body object's axes.
  Vec3 anchor;
  SuspensionSettings settings;
  // The ray starts this far above the anchor (inside the body, which it skips),
  // so a body sunk onto the ground still finds it and the bump stop lifts it out.
  float castLift = 0;

  // Results of the last Cast.
  bool contact = false;
  float compression = 0;  // metres, 0 at full extension
  float load = 0;         // newtons pushed along the body's up axis
  Vec3 point;             // where the tyre meets the ground
  Vec3 normal = Vec3::Up();
  Handle<Collider> ground;

  // Casts from `anchorWorld` along `down` and works out the spring's load.
  // `self` is skipped; `dt` is the fixed step.
  void Cast(PhysicsWorld& physics, const RigidBody* self, Vec3 anchorWorld, Vec3 down, uint32_t layerMask, float dt);
  // Forgets the last contact (no damping spike when the wheel touches again).
  void Reset();

 private:
  float lastCompression_ = 0;
  bool hadContact_ = false;
};

}  // namespace engine
