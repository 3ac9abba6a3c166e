#pragma once
// At a career level's start: checks that the selected bike is good enough,
// upgrades it, buys it with coins, or marks the old bike.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace airtime {

class IngameManager;

// The bike a career level needs and what it costs.
struct BikeUpgradeRule {
  int bike = 0;
  int32_t price = 0;
};

// The first upgrade rule that holds for career level `level` and selected bike `selected`.
std::optional<BikeUpgradeRule> BikeUpgradeRuleFor(int level, int selected);

class LevelsHandlerNew : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> objects;
  std::vector<engine::Handle<engine::GameObject>> toActivate;
  engine::Handle<IngameManager> InGMScript;
  engine::Handle<engine::GameObject> NewBikeInfoTxt;
  engine::Handle<engine::GameObject> NewBikeViewCam;
  engine::Handle<engine::GameObject> PointsInfoTxt;

  void Start() override;
  // The manager's timer off (scheduled 3 s after a purchase).
  void StopTimer();
  // The manager's timer on and the new-bike notice off (scheduled 4 s after a purchase).
  void StartTimer();

 private:
  void Check();
  void SetManagerTimer(bool on);
};

}  // namespace airtime
