/*
 * Turns held keys, wheel halves, a gamepad or the mouse into the shared car settings, once per
 * frame and for the active scheme. The wheel angle moves gradually toward a target, while tilt is
 * written directly.
 */
#include "game/derby/derby_steering.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/vehicles/car_controller_settings.h"

namespace airtime {

float DerbySteering::TiltSteer(const engine::InputState& input) {
  if (input.padSteer) return std::clamp(*input.padSteer, -1.0f, 1.0f);
  if (const float held = input.Steer(); held != 0) return held;
  if (!input.pointerAcross) return 0;
  constexpr float kDeadBand = 0.05f, kFullAt = 0.4f;
  // Distance from the centre, -0.5 to 0.5. A pointer at 0.75 gives 0.25, and (0.25 - 0.05) / 0.35
  // is about 0.57 of full tilt.
  const float off = (std::clamp(*input.pointerAcross, 0.0f, 1.0f) - 0.5f);
  const float mag = std::clamp((std::abs(off) - kDeadBand) / (kFullAt - kDeadBand), 0.0f, 1.0f);
  return off < 0 ? -mag : mag;
}

void DerbySteering::Update() {
  auto& s = engine::CarControllerSettings::Of(world());
  const engine::ControlScheme scheme = s.scheme();
  SetActive(steeringWheel, scheme == engine::ControlScheme::SteeringWheel);
  SetActive(steerButtons, scheme == engine::ControlScheme::Buttons);
  const float held = world().input().Steer();
  const float dt = time().unscaledDeltaTime;
  if (scheme == engine::ControlScheme::SteeringWheel) {
    float want = 0;
    if (wheelLeft != wheelRight) want = wheelRight ? kFullLock : -kFullLock;
    if (held != 0) want = held * kFullLock;
    // Limits the turn per frame: at 60 frames a second it is 9 degrees, so centre to full lock
    // takes a third of a second.
    const float step = kTurnRate * dt;
    s.steeringWheelAngle = std::clamp(want, s.steeringWheelAngle - step, s.steeringWheelAngle + step);
  } else if (scheme == engine::ControlScheme::Tilt) {
    s.tiltSideways = TiltSteer(world().input()) * kFullTiltG;
  }
}

}  // namespace airtime
