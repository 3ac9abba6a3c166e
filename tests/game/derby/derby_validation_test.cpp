#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/vehicles/ai_driver.h"
#include "tests/game/derby/derby_fixture.h"

namespace airtime::test {
namespace {

class EveryArena : public ::testing::TestWithParam<int> {};

// The autopilot hunts every AI car down within the arena's timer, and no AI car
// stays stuck longer than its recovery allows.
TEST_P(EveryArena, AutopilotWinsInTime) {
  const int level = GetParam();
  DerbyGame derby({{std::string(kCurrentLevel), level}}, 7);
  DerbyModeIGM& m = derby.manager();
  ASSERT_EQ(m.currentLevel, level);
  const float timer = m.timer;
  derby.Release();
  derby.world().input().autopilot = true;
  float worstStuck = 0;
  for (int frame = 0; frame < static_cast<int>(timer * 60) && !m.GameFinished; ++frame) {
    derby.game->Frames(1);
    for (auto& car : m.AICar)
      if (car)
        if (auto* d = car->GetComponent<engine::AIDriver>()) worstStuck = std::max(worstStuck, d->stuckTime());
  }
  EXPECT_TRUE(m.GameFinished) << "arena " << level << ": " << m.AICar.size() << " cars left at time up";
  EXPECT_TRUE(m.AICar.empty()) << "arena " << level << ": lost with " << m.AICar.size() << " cars left, health "
                               << (m.Player ? derby.playerScript().Health : -1) << ", chances " << m.TotalChancesleft;
  EXPECT_GT(m.timer, 0);
  EXPECT_LE(worstStuck, engine::StuckRecovery::kDerby.forwardAfter + 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Arenas, EveryArena, ::testing::Range(1, 11),
                         [](const auto& row) { return "Arena" + std::to_string(row.param); });

// Standing still is no way to win: the hunters wreck the car or the clock runs out.
TEST(DerbyValidation, ACarThatNeverMovesLoses) {
  DerbyGame derby({{std::string(kCurrentLevel), 1}}, 7);
  DerbyModeIGM& m = derby.manager();
  const float timer = m.timer;
  derby.Release();
  derby.game->Seconds(timer + 1);
  const bool wrecked = m.GameFinished && !m.AICar.empty();
  const bool timeUp = derby.game->IsActive("timeFinishedPanel");
  EXPECT_TRUE(wrecked || timeUp);
  EXPECT_FALSE(derby.game->IsActive("MissionCompletePanel"));
}

}  // namespace
}  // namespace airtime::test
