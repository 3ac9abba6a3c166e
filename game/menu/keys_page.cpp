#include "game/menu/keys_page.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/progress_store.h"
#include "game/progress/world_services.h"

namespace airtime {

using engine::VehicleInput;

const std::array<KeysPage::Action, engine::kVehicleInputCount> KeysPage::kActions{{
    {VehicleInput::kThrottle, "Throttle", "Throttle"},
    {VehicleInput::kBrake, "Brake", "Brake"},
    {VehicleInput::kLeft, "Steer left", "Left"},
    {VehicleInput::kRight, "Steer right", "Right"},
    {VehicleInput::kLeanForward, "Lean forward", "LeanForward"},
    {VehicleInput::kLeanBack, "Lean back", "LeanBack"},
    {VehicleInput::kHandBrake, "Hand brake", "HandBrake"},
}};

namespace {

std::string KeyStoreKey(const KeysPage::Action& a) { return std::string("Key") + a.storeName; }
std::string PadStoreKey(const KeysPage::Action& a) { return std::string("Pad") + a.storeName; }

// Keys the menus and the window keep for themselves.
bool Reserved(engine::Key key) {
  return key == engine::Key::kEscape || key == engine::Key::kReturn || key == engine::Key::kKeypadEnter ||
         key == engine::Key::kF11 || key == engine::Key::kOther;
}

std::string KeysCaption(const engine::InputBindings& b, VehicleInput input) {
  const auto& keys = b.keys[static_cast<size_t>(input)];
  if (keys.empty()) return "-";
  std::string text = engine::KeyLabel(keys.front());
  for (size_t i = 1; i < keys.size(); ++i) text += (i == 1 ? " (also " : ", ") + engine::KeyLabel(keys[i]);
  return keys.size() > 1 ? text + ")" : text;
}

}  // namespace

void KeysPage::LoadStoredBindings(engine::World& world) {
  engine::ProgressStore& store = Store(world);
  engine::InputBindings& b = world.input().bindings;
  for (const Action& a : kActions) {
    const std::string keyName = KeyStoreKey(a), padName = PadStoreKey(a);
    // 0 is "as it came".
    if (const int32_t stored = store.GetInt(keyName, 0); stored != 0) {
      const std::optional<engine::Key> key = engine::KeyFromStored(stored);
      if (key && !Reserved(*key)) {
        b.BindKey(a.input, *key);
        engine::LogInfo("Keys: {} is on {}", a.caption, engine::KeyLabel(*key));
      } else {
        engine::LogError("\"{}\" is {}, which is no key to ride with; keeping {}", keyName, stored,
                         engine::KeyLabel(b.FirstKey(a.input)));
      }
    }
    if (const int32_t stored = store.GetInt(padName, 0); stored != 0) {
      if (stored > 0 && stored < engine::kPadButtonCount) {
        b.BindPad(a.input, static_cast<engine::PadButton>(stored));
        engine::LogInfo("Keys: {} is on the gamepad's {}", a.caption,
                        engine::PadButtonLabel(static_cast<engine::PadButton>(stored)));
      } else {
        engine::LogError("\"{}\" is {}, which is no gamepad button; keeping {}", padName, stored,
                         engine::PadButtonLabel(b.FirstPad(a.input)));
      }
    }
  }
}

void KeysPage::Start() { Refresh(); }

void KeysPage::Refresh() {
  const engine::InputBindings& b = world().input().bindings;
  for (size_t i = 0; i < kActions.size(); ++i) {
    if (engine::Text* t = keyLabels[i].Get()) t->text = KeysCaption(b, kActions[i].input);
    if (engine::Text* t = padLabels[i].Get())
      t->text = std::string(engine::PadButtonLabel(b.FirstPad(kActions[i].input)));
  }
}

void KeysPage::StopCapture() {
  world().input().captureKey = nullptr;
  world().input().capturePad = nullptr;
}

std::optional<KeysPage::Action> KeysPage::StartWaiting(int row, engine::Handle<engine::Text>& label,
                                                       std::string_view prompt, std::string_view message_text) {
  if (row < 0 || static_cast<size_t>(row) >= kActions.size()) {
    engine::LogError("KeysPage: no action in row {} (rows 0 to {})", row, kActions.size() - 1);
    return std::nullopt;
  }
  StopCapture();
  Refresh();
  const Action action = kActions[static_cast<size_t>(row)];
  if (engine::Text* t = label.Get()) t->text = std::string(prompt);
  if (engine::Text* m = message.Get()) m->text = fmt::format(fmt::runtime(message_text), action.caption);
  return action;
}

void KeysPage::RebindKey(int row) {
  const std::optional<Action> waiting =
      StartWaiting(row, keyLabels[static_cast<size_t>(std::clamp(row, 0, engine::kVehicleInputCount - 1))],
                   "Press a key...", "Press the key for {}; Escape keeps the old one");
  if (!waiting) return;
  const Action action = *waiting;
  engine::Handle<KeysPage> self(this);
  world().input().captureKey = [self, action](engine::Key key) {
    KeysPage* page = self.Get();
    if (!page) return;
    engine::Text* m = page->message.Get();
    if (key == engine::Key::kEscape) {
      if (m) m->text.clear();
    } else if (Reserved(key)) {
      if (m) m->text = fmt::format("{} is kept for the menus; pick another key", engine::KeyLabel(key));
    } else {
      page->world().input().bindings.BindKey(action.input, key);
      Store(page->world()).SetInt(KeyStoreKey(action), static_cast<int32_t>(key.sym));
      if (m) m->text = fmt::format("{}: {}", action.caption, engine::KeyLabel(key));
    }
    page->Refresh();
  };
}

void KeysPage::RebindPad(int row) {
  const std::optional<Action> waiting =
      StartWaiting(row, padLabels[static_cast<size_t>(std::clamp(row, 0, engine::kVehicleInputCount - 1))],
                   "Press a button...", "Press the gamepad button for {}; any key keeps the old one");
  if (!waiting) return;
  const Action action = *waiting;
  engine::Handle<KeysPage> self(this);
  world().input().capturePad = [self, action](engine::PadButton button) {
    KeysPage* page = self.Get();
    if (!page) return;
    page->world().input().captureKey = nullptr;
    page->world().input().bindings.BindPad(action.input, button);
    Store(page->world()).SetInt(PadStoreKey(action), static_cast<int32_t>(button));
    if (engine::Text* m = page->message.Get())
      m->text = fmt::format("{}: {}", action.caption, engine::PadButtonLabel(button));
    page->Refresh();
  };
  // A key, Escape above all, gives up waiting for the gamepad.
  world().input().captureKey = [self](engine::Key) {
    KeysPage* page = self.Get();
    if (!page) return;
    page->world().input().capturePad = nullptr;
    if (engine::Text* m = page->message.Get()) m->text.clear();
    page->Refresh();
  };
}

void KeysPage::ResetDefaults() {
  StopCapture();
  const engine::InputBindings defaults = engine::InputBindings::Defaults();
  world().input().bindings = defaults;
  // The store forgets nothing, so the defaults are written over what was kept.
  engine::ProgressStore& store = Store(world());
  for (const Action& a : kActions) {
    if (store.HasKey(KeyStoreKey(a)))
      store.SetInt(KeyStoreKey(a), static_cast<int32_t>(defaults.FirstKey(a.input).sym));
    if (store.HasKey(PadStoreKey(a))) store.SetInt(PadStoreKey(a), static_cast<int32_t>(defaults.FirstPad(a.input)));
  }
  if (engine::Text* m = message.Get()) m->text = "Keys and buttons as they came";
  Refresh();
}

}  // namespace airtime
