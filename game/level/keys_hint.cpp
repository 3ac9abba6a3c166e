#include "game/level/keys_hint.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/store/progress_store.h"
#include "engine/ui/text.h"
#include "game/progress/progress_keys.h"
#include "game/progress/world_services.h"

namespace airtime {

std::string KeysHint::Text(const engine::InputBindings& b) {
  using engine::VehicleInput;
  auto key = [&](VehicleInput i) { return engine::KeyLabel(b.FirstKey(i)); };
  return fmt::format("{} throttle   {} brake   {} / {} steer   {} / {} lean   Esc pause", key(VehicleInput::kThrottle),
                     key(VehicleInput::kBrake), key(VehicleInput::kLeft), key(VehicleInput::kRight),
                     key(VehicleInput::kLeanBack), key(VehicleInput::kLeanForward));
}

void KeysHint::Start() {
  engine::ProgressStore& store = Store(world());
  const bool firstRide = store.GetInt(kUnlockedLevels) <= 1 && store.GetInt(kCurrentLevel, 1) == 1;
  if (!firstRide) {
    gameObject().SetActive(false);
    return;
  }
  if (auto* text = GetComponent<engine::Text>()) text->text = Text(world().input().bindings);
  engine::Handle<engine::GameObject> self(&gameObject());
  Schedule("HideKeysHint", kSeconds, [self] { engine::SetActive(self, false); });
}

}  // namespace airtime
