#pragma once
// An on-screen control held down with the pointer (throttle, brake, lean):
// it holds a vehicle input while pressed and tells listeners when it goes
// down and up.

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/input_state.h"

namespace engine {

class HoldButton : public Component {
 public:
  std::optional<VehicleInput> input;  // held while pressed
  // Where across its width the pointer holds it, 0 (left edge) to 1 (right edge): set by the input backend at
  // the press and as the pointer moves while held, so a bar can be dragged along.
  float across = 0.5f;

  void AddListener(std::function<void(bool held)> onHold) { onHold_.push_back(std::move(onHold)); }
  bool held() const { return held_; }
  // Called by the input backend; runs the listeners when the state changes.
  void SetHeld(bool held);

 private:
  std::vector<std::function<void(bool)>> onHold_;
  bool held_ = false;
};

}  // namespace engine
