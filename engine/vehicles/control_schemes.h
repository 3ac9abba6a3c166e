#pragma once
// The game's three control schemes (on-screen buttons, on-screen steering
// wheel, tilting the device) mapped onto one DriveCommand. Throttle, brake and
// hand brake are always buttons; only the steering source changes.

#include "engine/core/input_state.h"
#include "engine/vehicles/drive_command.h"

namespace engine {

// The values the settings store under "Controls".
enum class ControlScheme { Buttons = 0, SteeringWheel = 1, Tilt = 2 };

// The stored value as a scheme; anything but 1 and 2 means the buttons.
ControlScheme ControlSchemeFromStored(int stored);

// Buttons, keyboard or a scenario script: held inputs as full values.
DriveCommand CommandFromInput(const InputState& input);
// On-screen wheel turned by `degrees` (clockwise positive) to a steer value;
// `fullLockDegrees` gives full steer.
float SteerFromWheelAngle(float degrees, float fullLockDegrees = 180.0f);
// Device tilt as the accelerometer's sideways reading in g (right down positive)
// to a steer value, with a dead zone around level and full steer at `fullG`.
float SteerFromTilt(float sidewaysG, float deadZoneG = 0.05f, float fullG = 0.45f);
// The command of a scheme: steering from the wheel or the tilt when chosen.
DriveCommand CommandForScheme(ControlScheme scheme, const InputState& input, float wheelDegrees, float sidewaysG);

}  // namespace engine
