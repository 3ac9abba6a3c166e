// The autopilot races every shipped level on bike 0, the bike every player
// owns: it wins within the level's timer. Every opponent reaches the finish
// line within the timer without getting stuck, so a bike that never moves
// loses with "Opponent Wins...". A check of the course files as much as of
// the code. With RACE_TRACE set, each race's finishing times are printed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/physics/box_collider.h"
#include "game/race/finish_line.h"
#include "game/race/opponent_pace.h"
#include "game/race/race_place.h"
#include "game/scenes/race_scene.h"
#include "tests/game/race/race_fixture.h"

namespace airtime::test {
namespace {

constexpr double kStep = 1.0 / 60.0;
// The lights let the riders go 5.5 s after the scene starts.
constexpr double kRelease = 5.6;
// An opponent standing this long (after the release) is stuck.
constexpr float kStuckSeconds = 2.0f;

struct RaceWatch {
  std::vector<double> opponentFinish;  // s after the release; -1 not yet
  std::vector<float> worstStuck;
  std::vector<int> respawns;
  std::vector<engine::Vec3> last;
  std::vector<float> still;
  int bestPlace = 99;
  int worstPlaceAfterStart = 0;
  std::string trace;
};

// Steps the race until `done` or `limit` seconds, watching the opponents.
template <class Done>
double RunRace(RaceGame& g, RaceWatch& w, double limit, Done done) {
  RaceModeIGM& m = g.manager();
  const size_t n = m.AICar.size();
  w.opponentFinish.assign(n, -1);
  w.worstStuck.assign(n, 0);
  w.respawns.assign(n, 0);
  w.last.assign(n, {});
  w.still.assign(n, 0);
  FinishLine* line = g.world().FindObjectOfType<FinishLine>();
  int crossed = line ? line->position : 0;
  double t = 0;
  engine::Vec3 lastPlayer = g.bike().transform().position();
  for (; t < limit && !done(); t += kStep) {
    g.game->Frames(1);
    const engine::Vec3 player = g.bike().transform().position();
    if (engine::Distance(player, lastPlayer) > 5)
      w.trace += fmt::format("  {:6.2f} s: the player put back at {}\n", t, engine::ToString(player));
    lastPlayer = player;
    for (size_t k = 0; k < n; ++k) {
      engine::GameObject* car = m.AICar[k].Get();
      if (!car) continue;
      const engine::Vec3 at = car->transform().position();
      if (t > 0.1 && engine::Distance(at, w.last[k]) > 5) {
        ++w.respawns[k];
        w.trace += fmt::format("  {:6.2f} s: opponent {} put back at {}\n", t, k, engine::ToString(at));
      }
      w.last[k] = at;
      auto* pace = car->GetComponent<OpponentPace>();
      const float speed = car->GetComponent<engine::BikeController>()->Speed();
      w.still[k] = t > kRelease && speed < 1 && !(pace && pace->stopped()) ? w.still[k] + static_cast<float>(kStep) : 0;
      w.worstStuck[k] = std::max(w.worstStuck[k], w.still[k]);
    }
    if (line && line->position > crossed) {
      // Which opponent: the nearest to the line.
      size_t nearest = 0;
      float best = 1e9f;
      for (size_t k = 0; k < n; ++k)
        if (m.AICar[k] && w.opponentFinish[k] < 0) {
          const float d = engine::Distance(m.AICar[k]->transform().position(), line->transform().position());
          if (d < best) best = d, nearest = k;
        }
      w.opponentFinish[nearest] = t;
      w.trace += fmt::format("  {:6.2f} s: opponent {} crosses\n", t, nearest);
      crossed = line->position;
    }
    if (auto* place = g.world().FindObjectOfType<RacePlace>(); place && place->place() > 0 && t > 8) {
      w.bestPlace = std::min(w.bestPlace, place->place());
      w.worstPlaceAfterStart = std::max(w.worstPlaceAfterStart, place->place());
    }
  }
  return t;
}

class RaceLevelValidation : public ::testing::TestWithParam<int> {};

TEST_P(RaceLevelValidation, TheAutopilotOnBikeZeroWinsWithinTheTimer) {
  const int level = GetParam();
  RaceGame g(level);
  RaceModeIGM& m = g.manager();
  ASSERT_EQ(m.currentLevel, level);
  ASSERT_GE(m.AICar.size(), 2u);
  g.world().input().autopilot = true;
  const float timer = m.timer;
  RaceWatch w;
  const double t = RunRace(g, w, timer + 10.0, [&] {
    return g.Shown(m.MissionCompletePanel) || g.Shown(m.MissionFailPanel) || g.Shown(m.timeFinishedPanel);
  });
  if (std::getenv("RACE_TRACE"))
    std::cout << fmt::format("level {}: player {:.2f} s (timer {:.0f}), place seen {}..{}\n{}", level, t, timer,
                             w.bestPlace, w.worstPlaceAfterStart, w.trace);
  EXPECT_TRUE(g.Shown(m.MissionCompletePanel)) << "finished after " << t << " s\n" << w.trace;
  EXPECT_EQ(g.rider().counter, static_cast<int>(g.rider().path.size()) - 1) << "every checkpoint passed";
}

TEST_P(RaceLevelValidation, EveryOpponentFinishesWithinTheTimerSoABikeThatNeverMovesLoses) {
  const int level = GetParam();
  RaceGame g(level);
  RaceModeIGM& m = g.manager();
  g.controller().SetEnabled(false);
  RaceWatch w;
  RunRace(g, w, m.timer - 1.0, [&] {
    for (double f : w.opponentFinish)
      if (f < 0) return false;
    return !w.opponentFinish.empty();
  });
  if (std::getenv("RACE_TRACE")) {
    std::string times;
    for (size_t k = 0; k < w.opponentFinish.size(); ++k) times += fmt::format(" {:.1f}", w.opponentFinish[k]);
    std::cout << fmt::format("level {}: opponents finish at{}\n{}", level, times, w.trace);
  }
  for (size_t k = 0; k < w.opponentFinish.size(); ++k) {
    SCOPED_TRACE(fmt::format("opponent {}", k));
    EXPECT_GE(w.opponentFinish[k], 0) << "never crossed the finish line\n" << w.trace;
    EXPECT_LT(w.worstStuck[k], kStuckSeconds) << "stood stuck";
  }
  // The still bike is carried over the line: every opponent is ahead.
  g.controller().SetEnabled(true);
  g.world().SendTriggerEnter(g.world().FindObjectOfType<FinishLine>()->gameObject(),
                             *g.bike().GetComponent<engine::BoxCollider>());
  EXPECT_TRUE(g.Shown(m.MissionFailPanel));
  EXPECT_EQ(m.LevelFailInfo->text, "Opponent Wins...");
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, RaceLevelValidation, ::testing::Range(1, kRaceLevelCount + 1));

}  // namespace
}  // namespace airtime::test
