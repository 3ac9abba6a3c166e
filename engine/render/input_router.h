#pragma once
// Turns keyboard, gamepad and pointer events into the world's vehicle inputs
// and button presses. Each source keeps its own held set; an input changes
// in the world only when the union of the sources changes, so a scenario's
// or an on-screen button's input is not clobbered by an idle keyboard.

#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/input_state.h"
#include "engine/core/keys.h"
#include "engine/render/fwd.h"
#include "engine/ui/page_keys.h"
#include "engine/ui/ui_layout.h"

namespace engine {

struct GamepadState {
  float leftX = 0, leftY = 0;  // -1 to 1, y down
  float rightX = 0, rightY = 0;
  float leftTrigger = 0, rightTrigger = 0;                        // 0 to 1
  bool south = false, east = false, west = false, north = false;  // A, B, X, Y on an Xbox layout
  bool start = false, back = false;
  bool leftShoulder = false, rightShoulder = false;
  bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
};

class InputRouter {
 public:
  // Buttons Escape (and the gamepad's start) presses where no page says what Escape does; the first active one wins.
  std::vector<std::string> escapeButtons{"PauseBtn"};

  explicit InputRouter(World& world) : world_(&world) {}

  // The bound keys ride (arrows and WASD, Space brakes, Q and E lean, unless rebound). Escape presses what the
  // topmost page's PageKeys names; on a page that can be walked the arrows move the focus and Enter presses it.
  // `ui` is what is on screen, for moving the focus to the nearest button; without it the focus goes in order.
  void KeyDown(Key key, const UiFrame* ui = nullptr);
  void KeyUp(Key key);
  // The pad as it is this frame: the bound buttons and the sticks ride, start pauses; on a page that can be
  // walked the d-pad and the stick move the focus, A presses it and B goes back.
  void Gamepad(const GamepadState& pad, const UiFrame* ui = nullptr);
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
  // The button the arrows have moved to, drawn with a ring; empty when the mouse was used last.
  Handle<Button> focusedButton() const;

 private:
  using Held = std::bitset<kVehicleInputCount>;
  enum Source { kKeyboard, kGamepad, kPointer, kSourceCount };

  enum class Move { kUp, kDown, kLeft, kRight };

  void UpdateKeyboard();
  void SetSource(Source source, Held held);
  void PressEscapeButton();
  // The topmost open page that says how keys treat it, or null.
  PageKeys* TopPage() const;
  // Moves the focus on a page that can be walked; false when the top page is not one.
  bool MoveFocus(Move move, const UiFrame* ui);
  bool PressFocused(const UiFrame* ui);

  World* world_;
  const UiFrame* ui_ = nullptr;
  std::array<Held, kSourceCount> held_{};
  std::vector<Key> keys_;       // held now
  std::vector<Key> takenKeys_;  // held now, taken by the screen's keyPress
  GamepadState lastPad_;
  std::bitset<kPadButtonCount> padTaken_;
  Handle<Button> focused_;
  Handle<Button> pressedButton_;
  Handle<HoldButton> heldButton_;
  ScreenRect heldRect_;
};

// A front end's router: one per world, reading the front end's laid-out UI,
// made anew when the front end is handed another world.
class WorldRouter {
 public:
  explicit WorldRouter(const UiFrame& ui) : ui_(&ui) {}
  InputRouter& For(World& world) {
    if (!router_ || world_ != &world) {
      router_ = std::make_unique<InputRouter>(world);
      router_->SetUi(ui_);
      world_ = &world;
    }
    return *router_;
  }
  explicit operator bool() const { return router_ != nullptr; }
  InputRouter* operator->() const { return router_.get(); }

 private:
  const UiFrame* ui_;
  std::unique_ptr<InputRouter> router_;
  const World* world_ = nullptr;
};

}  // namespace engine
