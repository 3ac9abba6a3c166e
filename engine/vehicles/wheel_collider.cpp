/*
 * Derives the hub position from the wheel's last ray.
 */
#include "engine/vehicles/wheel_collider.h"

#include "engine/core/game_object.h"

namespace engine {

Vec3 WheelCollider::HubPosition() const {
  const Transform& t = transform();
  // In the air the wheel hangs at full travel; 0.08 pressed out of 0.25 leaves a drop of 0.17.
  const float drop = suspension.travel - (ray_.contact ? ray_.compression : 0.0f);
  return t.position() - t.up() * drop;
}

}  // namespace engine
