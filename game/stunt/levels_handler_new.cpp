#include "game/stunt/levels_handler_new.h"

#include <array>

#include "engine/core/world.h"
#include "game/progress/progress_keys.h"
#include "game/progress/progress_rules.h"
#include "game/progress/world_services.h"
#include "game/stunt/ingame_manager.h"
#include "game/stunt/old_bike_flag.h"

namespace airtime {

namespace {

struct RuleRow {
  int minLevel;
  int maxSelected;  // the rule holds while the selected bike is at most this
  BikeUpgradeRule rule;
};

constexpr std::array<RuleRow, 4> kRules{{
    {4, 0, {1, 10000}},
    {8, 1, {2, 18000}},
    {11, 2, {3, 26000}},
    {14, 3, {4, 34000}},
}};

constexpr float kStopTimerDelay = 3;
constexpr float kStartTimerDelay = 4;

void SetAll(const std::vector<engine::Handle<engine::GameObject>>& objects, bool active) {
  for (auto& o : objects)
    if (o) o->SetActive(active);
}

}  // namespace

std::optional<BikeUpgradeRule> BikeUpgradeRuleFor(int level, int selected) {
  // The first matching row wins, so bikes are offered one step at a time: at level 14 with bike 0
  // selected, the first row answers with bike 1, not bike 4. A negative selection or one above 3
  // matches no row.
  for (const RuleRow& row : kRules)
    if (level >= row.minLevel && selected >= 0 && selected <= row.maxSelected) return row.rule;
  return std::nullopt;
}

void LevelsHandlerNew::Start() { Check(); }

void LevelsHandlerNew::SetManagerTimer(bool on) {
  if (InGMScript) InGMScript->useTimer = on;
}

void LevelsHandlerNew::Check() {
  engine::ProgressStore& store = Store(world());
  // The level the manager plays: a stored level without a record plays level 1.
  const int level = InGMScript ? InGMScript->CareerLevelToPlay() : store.GetInt(kCurrentLevel, 2);
  const int selected = store.GetInt(kSelectedVehicle, 0);
  const std::optional<BikeUpgradeRule> rule = BikeUpgradeRuleFor(level, selected);
  bool& showOldBike = OldBikeFlag::Of(world()).showOldBike;
  if (!rule) {
    showOldBike = false;
    SetActive(NewBikeInfoTxt, false);
    SetActive(NewBikeViewCam, false);
    SetManagerTimer(true);
    return;
  }
  const std::string key = CarKey(rule->bike);
  if (store.GetInt(key, 0) == 1) {
    store.SetInt(kSelectedVehicle, rule->bike);
    showOldBike = false;
    SetAll(objects, true);
    SetAll(toActivate, false);
    return;
  }
  store.SetInt(key, 1);
  if (store.GetInt(kTotalPoints, 0) < rule->price) {
    // The first upgrade is lent; the later ones leave the player on the old bike.
    showOldBike = rule->bike != 1;
    SetAll(objects, rule->bike == 1);
    SetAll(toActivate, true);
    SetActive(PointsInfoTxt, true);
    return;
  }
  AddCoins(store, -rule->price);
  store.SetInt(kSelectedVehicle, rule->bike);
  showOldBike = false;
  SetAll(objects, true);
  SetAll(toActivate, false);
  SetActive(NewBikeInfoTxt, true);
  SetActive(NewBikeViewCam, true);
  SetManagerTimer(false);
  if (InGMScript) InGMScript->timerHeldByNotice = true;
  Schedule("StopTimer", kStopTimerDelay, [this] { StopTimer(); });
  Schedule("StartTimer", kStartTimerDelay, [this] { StartTimer(); });
}

void LevelsHandlerNew::StopTimer() { SetManagerTimer(false); }

void LevelsHandlerNew::StartTimer() {
  if (InGMScript) InGMScript->timerHeldByNotice = false;
  SetManagerTimer(true);
  SetActive(NewBikeInfoTxt, false);
  SetActive(NewBikeViewCam, false);
}

}  // namespace airtime
