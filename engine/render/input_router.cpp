#include "engine/render/input_router.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/hold_button.h"

namespace engine {
namespace {

constexpr float kStickDeadZone = 0.35f;
// The analog reading starts sooner: small stick moves tilt a little.
constexpr float kAnalogDeadZone = 0.15f;
constexpr float kTriggerThreshold = 0.3f;

size_t Bit(VehicleInput i) { return static_cast<size_t>(i); }

}  // namespace

void InputRouter::KeyDown(Key key) {
  const bool repeat = keys_.test(static_cast<size_t>(key));
  keys_.set(static_cast<size_t>(key));
  if (key == Key::kEscape && !repeat) PressEscapeButton();
  UpdateKeyboard();
}

void InputRouter::KeyUp(Key key) {
  keys_.reset(static_cast<size_t>(key));
  UpdateKeyboard();
}

void InputRouter::UpdateKeyboard() {
  auto down = [&](Key k) { return keys_.test(static_cast<size_t>(k)); };
  Held held;
  held[Bit(VehicleInput::kThrottle)] = down(Key::kUp) || down(Key::kW);
  held[Bit(VehicleInput::kBrake)] = down(Key::kDown) || down(Key::kS) || down(Key::kSpace);
  held[Bit(VehicleInput::kLeft)] = down(Key::kLeft) || down(Key::kA);
  held[Bit(VehicleInput::kRight)] = down(Key::kRight) || down(Key::kD);
  held[Bit(VehicleInput::kLeanBack)] = down(Key::kQ);
  held[Bit(VehicleInput::kLeanForward)] = down(Key::kE);
  SetSource(kKeyboard, held);
}

void InputRouter::Gamepad(const GamepadState& pad) {
  Held held;
  held[Bit(VehicleInput::kThrottle)] = pad.rightTrigger > kTriggerThreshold || pad.south || pad.dpadUp;
  held[Bit(VehicleInput::kBrake)] = pad.leftTrigger > kTriggerThreshold || pad.east || pad.dpadDown;
  held[Bit(VehicleInput::kLeft)] = pad.leftX < -kStickDeadZone || pad.dpadLeft;
  held[Bit(VehicleInput::kRight)] = pad.leftX > kStickDeadZone || pad.dpadRight;
  held[Bit(VehicleInput::kLeanForward)] = pad.rightY > kStickDeadZone || pad.leftY > kStickDeadZone;
  held[Bit(VehicleInput::kLeanBack)] = pad.rightY < -kStickDeadZone || pad.leftY < -kStickDeadZone;
  held[Bit(VehicleInput::kHandBrake)] = pad.west;
  SetSource(kGamepad, held);
  auto& padSteer = world_->input().padSteer;
  if (std::abs(pad.leftX) > kAnalogDeadZone)
    padSteer = std::clamp(pad.leftX, -1.0f, 1.0f);
  else
    padSteer.reset();
  if (pad.start && !padStart_) PressEscapeButton();
  padStart_ = pad.start;
}

void InputRouter::PointerDown(const UiFrame& ui, float x, float y) {
  pressedButton_.Reset();
  const UiItem* item = PressableAt(ui, x, y);
  if (!item) return;
  pressedButton_ = item->button;
  if (HoldButton* hold = item->hold.Get()) {
    heldButton_ = hold;
    Held held;
    if (hold->input) held[Bit(*hold->input)] = true;
    SetSource(kPointer, held);
    hold->SetHeld(true);
  }
}

void InputRouter::PointerUp(const UiFrame& ui, float x, float y) {
  if (HoldButton* hold = heldButton_.Get()) hold->SetHeld(false);
  heldButton_.Reset();
  SetSource(kPointer, {});
  Button* pressed = pressedButton_.Get();
  pressedButton_.Reset();
  if (!pressed) return;
  const UiItem* item = PressableAt(ui, x, y);
  if (item && item->button.Get() == pressed) pressed->Press();
}

void InputRouter::PointerMove(float x, float width) {
  if (width > 0) world_->input().pointerAcross = std::clamp(x / width, 0.0f, 1.0f);
}

void InputRouter::ReleaseAll() {
  world_->input().padSteer.reset();
  world_->input().pointerAcross.reset();
  keys_.reset();
  padStart_ = false;
  if (HoldButton* hold = heldButton_.Get()) hold->SetHeld(false);
  heldButton_.Reset();
  pressedButton_.Reset();
  for (int s = 0; s < kSourceCount; ++s) SetSource(static_cast<Source>(s), {});
}

void InputRouter::SetSource(Source source, Held held) {
  Held before;
  for (const Held& h : held_) before |= h;
  held_[source] = held;
  Held after;
  for (const Held& h : held_) after |= h;
  for (int i = 0; i < kVehicleInputCount; ++i)
    if (before[i] != after[i]) world_->input().Set(static_cast<VehicleInput>(i), after[i]);
}

void InputRouter::PressEscapeButton() {
  for (const std::string& name : escapeButtons) {
    if (ui_) {
      const UiItem* item = ui_->Find(name);
      if (!item || !item->button) continue;
      const ScreenRect& r = item->rect;
      if (PressableAt(*ui_, r.x + r.width / 2, r.y + r.height / 2) != item) continue;
    }
    if (PressButton(*world_, name)) return;
  }
}

}  // namespace engine
