#pragma once
// The derby's steering sources beyond the buttons: the on-screen steering
// wheel (held left or right, it turns; let go, it centres) and the tilt
// reading. On a desktop the tilt comes from the keyboard or a gamepad's
// stick (both arrive as held left and right), so the keyboard steers in
// every scheme. Shows the wheel or the steer buttons as the scheme asks.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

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

  void Update() override;
};

}  // namespace airtime
