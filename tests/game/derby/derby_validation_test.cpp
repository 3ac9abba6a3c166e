#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/vehicle_math.h"
#include "game/derby/derby_autopilot.h"
#include "tests/game/derby/derby_fixture.h"
#include "tests/game/derby/human_like_driver.h"

namespace airtime::test {
namespace {

using engine::Vec3;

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

// A player's hands, not the autopilot: arenas 1 to 3 won on car 0 within their timers, on seeds 1 to 3.
class HumanArena : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(HumanArena, AHumanLikeDriverWinsOnTheFirstCar) {
  const auto [level, seed] = GetParam();
  DerbyGame derby({{std::string(kCurrentLevel), level}, {std::string(kSelectedVehicle), 0}},
                  static_cast<uint64_t>(seed));
  DerbyModeIGM& m = derby.manager();
  const float timer = m.timer;
  derby.Release();
  HumanLikeDerbyDriver driver(derby);
  for (int frame = 0; frame < static_cast<int>(timer * 60) && !m.GameFinished && !m.timeUp(); ++frame) {
    driver.Frame();
    derby.game->Frames(1);
  }
  EXPECT_FALSE(derby.world().input().autopilot);
  EXPECT_GT(driver.presses(), 20);
  EXPECT_TRUE(m.AICar.empty()) << "arena " << level << ": " << m.AICar.size() << " cars left, health "
                               << (m.Player ? derby.playerScript().Health : -1) << ", chances " << m.TotalChancesleft
                               << ", " << m.timer << " s left";
  EXPECT_GT(m.timer, 0);
  std::cout << "arena " << level << " seed " << seed << ": " << (m.AICar.empty() ? "won" : "lost") << " with "
            << m.timer << " s of " << timer << " left, " << driver.presses() << " presses, health "
            << (m.Player ? derby.playerScript().Health : -1) << ", chances " << m.TotalChancesleft << "\n";
}

INSTANTIATE_TEST_SUITE_P(FirstArenas, HumanArena, ::testing::Combine(::testing::Range(1, 4), ::testing::Range(1, 4)),
                         [](const auto& row) {
                           return "Arena" + std::to_string(std::get<0>(row.param)) + "Seed" +
                                  std::to_string(std::get<1>(row.param));
                         });

// Rounds over seeds 1 to 10 on every arena, the autopilot fighting; on odd seeds the car is also
// driven off the floor, 8 s of fight between exits, and the third exit loses the round. Each
// round has one result and keeps it: chances go 2, 1, 0 and then the loss, never two panels at
// once, nothing paid or unlocked after a loss.
class EverySeed : public ::testing::TestWithParam<std::tuple<int, int>> {};

// The shortest way off the floor from `p` that passes no block or hazard: a car driven off the edge
// is not to be wrecked on the way.
Vec3 ClearWayOff(const ArenaBounds& b, Vec3 p) {
  constexpr float kClearance = 3;  // m beside an obstacle's circle
  Vec3 best, shortest;
  float bestRun = 1e9f, shortestRun = 1e9f;
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 8;
    const Vec3 d{std::sin(a), 0, std::cos(a)};
    float run = 1e9f;
    if (std::abs(d.x) > 1e-3f) run = std::min(run, ((d.x > 0 ? b.halfWidth : -b.halfWidth) + b.centre.x - p.x) / d.x);
    if (std::abs(d.z) > 1e-3f) run = std::min(run, ((d.z > 0 ? b.halfDepth : -b.halfDepth) + b.centre.z - p.z) / d.z);
    const bool clear = std::none_of(b.obstacles.begin(), b.obstacles.end(), [&](const ArenaBounds::Obstacle& o) {
      const Vec3 rel{o.x - p.x, 0, o.z - p.z};
      return (rel - d * std::clamp(engine::Dot(rel, d), 0.0f, run)).Length() < o.radius + kClearance;
    });
    if (clear && run < bestRun) {
      bestRun = run;
      best = d;
    }
    if (run < shortestRun) {
      shortestRun = run;
      shortest = d;
    }
  }
  return bestRun < 1e9f ? best : shortest;
}

TEST_P(EverySeed, OneResultPerRound) {
  const auto [level, seed] = GetParam();
  DerbyGame derby({{std::string(kCurrentLevel), level}, {std::string(kTotalPoints), 1000}},
                  static_cast<uint64_t>(seed));
  DerbyModeIGM& m = derby.manager();
  engine::ProgressStore& store = derby.game->store();
  const ArenaBounds* bounds = derby.world().FindObjectOfType<ArenaBounds>();
  ASSERT_NE(bounds, nullptr);
  derby.Release();
  engine::InputState& input = derby.world().input();
  input.autopilot = true;
  const bool exits = seed % 2 == 1;
  std::vector<int> chances{m.TotalChancesleft};
  int resultFrames = 0;
  bool won = false;
  const int kMaxFrames = static_cast<int>((m.timer + 10) * 60);
  std::optional<Vec3> wayOff;  // chosen where the leaving starts, again after each return to the start
  for (int frame = 0; frame < kMaxFrames && resultFrames < 6 * 60; ++frame) {
    // From the release, every other 8 s: off the floor by the shortest clear way, the autopilot let go.
    const bool leaving = exits && !m.GameFinished && (frame / (8 * 60)) % 2 == 0;
    input.autopilot = !leaving;
    if (!leaving) wayOff.reset();
    if (leaving && m.Player) {
      engine::Transform& t = m.Player->transform();
      if (!wayOff) wayOff = ClearWayOff(*bounds, t.position());
      const float angle = engine::SignedYawDegrees(t.forward(), *wayOff);
      input.Set(engine::VehicleInput::kThrottle, true);
      input.Set(engine::VehicleInput::kLeft, angle < -10);
      input.Set(engine::VehicleInput::kRight, angle > 10);
    } else {
      input.ReleaseAll();
    }
    derby.game->Frames(1);
    if (m.TotalChancesleft != chances.back()) {
      chances.push_back(m.TotalChancesleft);
      wayOff.reset();
    }
    const bool complete = derby.game->IsActive("MissionCompletePanel");
    const bool fail = derby.game->IsActive("MissionFailPanel");
    const bool timeUp = derby.game->IsActive("timeFinishedPanel");
    ASSERT_LE(int(complete) + int(fail) + int(timeUp), 1) << "frame " << frame << ": two panels at once";
    if (complete) won = true;
    ASSERT_FALSE(won && fail) << "frame " << frame << ": a won round lost";
    if (m.GameFinished || timeUp) ++resultFrames;
  }
  ASSERT_TRUE(m.GameFinished || derby.game->IsActive("timeFinishedPanel"))
      << "no result in " << kMaxFrames / 60 << " s";
  for (size_t i = 1; i < chances.size(); ++i) EXPECT_EQ(chances[i], chances[i - 1] - 1) << "one chance per exit";
  EXPECT_GE(chances.back(), 0);
  const bool lost = derby.game->IsActive("MissionFailPanel");
  if (exits) {
    // Two exits used the two chances, the third lost the round: the car was not wrecked.
    EXPECT_EQ(chances, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(lost);
    EXPECT_GT(m.Player ? derby.playerScript().Health : 0, 0) << "wrecked before the third exit";
  }
  if (lost) {
    EXPECT_EQ(store.GetInt(kTotalPoints, 0), 1000) << "a loss pays nothing";
    EXPECT_EQ(store.GetInt(kUnlockedDerbyLevels, 1), 1);
  }
  if (won) {
    EXPECT_GT(store.GetInt(kTotalPoints, 0), 1000);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, EverySeed, ::testing::Combine(::testing::Range(1, 11), ::testing::Range(1, 11)),
                         [](const auto& row) {
                           return "Arena" + std::to_string(std::get<0>(row.param)) + "Seed" +
                                  std::to_string(std::get<1>(row.param));
                         });

}  // namespace
}  // namespace airtime::test
