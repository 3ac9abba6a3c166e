#include "game/level/on_screen_pads.h"

#include "engine/core/game_object.h"
#include "engine/core/input_state.h"
#include "engine/core/world.h"
#include "engine/store/progress_store.h"
#include "engine/ui/hold_button.h"
#include "game/progress/progress_keys.h"
#include "game/progress/world_services.h"

namespace airtime {

OnScreenPads::Mode OnScreenPads::StoredMode(engine::World& world) {
  const int32_t stored = Store(world).GetInt(kOnScreenControls, kAuto);
  return stored == kOn || stored == kOff ? static_cast<Mode>(stored) : kAuto;
}

OnScreenPads::Mode OnScreenPads::CycleStoredMode(engine::World& world) {
  const Mode next = static_cast<Mode>((StoredMode(world) + 1) % 3);
  Store(world).SetInt(kOnScreenControls, next);
  return next;
}

std::string OnScreenPads::Caption(Mode mode) {
  constexpr const char* kNames[] = {"Auto", "On", "Off"};
  return std::string("On-screen pads: ") + kNames[mode];
}

void OnScreenPads::Awake() {
  mode_ = StoredMode(world());
  for (engine::Image* image : gameObject().GetComponentsInChildren<engine::Image>(true))
    painted_.push_back({image, {}, image->color});
  for (engine::Text* text : gameObject().GetComponentsInChildren<engine::Text>(true))
    painted_.push_back({{}, text, text->color});
  if (mode_ == kOff) {
    // Disabled rather than deactivated: the managers show and hide the pads' object themselves.
    for (const Painted& p : painted_) {
      if (engine::Image* image = p.image.Get()) image->SetEnabled(false);
      if (engine::Text* text = p.text.Get()) text->SetEnabled(false);
    }
    for (engine::HoldButton* hold : gameObject().GetComponentsInChildren<engine::HoldButton>(true))
      hold->SetEnabled(false);
  }
  Update();
}

void OnScreenPads::Update() {
  if (mode_ != kAuto) return;
  const engine::InputSource last = world().input().lastSource;
  Show(last != engine::InputSource::kKeyboard && last != engine::InputSource::kGamepad);
}

void OnScreenPads::Show(bool shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  for (const Painted& p : painted_) {
    engine::Color c = p.color;
    if (!shown) c.a = 0;
    if (engine::Image* image = p.image.Get()) image->color = c;
    if (engine::Text* text = p.text.Get()) text->color = c;
  }
}

}  // namespace airtime
