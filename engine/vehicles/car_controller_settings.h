#pragma once
// Settings every car controller of a world shares: which on-screen steering
// the player uses, and the latest readings of the on-screen wheel and the
// device's tilt (written by the interface and the device backend).

#include "engine/vehicles/control_schemes.h"

namespace engine {

class World;

class CarControllerSettings {
 public:
  // The world's settings, installed on first use.
  static CarControllerSettings& Of(World& world);

  bool useSteeringWheel = false;  // the on-screen steering wheel is shown and steers
  bool useTiltSteering = false;   // tilting the device steers
  float steeringWheelAngle = 0;   // degrees the on-screen wheel is turned, clockwise positive
  float tiltSideways = 0;         // accelerometer sideways reading, g

  // The scheme these switches select (the wheel wins over tilt).
  ControlScheme scheme() const {
    if (useSteeringWheel) return ControlScheme::SteeringWheel;
    return useTiltSteering ? ControlScheme::Tilt : ControlScheme::Buttons;
  }
};

}  // namespace engine
