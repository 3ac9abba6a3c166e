#pragma once
// Turns keyboard, gamepad and pointer events into the world's vehicle inputs
// and button presses. Each source keeps its own held set; an input changes
// in the world only when the union of the sources changes, so a scenario's
// or an on-screen button's input is not clobbered by an idle keyboard.

#include <array>
#include <bitset>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/input_state.h"
#include "engine/render/fwd.h"
#include "engine/render/ui_layout.h"

namespace engine {

enum class Key { kUp, kDown, kLeft, kRight, kW, kA, kS, kD, kQ, kE, kSpace, kEscape, kF11, kOther };

struct GamepadState {
  float leftX = 0, leftY = 0;  // -1 to 1, y down
  float rightX = 0, rightY = 0;
  float leftTrigger = 0, rightTrigger = 0;                        // 0 to 1
  bool south = false, east = false, west = false, north = false;  // A, B, X, Y on an Xbox layout
  bool start = false;
  bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
};

class InputRouter {
 public:
  // Buttons Escape (and the gamepad's start) presses, the first active one wins.
  std::vector<std::string> escapeButtons{"PauseBtn"};

  explicit InputRouter(World& world) : world_(&world) {}

  // Arrows and WASD ride, Space brakes, Q and E lean, Escape presses the pause button.
  void KeyDown(Key key);
  void KeyUp(Key key);
  // The pad as it is this frame: stick and triggers ride, A throttles, B brakes, start pauses.
  void Gamepad(const GamepadState& pad);
  void GamepadGone() { Gamepad({}); }
  // A press lands on the topmost pressable item; a click fires on release over the same button.
  void PointerDown(const UiFrame& ui, float x, float y);
  void PointerUp(const UiFrame& ui, float x, float y);
  // The mouse moved to x in a window `width` wide.
  void PointerMove(float x, float width);
  // Focus lost: nothing stays held.
  void ReleaseAll();

  // The UI as the window last drew it (kept by the caller). With it, Escape and the pad's start press the pause
  // button only where a tap on it could, so never through an open panel.
  void SetUi(const UiFrame* ui) { ui_ = ui; }

  // The button the pointer holds down, for the pressed look.
  const Handle<Button>& pressedButton() const { return pressedButton_; }

 private:
  using Held = std::bitset<kVehicleInputCount>;
  enum Source { kKeyboard, kGamepad, kPointer, kSourceCount };

  void UpdateKeyboard();
  void SetSource(Source source, Held held);
  void PressEscapeButton();

  World* world_;
  const UiFrame* ui_ = nullptr;
  std::array<Held, kSourceCount> held_{};
  std::bitset<static_cast<size_t>(Key::kOther) + 1> keys_;
  bool padStart_ = false;
  Handle<Button> pressedButton_;
  Handle<HoldButton> heldButton_;
};

}  // namespace engine
