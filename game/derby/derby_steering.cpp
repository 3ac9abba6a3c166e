#include "game/derby/derby_steering.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/vehicles/car_controller_settings.h"

namespace airtime {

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
    const float step = kTurnRate * dt;
    s.steeringWheelAngle = std::clamp(want, s.steeringWheelAngle - step, s.steeringWheelAngle + step);
  } else if (scheme == engine::ControlScheme::Tilt) {
    s.tiltSideways = held * kFullTiltG;
  }
}

}  // namespace airtime
