#pragma once
// The on-screen pads of a level screen. The stored "OnScreenControls" picks:
// 0 Auto (shown until the player rides with a keyboard or gamepad, and again
// once a touch or click lands on their place), 1 always on, 2 always off.
// Auto-hidden pads are see-through but stay where they are, so the touch that
// brings them back also presses the pad under it.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace airtime {

class OnScreenPads : public engine::Component {
 public:
  enum Mode { kAuto = 0, kOn = 1, kOff = 2 };
  // The stored mode, a value out of range read as Auto.
  static Mode StoredMode(engine::World& world);
  // Stores the next mode (Auto, On, Off, Auto...) and returns it; levels read it when they start.
  static Mode CycleStoredMode(engine::World& world);
  // "On-screen pads: Auto" and so on, for the settings page.
  static std::string Caption(Mode mode);

  // Awake, not Start: a level may show the pads in the middle of a frame, before any Start runs.
  void Awake() override;
  void Update() override;
  // Whether the pads are drawn now.
  bool shown() const { return mode_ != kOff && shown_.value_or(true); }

 private:
  struct Painted {
    engine::Handle<engine::Image> image;
    engine::Handle<engine::Text> text;
    engine::Color color;
  };
  void Show(bool shown);

  Mode mode_ = kAuto;
  std::vector<Painted> painted_;
  std::optional<bool> shown_;
};

}  // namespace airtime
