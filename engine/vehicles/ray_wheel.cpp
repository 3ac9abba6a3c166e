#include "engine/vehicles/ray_wheel.h"

#include <algorithm>

#include "engine/physics/physics_world.h"

namespace engine {

void RayWheel::Cast(PhysicsWorld& physics, const RigidBody* self, Vec3 anchorWorld, Vec3 down, uint32_t layerMask,
                    float dt) {
  const SuspensionSettings& s = settings;
  const float length = s.travel + s.radius;
  auto hit = physics.Raycast(anchorWorld, down, length, layerMask, false, self);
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
  compression = std::clamp(length - hit->distance, 0.0f, length);
  const float rate = hadContact_ && dt > 0 ? (compression - lastCompression_) / dt : 0.0f;
  float force = s.spring * compression + rate * (rate > 0 ? s.bumpDamping : s.reboundDamping);
  const float stop = s.travel * s.bumpStopShare;
  if (compression > stop) force += s.bumpStopSpring * (compression - stop);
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
