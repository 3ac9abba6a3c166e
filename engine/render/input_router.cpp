#include "engine/render/input_router.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/screen_overlay.h"

namespace engine {
namespace {

constexpr float kStickDeadZone = 0.35f;
// The analog reading starts sooner: small stick moves tilt a little.
constexpr float kAnalogDeadZone = 0.15f;
constexpr float kTriggerThreshold = 0.3f;
// A stick pushed this far moves the focus once, until it comes back.
constexpr float kStickFlick = 0.6f;

size_t Bit(VehicleInput i) { return static_cast<size_t>(i); }

bool Down(const GamepadState& pad, PadButton button) {
  switch (button) {
    case PadButton::kA:
      return pad.south;
    case PadButton::kB:
      return pad.east;
    case PadButton::kX:
      return pad.west;
    case PadButton::kY:
      return pad.north;
    case PadButton::kLeftShoulder:
      return pad.leftShoulder;
    case PadButton::kRightShoulder:
      return pad.rightShoulder;
    case PadButton::kLeftTrigger:
      return pad.leftTrigger > kTriggerThreshold;
    case PadButton::kRightTrigger:
      return pad.rightTrigger > kTriggerThreshold;
    case PadButton::kDpadUp:
      return pad.dpadUp;
    case PadButton::kDpadDown:
      return pad.dpadDown;
    case PadButton::kDpadLeft:
      return pad.dpadLeft;
    case PadButton::kDpadRight:
      return pad.dpadRight;
    case PadButton::kNone:
      return false;
  }
  return false;
}

bool AnyDown(const GamepadState& pad) {
  for (int b = 1; b < kPadButtonCount; ++b)
    if (Down(pad, static_cast<PadButton>(b))) return true;
  return pad.start || pad.back || std::abs(pad.leftX) > kAnalogDeadZone || std::abs(pad.leftY) > kAnalogDeadZone ||
         std::abs(pad.rightX) > kAnalogDeadZone || std::abs(pad.rightY) > kAnalogDeadZone;
}

float AcrossOf(const ScreenRect& rect, float x) {
  return rect.width > 0 ? std::clamp((x - rect.x) / rect.width, 0.0f, 1.0f) : 0.5f;
}

const ScreenRect* RectOf(const UiFrame& ui, const Button* button) {
  for (const UiItem& item : ui.items)
    if (item.button.Get() == button) return &item.rect;
  return nullptr;
}

// Depth first in drawing order; a modal panel met on the way waits in `modals` for its turn after the rest.
void FindTopPage(const GameObject& o, PageKeys*& top, std::vector<const GameObject*>& modals, bool deferModal) {
  if (!o.activeInHierarchy()) return;
  if (const auto* modal = o.GetComponent<ModalPanel>(); deferModal && modal && modal->isActiveAndEnabled()) {
    modals.push_back(&o);
    return;
  }
  if (auto* page = o.GetComponent<PageKeys>(); page && page->isActiveAndEnabled()) top = page;
  for (const GameObject* child : o.children()) FindTopPage(*child, top, modals, true);
}

}  // namespace

void InputRouter::KeyDown(Key key, const UiFrame* given) {
  const UiFrame* ui = given ? given : ui_;
  InputState& input = world_->input();
  input.lastSource = InputSource::kKeyboard;
  const bool repeat = std::find(keys_.begin(), keys_.end(), key) != keys_.end() ||
                      std::find(takenKeys_.begin(), takenKeys_.end(), key) != takenKeys_.end();
  if (repeat) return;
  if (input.captureKey) {
    auto capture = std::move(input.captureKey);
    input.captureKey = nullptr;
    capture(key);
    return;
  }
  if (input.keyPress && input.keyPress(key)) {
    takenKeys_.push_back(key);
    return;
  }
  keys_.push_back(key);
  if (key == Key::kEscape) {
    PressEscapeButton();
  } else if (key == Key::kReturn || key == Key::kKeypadEnter) {
    PressFocused(ui);
  } else if (key == Key::kUp) {
    MoveFocus(Move::kUp, ui);
  } else if (key == Key::kDown) {
    MoveFocus(Move::kDown, ui);
  } else if (key == Key::kLeft) {
    MoveFocus(Move::kLeft, ui);
  } else if (key == Key::kRight) {
    MoveFocus(Move::kRight, ui);
  }
  UpdateKeyboard();
}

void InputRouter::KeyUp(Key key) {
  std::erase(keys_, key);
  std::erase(takenKeys_, key);
  UpdateKeyboard();
}

void InputRouter::UpdateKeyboard() {
  const InputBindings& bindings = world_->input().bindings;
  Held held;
  for (int i = 0; i < kVehicleInputCount; ++i)
    for (Key k : bindings.keys[static_cast<size_t>(i)])
      if (std::find(keys_.begin(), keys_.end(), k) != keys_.end()) held[static_cast<size_t>(i)] = true;
  SetSource(kKeyboard, held);
}

void InputRouter::Gamepad(const GamepadState& pad, const UiFrame* given) {
  const UiFrame* ui = given ? given : ui_;
  InputState& input = world_->input();
  const GamepadState last = lastPad_;
  lastPad_ = pad;
  auto pressed = [&](PadButton b) { return Down(pad, b) && !Down(last, b); };
  if (AnyDown(pad)) input.lastSource = InputSource::kGamepad;
  if (input.capturePad) {
    for (int b = 1; b < kPadButtonCount; ++b) {
      if (!pressed(static_cast<PadButton>(b))) continue;
      auto capture = std::move(input.capturePad);
      input.capturePad = nullptr;
      capture(static_cast<PadButton>(b));
      return;
    }
  }

  // A button the screen takes is, until it comes up, as if it were not down.
  for (int b = 1; b < kPadButtonCount; ++b) {
    const auto button = static_cast<PadButton>(b);
    if (!Down(pad, button))
      padTaken_[static_cast<size_t>(b)] = false;
    else if (pressed(button) && input.padPress && input.padPress(button))
      padTaken_[static_cast<size_t>(b)] = true;
  }
  auto down = [&](PadButton b) { return Down(pad, b) && !padTaken_[static_cast<size_t>(b)]; };
  auto pressedFree = [&](PadButton b) { return pressed(b) && !padTaken_[static_cast<size_t>(b)]; };

  Held held;
  for (int i = 0; i < kVehicleInputCount; ++i)
    for (PadButton b : input.bindings.pad[static_cast<size_t>(i)])
      if (down(b)) held[static_cast<size_t>(i)] = true;
  held[Bit(VehicleInput::kLeft)] = held[Bit(VehicleInput::kLeft)] || pad.leftX < -kStickDeadZone;
  held[Bit(VehicleInput::kRight)] = held[Bit(VehicleInput::kRight)] || pad.leftX > kStickDeadZone;
  held[Bit(VehicleInput::kLeanForward)] =
      held[Bit(VehicleInput::kLeanForward)] || pad.rightY > kStickDeadZone || pad.leftY > kStickDeadZone;
  held[Bit(VehicleInput::kLeanBack)] =
      held[Bit(VehicleInput::kLeanBack)] || pad.rightY < -kStickDeadZone || pad.leftY < -kStickDeadZone;
  SetSource(kGamepad, held);
  auto& padSteer = input.padSteer;
  if (std::abs(pad.leftX) > kAnalogDeadZone)
    padSteer = std::clamp(pad.leftX, -1.0f, 1.0f);
  else
    padSteer.reset();

  const PageKeys* page = TopPage();
  if (page && page->navigable) {
    auto flick = [](float now, float before, float sign) {
      return now * sign > kStickFlick && before * sign <= kStickFlick;
    };
    if (pressedFree(PadButton::kDpadUp) || flick(pad.leftY, last.leftY, -1)) MoveFocus(Move::kUp, ui);
    if (pressedFree(PadButton::kDpadDown) || flick(pad.leftY, last.leftY, 1)) MoveFocus(Move::kDown, ui);
    if (pressedFree(PadButton::kDpadLeft) || flick(pad.leftX, last.leftX, -1)) MoveFocus(Move::kLeft, ui);
    if (pressedFree(PadButton::kDpadRight) || flick(pad.leftX, last.leftX, 1)) MoveFocus(Move::kRight, ui);
    if (pressedFree(PadButton::kA)) PressFocused(ui);
    if (pressedFree(PadButton::kB)) PressEscapeButton();
  }
  // Start and Back pause and close pages everywhere; B only where it is not the brake.
  if ((pad.start && !last.start) || (pad.back && !last.back)) PressEscapeButton();
}

void InputRouter::PointerDown(const UiFrame& ui, float x, float y) {
  pressedButton_.Reset();
  world_->input().lastSource = InputSource::kPointer;
  const UiItem* item = PressableAt(ui, x, y);
  if (!item) return;
  pressedButton_ = item->button;
  if (HoldButton* hold = item->hold.Get()) {
    heldButton_ = hold;
    heldRect_ = item->rect;
    hold->across = AcrossOf(item->rect, x);
    Held held;
    if (hold->input) held[Bit(*hold->input)] = true;
    SetSource(kPointer, held);
    hold->SetHeld(true);
  }
}

void InputRouter::PointerUp(const UiFrame& ui, float x, float y) {
  if (HoldButton* hold = heldButton_.Get()) {
    hold->across = AcrossOf(heldRect_, x);
    hold->SetHeld(false);
  }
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
  if (HoldButton* hold = heldButton_.Get()) hold->across = AcrossOf(heldRect_, x);
}

void InputRouter::ReleaseAll() {
  world_->input().padSteer.reset();
  world_->input().pointerAcross.reset();
  keys_.clear();
  takenKeys_.clear();
  lastPad_ = {};
  padTaken_.reset();
  if (HoldButton* hold = heldButton_.Get()) hold->SetHeld(false);
  heldButton_.Reset();
  pressedButton_.Reset();
  for (int s = 0; s < kSourceCount; ++s) SetSource(static_cast<Source>(s), {});
}

// With Up held, pulling the trigger leaves kThrottle in the union, so nothing is written; the
// input clears once both are let go.
void InputRouter::SetSource(Source source, Held held) {
  Held before;
  for (const Held& h : held_) before |= h;
  held_[source] = held;
  Held after;
  for (const Held& h : held_) after |= h;
  for (int i = 0; i < kVehicleInputCount; ++i)
    if (before[i] != after[i]) world_->input().Set(static_cast<VehicleInput>(i), after[i]);
}

PageKeys* InputRouter::TopPage() const {
  // The page drawn last: the scene's roots, then the overlays by layer, each with its modal panels after it, as
  // the layout draws them.
  std::vector<const GameObject*> scene;
  std::vector<std::pair<int, const GameObject*>> overlays;
  for (const GameObject* root : world_->RootObjects()) {
    if (const auto* overlay = root->GetComponent<ScreenOverlay>())
      overlays.emplace_back(overlay->layer, root);
    else
      scene.push_back(root);
  }
  std::stable_sort(overlays.begin(), overlays.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  PageKeys* top = nullptr;
  std::vector<const GameObject*> modals;
  auto layer = [&](const std::vector<const GameObject*>& roots) {
    modals.clear();
    for (const GameObject* root : roots) FindTopPage(*root, top, modals, true);
    for (size_t i = 0; i < modals.size(); ++i) FindTopPage(*modals[i], top, modals, false);
  };
  layer(scene);
  for (const auto& [order, root] : overlays) layer({root});
  return top;
}

void InputRouter::PressEscapeButton() {
  if (PageKeys* page = TopPage()) {
    if (Button* button = page->escape.Get()) button->Press();
    return;
  }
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

Handle<Button> InputRouter::focusedButton() const {
  Button* focused = focused_.Get();
  if (!focused || !focused->CanPress() || world_->input().lastSource == InputSource::kPointer) return {};
  const PageKeys* page = TopPage();
  if (!page || !page->navigable || !focused->gameObject().IsDescendantOf(page->gameObject())) return {};
  return focused_;
}

bool InputRouter::MoveFocus(Move move, const UiFrame* ui) {
  const PageKeys* page = TopPage();
  if (!page || !page->navigable) return false;
  std::vector<Button*> buttons = page->gameObject().GetComponentsInChildren<Button>();
  std::erase_if(buttons, [](const Button* b) { return !b->CanPress(); });
  if (buttons.empty()) return true;
  Button* current = focusedButton().Get();
  if (!current) {
    // The first in reading order on screen: top row first, then from the left.
    if (ui) {
      auto order = [&](const Button* b) {
        const ScreenRect* r = RectOf(*ui, b);
        return r ? std::pair{std::round((r->y + r->height / 2) / 40), r->x} : std::pair{1e9f, 0.f};
      };
      std::stable_sort(buttons.begin(), buttons.end(),
                       [&](const Button* a, const Button* b) { return order(a) < order(b); });
    }
    focused_ = buttons.front();
    return true;
  }
  const ScreenRect* from = ui ? RectOf(*ui, current) : nullptr;
  if (!from) {
    // Nothing on screen to measure: walk the buttons in order.
    const auto at = std::find(buttons.begin(), buttons.end(), current) - buttons.begin();
    const auto n = static_cast<std::ptrdiff_t>(buttons.size());
    const std::ptrdiff_t step = move == Move::kUp || move == Move::kLeft ? -1 : 1;
    focused_ = buttons[static_cast<size_t>((at + step + n) % n)];
    return true;
  }
  // The nearest button that way, straying sideways counting double.
  const float fx = from->x + from->width / 2, fy = from->y + from->height / 2;
  Button* best = nullptr;
  float bestScore = 0;
  for (Button* b : buttons) {
    const ScreenRect* r = b == current ? nullptr : RectOf(*ui, b);
    if (!r) continue;
    const float dx = r->x + r->width / 2 - fx, dy = r->y + r->height / 2 - fy;
    float along = 0, across = 0;
    switch (move) {
      case Move::kUp:
        along = -dy, across = std::abs(dx);
        break;
      case Move::kDown:
        along = dy, across = std::abs(dx);
        break;
      case Move::kLeft:
        along = -dx, across = std::abs(dy);
        break;
      case Move::kRight:
        along = dx, across = std::abs(dy);
        break;
    }
    if (along <= 1) continue;
    const float score = along + 2 * across;
    if (!best || score < bestScore) best = b, bestScore = score;
  }
  if (best) focused_ = best;
  return true;
}

bool InputRouter::PressFocused(const UiFrame* ui) {
  if (Button* focused = focusedButton().Get()) return focused->Press();
  const PageKeys* page = TopPage();
  if (!page) return false;
  if (!page->navigable) {
    Button* enter = page->enter.Get();
    return enter && enter->Press();
  }
  MoveFocus(Move::kDown, ui);  // the first Enter shows where the focus is
  return false;
}

}  // namespace engine
