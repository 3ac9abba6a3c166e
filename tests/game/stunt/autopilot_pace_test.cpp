/*
 * Checks two calculations: the speed to ride toward a path point, and the speed needed before a
 * kicker to leave its lip at the jump's speed. Both are called directly with hand-made values, so
 * no scene or frame is involved. The first runs from a table, the second against formulas worked
 * out in the test.
 */
#include "game/stunt/autopilot_pace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace airtime {
namespace {

struct SpeedCase {
  const char* name;
  std::vector<float> speeds;
  int next;
  bool loop;
  float expected;
};

// Differs from every speed in the table, so a result of 13 can only be the fallback.
constexpr float kFree = 13;

class SpeedToward : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedToward, TakesThePointsSpeedOrTheNextOneAsked) {
  const SpeedCase& c = GetParam();
  EXPECT_FLOAT_EQ(AutopilotPace::SpeedToward(c.speeds, c.next, c.loop, kFree), c.expected);
}

// A speed of 0 means that the point asks for none. In a_lap_past_the_end, 3 wraps to point 0,
// which asks for nothing, so the 17 of point 1 is taken.
INSTANTIATE_TEST_SUITE_P(Table, SpeedToward,
                         ::testing::Values(SpeedCase{"own_speed", {0, 0, 16, 0, 18}, 2, false, 16},
                                           SpeedCase{"free_takes_the_next", {0, 0, 16, 0, 18}, 3, false, 18},
                                           SpeedCase{"free_from_the_start", {0, 0, 16, 0, 18}, 0, false, 16},
                                           SpeedCase{"nothing_asked_after", {0, 15, 0, 0}, 2, false, kFree},
                                           SpeedCase{"past_the_end", {0, 15}, 2, false, kFree},
                                           SpeedCase{"a_lap_wraps_round", {14, 0, 0}, 1, true, 14},
                                           SpeedCase{"a_lap_past_the_end", {0, 17, 0}, 3, true, 17},
                                           SpeedCase{"no_speeds", {}, 0, true, kFree},
                                           SpeedCase{"nothing_asked", {0, 0, 0}, 1, true, kFree}),
                         [](const ::testing::TestParamInfo<SpeedCase>& row) { return std::string(row.param.name); });

TakeOff Kicker(float length, float rise, float kink, float speed) {
  TakeOff t;
  t.kickerStart = {0, 10, 0};
  t.lip = {0, 10 + rise, length};
  t.kink = kink;
  t.speed = speed;
  return t;
}

TEST(RunUpSpeed, ComesFasterForAKinkAndAClimb) {
  engine::BikeSettings bike;
  constexpr float g = 9.81f;
  // On a level take-off at the throttle that just holds the speed, the speed is the jump's.
  const float v = 16;
  // Solves engineAcceleration * hold * (1 - v / maxSpeed) = rolling resistance + drag, where drive
  // and losses cancel.
  const float hold =
      (bike.rollingResistance + bike.airDrag * v * v) / (bike.engineAcceleration * (1 - v / bike.maxSpeed));
  EXPECT_NEAR(AutopilotPace::RunUpSpeed(Kicker(8, 0, 0, v), bike, g, hold), v, 1e-3f);
  // The kink keeps only the speed along the new slope.
  const float kinked = AutopilotPace::RunUpSpeed(Kicker(8, 0, 20, v), bike, g, hold);
  // 16 / cos 20° is about 17.03.
  EXPECT_NEAR(kinked, v / std::cos(20 * engine::kDeg2Rad), 1e-3f);
  // Climbing 2 m costs 2 g h of v².
  const float climb = AutopilotPace::RunUpSpeed(Kicker(8, 2, 0, v), bike, g, hold);
  // 256 + 39.24 gives 295.24, a speed of about 17.18. The margin is wide because hold balances the
  // losses only at 16.
  EXPECT_NEAR(climb * climb, v * v + 2 * g * 2, 0.5f);
  // More throttle on the kicker, less speed needed before it.
  EXPECT_LT(AutopilotPace::RunUpSpeed(Kicker(8, 2, 14, v), bike, g, 1.0f),
            AutopilotPace::RunUpSpeed(Kicker(8, 2, 14, v), bike, g, 0.0f));
}

}  // namespace
}  // namespace airtime
