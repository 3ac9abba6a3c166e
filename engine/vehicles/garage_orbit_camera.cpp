/*
 * Keeps wanted and shown angles apart: drags and auto-rotation move the wanted pair, and Place
 * eases the shown pair toward it before posing the camera around the target.
 */
#include "engine/vehicles/garage_orbit_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time_state.h"
#include "engine/vehicles/vehicle_math.h"

namespace engine {

void GarageOrbitCamera::OnDrag(float dx, float dy) {
  if (!EnableTouch || !std::isfinite(dx) || !std::isfinite(dy)) return;
  wantYaw_ += dx * degreesPerPixel;
  // Pitch is clamped as it accumulates, so a drag past the limit leaves no excess to undo when it
  // reverses.
  wantPitch_ = std::clamp(wantPitch_ - dy * degreesPerPixel, minPitch, maxPitch);
  dragged_ = true;
}

void GarageOrbitCamera::SetAngles(float yawDegrees, float pitchDegrees) {
  wantYaw_ = yaw_ = yawDegrees;
  wantPitch_ = pitch_ = std::clamp(pitchDegrees, minPitch, maxPitch);
  Place(1);
}

void GarageOrbitCamera::Start() {
  pitch_ = std::clamp(pitch_, minPitch, maxPitch);
  wantPitch_ = std::clamp(wantPitch_, minPitch, maxPitch);
  // A factor of 0 poses the camera without moving the shown angles toward the wanted ones.
  Place(0);
}

void GarageOrbitCamera::LateUpdate() {
  const float dt = time().deltaTime;
  // A drag suspends auto-rotation for this frame alone, as the flag is cleared right after.
  if (!dragged_ && autoRotateSpeed != 0) wantYaw_ += autoRotateSpeed * dt;
  dragged_ = false;
  Place(SmoothFactor(smoothing, dt));
}

void GarageOrbitCamera::Place(float k) {
  yaw_ += (wantYaw_ - yaw_) * k;
  pitch_ += (wantPitch_ - pitch_) * k;
  const GameObject* t = target.Get();
  const Vec3 centre = (t ? t->transform().position() : Vec3::Zero()) + Vec3{0, targetHeight, 0};
  const Quat orbit = Quat::Euler(pitch_, yaw_, 0);
  const Vec3 pos = centre + orbit * Vec3{0, 0, -distance};
  transform().SetPositionAndRotation(pos, Quat::LookRotation(centre - pos, Vec3::Up()));
}

}  // namespace engine
