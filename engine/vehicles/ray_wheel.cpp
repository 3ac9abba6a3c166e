/*
 * Turns one downward ray into a spring and damper load, carrying the last compression from Cast to
 * Cast to get the damping rate.
 */
#include "engine/vehicles/ray_wheel.h"

#include <algorithm>

#include "engine/physics/physics_world.h"

namespace engine {

void RayWheel::Cast(PhysicsWorld& physics, const RigidBody* self, Vec3 anchorWorld, Vec3 down, uint32_t layerMask,
                    float dt) {
  const SuspensionSettings& s = settings;
  const float length = s.travel + s.radius;
  const float lift = std::max(castLift, 0.0f);
  auto hit = physics.Raycast(anchorWorld - down * lift, down, length + lift, layerMask, false, self);
  if (!hit) {
    contact = false;
    compression = 0;
    load = 0;
    ground.Reset();
    hadContact_ = false;
    lastCompression_ = 0;
    return;
  }
  contact = true;
  point = hit->point;
  normal = hit->normal;
  ground = hit->collider;
  // The ground above the anchor (a sunk chassis) reads past full travel: the
  // rate sees it, the spring stops growing at the ray's length.
  compression = std::clamp(length + lift - hit->distance, 0.0f, length + lift);
  // The first step of contact has no earlier compression to compare with, so its rate is 0 and a
  // landing starts without a damping spike.
  const float rate = hadContact_ && dt > 0 ? (compression - lastCompression_) / dt : 0.0f;
  const float pressed = std::min(compression, length);
  // With the default settings length is 0.62 and stop 0.255, so a steady 0.4 m gives 11000 * 0.4 +
  // 40000 * 0.145 = 10200 N.
  const float stop = s.travel * s.bumpStopShare;
  const float intoStop = std::clamp((pressed - stop) / std::max(length - stop, 1e-3f), 0.0f, 1.0f);
  const float damping = rate > 0 ? s.bumpDamping : s.reboundDamping + s.bumpStopReboundDamping * intoStop;
  float force = s.spring * pressed + rate * damping;
  if (pressed > stop) force += s.bumpStopSpring * (pressed - stop);
  // Fast rebound can make the sum negative; a tyre cannot pull on the ground, so the load stops at
  // 0.
  load = std::max(force, 0.0f);
  lastCompression_ = compression;
  hadContact_ = true;
}

void RayWheel::Reset() {
  contact = false;
  compression = 0;
  load = 0;
  ground.Reset();
  hadContact_ = false;
  lastCompression_ = 0;
}

}  // namespace engine
