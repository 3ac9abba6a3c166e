// The human-like rider (tests/support/human_rider.h) rides every shipped
// career and racing-set level on the bike the career gives a player there
// (the garage's upgrade rules, paid for with the coins the levels before it
// paid) and finishes within the level's timer. It presses and releases the
// controls only, four times a second, from what a player sees. With
// RIDE_TRACE set, its decisions are printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/progress/progress_rules.h"
#include "game/scenes/stunt_scenes.h"
#include "game/stunt/levels_handler_new.h"
#include "game/stunt/old_bike_flag.h"
#include "game/stunt/stunt_manager_base.h"
#include "tests/game/stunt/stunt_fixture.h"
#include "tests/support/human_rider.h"

namespace airtime::test {
namespace {

// A career played in order, each level finished once: the bike and the coins
// a player brings to the start of `level`.
struct CareerState {
  int bike = 0;
  int32_t coins = kFirstRunCoins;
  std::vector<int> owned;
};

CareerState CareerBefore(int level) {
  CareerState s;
  for (int l = 1; l < level; ++l) {
    if (auto rule = BikeUpgradeRuleFor(l, s.bike)) {
      const bool owned = std::find(s.owned.begin(), s.owned.end(), rule->bike) != s.owned.end();
      if (owned) {
        s.bike = rule->bike;
      } else {
        s.owned.push_back(rule->bike);
        if (s.coins >= rule->price) {
          s.coins -= rule->price;
          s.bike = rule->bike;
        }
      }
    }
    s.coins += CompletionBonus(l);
    if (l == 10) s.coins += 5000;  // the menu pays the first achievement
  }
  return s;
}

// The racing set opens with career level 4 finished.
CareerState RacingSetBefore(int level) {
  CareerState s = CareerBefore(5);
  for (int l = 1; l < level; ++l) s.coins += CompletionBonus(l);
  return s;
}

std::string LastLines(const std::string& text, size_t lines) {
  size_t at = text.size();
  for (size_t n = 0; n <= lines && at > 0; ++n) at = text.rfind('\n', at - 1);
  return at == std::string::npos ? text : text.substr(at + 1);
}

class HumanRides : public ::testing::TestWithParam<ShippedLevel> {};

TEST_P(HumanRides, FinishesWithinTheTimerOnTheBikeTheCareerGives) {
  const ShippedLevel& l = GetParam();
  const bool career = l.scene[0] == '2';
  const CareerState state = career ? CareerBefore(l.level) : RacingSetBefore(l.level);
  Keys keys = {{"CurrentLevel", l.level},
               {"CurrentLevelRacingNew", l.level},
               {"SelectedVehicle", state.bike},
               {"TotalPoints", state.coins}};
  for (int bike : state.owned) keys.emplace_back("car" + std::to_string(bike), 1);
  StuntGame g(l.scene, keys);
  g.Begin();
  IngameManager& m = g.manager();
  ASSERT_FALSE(OldBikeFlag::Of(g.world()).showOldBike) << "the career brings a bike good enough";

  std::vector<engine::Vec3> road = {m.spawnPoint->transform().position()};
  for (const auto& p : g.rider().path) road.push_back(p->transform().position());
  HumanBikeRider rider(g.world(), g.bike(), road);

  const float limit = m.ActiveRecord()->LevelTimer;
  const double dt = g.world().time().fixedDeltaTime;
  double ridden = 0;
  int respawns = 0;
  engine::Vec3 last = g.bike().transform().position();
  for (int frame = 0; frame < static_cast<int>((limit + 30) / dt) && !m.GameFinished && !m.showOnceAd; ++frame) {
    rider.Frame();
    g.game->Frames(1);
    ridden += dt;
    const engine::Vec3 at = g.bike().transform().position();
    respawns += engine::Distance(at, last) > 5 ? 1 : 0;
    last = at;
  }
  if (std::getenv("RIDE_TRACE")) std::cout << LevelName(l) << "\n" << rider.trace();
  const std::string where = fmt::format(
      "on bike {} after {:.1f} s of {:g}, {} respawns, heading for point {} of {}\n{}", g.Key(kSelectedVehicle), ridden,
      limit, respawns, g.rider().counter, g.rider().path.size(), LastLines(rider.trace(), 30));
  ASSERT_TRUE(m.GameFinished) << where;
  EXPECT_LE(ridden, limit) << where;
  EXPECT_GT(rider.presses(), 0);
  EXPECT_FALSE(g.world().input().autopilot);
}

INSTANTIATE_TEST_SUITE_P(Shipped, HumanRides, ::testing::ValuesIn(AllShippedLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& row) { return LevelName(row.param); });

}  // namespace
}  // namespace airtime::test
