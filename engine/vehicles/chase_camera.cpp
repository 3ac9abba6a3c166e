/*
 * Eases a camera toward a point behind and above a car. Yaw and height are smoothed as kept state,
 * then the position is smoothed again toward the goal they give; until the first placement, or
 * after Snap, all three jump.
 */
#include "engine/vehicles/chase_camera.h"

#include <cmath>

#include "engine/core/time_state.h"
#include "engine/vehicles/vehicle_math.h"

namespace engine {

void ChaseCamera::Snap() {
  placed_ = false;
  Place(0);
}

void ChaseCamera::LateUpdate() { Place(time().deltaTime); }

void ChaseCamera::Place(float dt) {
  const GameObject* car = playerCar.Get();
  if (!car) return;
  const Transform& ct = car->transform();
  const Vec3 heading = HeadingOf(ct.rotation());
  const float wantYaw = std::atan2(heading.x, heading.z) * kRad2Deg;
  const float wantHeight = ct.position().y + height;
  if (!placed_) {
    yawDegrees_ = wantYaw;
    height_ = wantHeight;
  } else {
    // Takes the short way round: from 350 to 10 degrees the delta is 20, not -340, so the camera
    // does not swing right around the car.
    float delta = std::remainder(wantYaw - yawDegrees_, 360.0f);
    yawDegrees_ += delta * SmoothFactor(rotationSharpness, dt);
    height_ += (wantHeight - height_) * SmoothFactor(heightSharpness, dt);
  }
  const Vec3 behind = Quat::AngleAxis(yawDegrees_, Vec3::Up()) * Vec3{0, 0, -distance};
  Vec3 goal = ct.position() + behind;
  goal.y = height_;
  Transform& t = transform();
  const Vec3 pos = placed_ ? Lerp(t.position(), goal, SmoothFactor(positionSharpness, dt)) : goal;
  t.SetPositionAndRotation(pos, Quat::LookRotation(ct.position() + Vec3{0, lookHeight, 0} - pos, Vec3::Up()));
  placed_ = true;
}

}  // namespace engine
