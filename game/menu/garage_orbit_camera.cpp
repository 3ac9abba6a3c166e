/*
 * Drags change only the yaw angle; LateUpdate turns it into a position on a circle round the
 * target.
 */
#include "game/menu/garage_orbit_camera.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace airtime {

void GarageOrbitCamera::Drag(float pixels) {
  if (!EnableTouch) return;
  yaw = engine::WrapDegrees(yaw + pixels * degreesPerPixel);
}

void GarageOrbitCamera::LateUpdate() {
  if (!target) return;
  const engine::Vec3 centre = target->transform().position();
  const float rad = yaw * engine::kDeg2Rad;
  // Yaw 0 puts the camera on the target's +z side, yaw 90 on its +x side.
  transform().SetPosition(centre + engine::Vec3{std::sin(rad) * distance, height, std::cos(rad) * distance});
  transform().LookAt(centre + engine::Vec3{0, 0.6f, 0});
}

}  // namespace airtime
