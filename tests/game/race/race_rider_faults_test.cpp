// What a rider who is not the autopilot meets on the shipped race levels: a
// bike backed off the grid comes back, checkpoints count anywhere across the
// road and when one is skipped, and a tap of a steering key corrects a line
// without changing lanes.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "engine/core/input_state.h"
#include "game/scenes/menu_scene.h"
#include "game/stunt/checkpoint_gate.h"
#include "tests/game/race/race_fixture.h"
#include "tests/support/gate_walk.h"

namespace airtime::test {
namespace {

constexpr double kStep = 1.0 / 60.0;

float Heading(const engine::Quat& q) {
  const engine::Vec3 f = q * engine::Vec3::Forward();
  return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

float HeadingGap(float a, float b) { return std::abs(std::remainder(a - b, 360.0f)); }

void UntilReleased(RaceGame& g) {
  for (int i = 0; i < 600 && !g.manager().released(); ++i) g.game->Frames(1);
  ASSERT_TRUE(g.manager().released());
}

class ShippedRaceLevels : public ::testing::TestWithParam<int> {};

TEST_P(ShippedRaceLevels, ABikeBackedOffTheGridComesBackToItsStartFacingTheRoad) {
  RaceGame g(GetParam());
  UntilReleased(g);
  const engine::Transform& spawn = g.manager().ActiveRecord()->spawnPoint.front()->transform();
  auto& input = g.world().input();
  input.Set(engine::VehicleInput::kBrake, true);
  double t = 0;
  for (; t < 20 && g.bike().transform().position().y > spawn.position().y - 3; t += kStep) g.game->Frames(1);
  input.Set(engine::VehicleInput::kBrake, false);
  ASSERT_EQ(g.rider().counter, 0);
  g.game->Seconds(8);
  const engine::Vec3 at = g.bike().transform().position();
  EXPECT_LT(engine::Distance(at, spawn.position()), 3.0f) << "after " << t << " s of reverse: " << engine::ToString(at);
  const engine::Vec3 first = g.rider().path.front()->transform().position();
  const engine::Vec3 toward = first - at;
  EXPECT_LT(HeadingGap(Heading(g.bike().transform().rotation()), std::atan2(toward.x, toward.z) * engine::kRad2Deg),
            10.0f)
      << "facing the first checkpoint";
}

// Carried along the road 45% of its width off the centre line: every
// checkpoint counts as it is passed; a Reset goes back one spacing at most.
TEST_P(ShippedRaceLevels, ARideOffTheCentreLineCountsEveryCheckpoint) {
  for (float side : {0.9f, -0.9f}) {
    SCOPED_TRACE(side > 0 ? "right of centre" : "left of centre");
    RaceGame g(GetParam());
    UntilReleased(g);
    g.controller().SetEnabled(false);
    g.body().SetIsKinematic(true);
    PlayerRaceScript& rider = g.rider();
    const auto& path = rider.path;
    ASSERT_GE(path.size(), 3u);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      ASSERT_NE(path[i]->GetComponent<CheckpointGate>(), nullptr);
      const engine::Vec3 to = BesideGate(*path[i], side);
      CarryTo(*g.game, g.bike(), to);
      ASSERT_EQ(rider.counter, static_cast<int>(i) + 1) << "checkpoint " << i;
      const float spacing =
          i > 0 ? engine::Distance(path[i]->transform().position(), path[i - 1]->transform().position()) : 0;
      if (i > 0 && i % 4 == 0) {
        ASSERT_TRUE(g.game->Click("ResetCar"));
        EXPECT_LT(engine::Distance(g.bike().transform().position(), to), spacing + 2) << "reset after checkpoint " << i;
        g.bike().transform().SetPosition(to);
        g.game->Frames(1);
      }
    }
  }
}

TEST_P(ShippedRaceLevels, ACheckpointMissedCountsWhenTheNextIsPassed) {
  RaceGame g(GetParam());
  UntilReleased(g);
  g.controller().SetEnabled(false);
  g.body().SetIsKinematic(true);
  PlayerRaceScript& rider = g.rider();
  ASSERT_GE(rider.path.size(), 4u);
  auto through = [&](size_t i, float sideways) {
    const engine::Transform& p = rider.path[i]->transform();
    for (float s : {-1.5f, -0.5f, 0.5f, 1.5f}) {
      g.bike().transform().SetPosition(p.position() + p.rotation() * engine::Vec3::Forward() * s +
                                       p.rotation() * engine::Vec3::Right() * sideways);
      g.game->Frames(1);
    }
  };
  through(0, 0);
  ASSERT_EQ(rider.counter, 1);
  through(1, 30);  // beside the road
  EXPECT_EQ(rider.counter, 1);
  through(2, 0);
  EXPECT_EQ(rider.counter, 3);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedRaceLevels, ::testing::Range(1, kRaceLevelCount + 1));

// At race speed, 0.3 s of a steering key turns the bike a few degrees: a tap
// corrects a line and does not take the bike off the road.
TEST(RaceSteering, AKeyTapOfAThirdOfASecondTurnsTheBikeAFewDegrees) {
  RaceGame g(1);
  UntilReleased(g);
  auto& input = g.world().input();
  input.Set(engine::VehicleInput::kThrottle, true);
  for (int i = 0; i < 600 && g.controller().ForwardSpeed() < 18; ++i) g.game->Frames(1);
  ASSERT_GE(g.controller().ForwardSpeed(), 18);
  const float speed = g.controller().ForwardSpeed();
  const float before = Heading(g.bike().transform().rotation());
  input.Set(engine::VehicleInput::kRight, true);
  g.game->Seconds(0.3);
  input.Set(engine::VehicleInput::kRight, false);
  g.game->Seconds(1.0);
  const float turned = HeadingGap(Heading(g.bike().transform().rotation()), before);
  std::cout << fmt::format("a 0.3 s tap at {:.1f} m/s turned the race bike {:.1f} degrees\n", speed, turned);
  EXPECT_GT(turned, 0.5f);
  EXPECT_LT(turned, 5.0f);
}

}  // namespace
}  // namespace airtime::test
