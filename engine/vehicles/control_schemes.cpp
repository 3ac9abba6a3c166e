/*
 * Builds a drive command from held inputs, then replaces only its steering when the wheel or tilt
 * scheme is chosen. Both steering conversions return values from -1 to 1, and 0 for readings that
 * are not finite.
 */
#include "engine/vehicles/control_schemes.h"

#include <algorithm>
#include <cmath>

namespace engine {

ControlScheme ControlSchemeFromStored(int stored) {
  if (stored == 1) return ControlScheme::SteeringWheel;
  if (stored == 2) return ControlScheme::Tilt;
  return ControlScheme::Buttons;
}

DriveCommand CommandFromInput(const InputState& input) {
  DriveCommand c;
  c.steer = input.Steer();
  c.throttle = input.Held(VehicleInput::kThrottle) ? 1.0f : 0.0f;
  c.brake = input.Held(VehicleInput::kBrake) ? 1.0f : 0.0f;
  c.lean = input.Lean();
  c.handBrake = input.Held(VehicleInput::kHandBrake);
  return c;
}

float SteerFromWheelAngle(float degrees, float fullLockDegrees) {
  // Written as a negation so that a NaN lock angle is turned away along with zero and negative
  // ones.
  if (!(fullLockDegrees > 0) || !std::isfinite(degrees)) return 0;
  return std::clamp(degrees / fullLockDegrees, -1.0f, 1.0f);
}

float SteerFromTilt(float sidewaysG, float deadZoneG, float fullG) {
  if (!std::isfinite(sidewaysG) || fullG <= deadZoneG) return 0;
  const float magnitude = std::abs(sidewaysG);
  if (magnitude <= deadZoneG) return 0;
  // Measured from the dead zone's edge, so steering grows from 0 without a jump: 0.25 g gives
  // (0.25 - 0.05) / 0.4 = 0.5.
  const float share = std::min((magnitude - deadZoneG) / (fullG - deadZoneG), 1.0f);
  return sidewaysG < 0 ? -share : share;
}

DriveCommand CommandForScheme(ControlScheme scheme, const InputState& input, float wheelDegrees, float sidewaysG) {
  DriveCommand c = CommandFromInput(input);
  if (scheme == ControlScheme::SteeringWheel) c.steer = SteerFromWheelAngle(wheelDegrees);
  if (scheme == ControlScheme::Tilt) c.steer = SteerFromTilt(sidewaysG);
  return c;
}

}  // namespace engine
