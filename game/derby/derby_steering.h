#pragma once
// The derby's steering sources beyond the buttons: the on-screen steering
// wheel (held left or right, it turns; let go, it centres) and the tilt
// reading. On a desktop the tilt comes from a gamepad's stick, the mouse's
// place across the window or the keyboard, so the keyboard steers in every
// scheme. Shows the wheel or the steer buttons as the scheme asks.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/input_state.h"

namespace airtime {

class DerbySteering : public engine::Component {
 public:
  static constexpr float kTurnRate = 540;  // degrees per second the wheel turns while held
  static constexpr float kFullLock = 180;
  static constexpr float kFullTiltG = 0.45f;

  engine::Handle<engine::GameObject> steeringWheel;  // shown with the wheel scheme
  engine::Handle<engine::GameObject> steerButtons;   // shown with the buttons scheme
  // Set by the wheel's two halves while the pointer holds them.
  bool wheelLeft = false;
  bool wheelRight = false;

  // Tilt scheme on a desktop, -1 to 1: the gamepad's stick while off centre,
  // then the held keys, then the mouse across the window (a small dead band
  // in the middle, full tilt a tenth from either edge).
  static float TiltSteer(const engine::InputState& input);

  void Update() override;
};

}  // namespace airtime
