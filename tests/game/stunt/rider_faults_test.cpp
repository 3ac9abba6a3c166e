// What a rider who is not the autopilot meets on the shipped stunt levels: a
// bike backed off the start comes back, checkpoints count anywhere across the
// road and when one is skipped, a loop entered a few degrees off straight
// stays a loop, the final-jump camera is back soon after the landing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/input_state.h"
#include "engine/vehicles/bike_autopilot.h"
#include "engine/vehicles/bike_camera_rig.h"
#include "game/scenes/stunt_scenes.h"
#include "game/stunt/autopilot_pace.h"
#include "game/stunt/checkpoint_gate.h"
#include "game/stunt/jump_speed_sign.h"
#include "game/stunt/levels_handler_new.h"
#include "tests/game/stunt/stunt_fixture.h"
#include "tests/support/gate_walk.h"

namespace airtime::test {
namespace {

// Bike 4 is good enough for every level: no upgrade check stops the clock.
Keys Level(const ShippedLevel& l) {
  return {{"CurrentLevel", l.level}, {"CurrentLevelRacingNew", l.level}, {"SelectedVehicle", 4}, {"car4", 1}};
}

float Heading(const engine::Quat& q) {
  const engine::Vec3 f = q * engine::Vec3::Forward();
  return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

float HeadingGap(float a, float b) { return std::abs(std::remainder(a - b, 360.0f)); }

// A bike carried through the course sets off none of its zones (flips, spline rides, the finish).
void WithoutZones(StuntGame& g) {
  if (engine::Transform* zones = g.record().transform().Find("Zones")) zones->gameObject().SetActive(false);
}

class ShippedStuntLevels : public ::testing::TestWithParam<ShippedLevel> {};

TEST_P(ShippedStuntLevels, ABikeBackedOffTheStartComesBackToTheSpawnFacingTheCourse) {
  StuntGame g(GetParam().scene, Level(GetParam()));
  g.Begin();
  const engine::Transform& spawn = g.manager().spawnPoint->transform();
  auto& input = g.world().input();
  input.Set(engine::VehicleInput::kBrake, true);
  // Backing up until it drops off the start (or 12 s: the start has a wall, or room).
  double t = 0;
  for (; t < 12 && g.bike().transform().position().y > spawn.position().y - 3; t += 1.0 / 60) g.game->Frames(1);
  input.Set(engine::VehicleInput::kBrake, false);
  ASSERT_EQ(g.rider().counter, 0) << "no path point reached backing up";
  g.game->Seconds(8);
  const engine::Vec3 at = g.bike().transform().position();
  EXPECT_LT(engine::Distance(at, spawn.position()), 3.0f)
      << "after " << t << " s of reverse and 8 s more the bike is at " << engine::ToString(at);
  EXPECT_LT(HeadingGap(Heading(g.bike().transform().rotation()), Heading(spawn.rotation())), 5.0f);

  // Reset while it falls: the same.
  input.Set(engine::VehicleInput::kBrake, true);
  for (t = 0; t < 12 && g.bike().transform().position().y > spawn.position().y - 2; t += 1.0 / 60) g.game->Frames(1);
  input.Set(engine::VehicleInput::kBrake, false);
  ASSERT_TRUE(g.game->Click("ResetCar"));
  g.game->Frames(1);
  EXPECT_LT(engine::Distance(g.bike().transform().position(), spawn.position()), 1.0f);
  EXPECT_LT(HeadingGap(Heading(g.bike().transform().rotation()), Heading(spawn.rotation())), 1.0f);
}

// Carried (no handling) along the road 45% of its width off the centre line,
// one way and then the other: every path point counts as it is passed, and a
// Reset after each puts the bike back within one point's spacing.
TEST_P(ShippedStuntLevels, ARideOffTheCentreLineCountsEveryCheckpoint) {
  for (float side : {0.9f, -0.9f}) {
    SCOPED_TRACE(side > 0 ? "right of centre" : "left of centre");
    StuntGame g(GetParam().scene, Level(GetParam()));
    g.Begin();
    g.HoldStill();
    WithoutZones(g);
    PlayerScript& rider = g.rider();
    const auto& path = rider.path;
    ASSERT_GE(path.size(), 3u);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      ASSERT_NE(path[i]->GetComponent<CheckpointGate>(), nullptr);
      CarryTo(*g.game, g.bike(), BesideGate(*path[i], side));
      ASSERT_EQ(rider.counter, static_cast<int>(i) + 1) << "path point " << i << " passed " << side << " x half width";
    }
    // A Reset goes back to the last point passed, one spacing behind at most.
    const float spacing =
        engine::Distance(path[path.size() - 2]->transform().position(), path[path.size() - 3]->transform().position());
    const engine::Vec3 fell = g.bike().transform().position();
    ASSERT_TRUE(g.game->Click("ResetCar"));
    EXPECT_LT(engine::Distance(g.bike().transform().position(), fell), spacing + 2);
  }
}

TEST_P(ShippedStuntLevels, APointJumpedOverCountsWhenTheNextIsPassed) {
  StuntGame g(GetParam().scene, Level(GetParam()));
  g.Begin();
  g.HoldStill();
  WithoutZones(g);
  PlayerScript& rider = g.rider();
  ASSERT_GE(rider.path.size(), 4u);
  // Through point 0, then high over point 1, then through point 2.
  auto through = [&](size_t i, float up) {
    const engine::Transform& p = rider.path[i]->transform();
    for (float s : {-1.5f, -0.5f, 0.5f, 1.5f}) {
      g.bike().transform().SetPosition(p.position() + p.rotation() * engine::Vec3::Forward() * s +
                                       engine::Vec3{0, up, 0});
      g.game->Frames(1);
    }
  };
  through(0, 0);
  ASSERT_EQ(rider.counter, 1);
  through(1, 12);
  EXPECT_EQ(rider.counter, 1) << "flown high over, point 1 is not passed yet";
  through(2, 0);
  EXPECT_EQ(rider.counter, 3) << "point 2 passed: point 1 counts too";
  const auto& markers = g.record().CheckPointsArea;
  for (size_t k = 0; k < markers.size(); ++k) EXPECT_EQ(IsActive(markers[k]), k == 2) << "marker " << k;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedStuntLevels, ::testing::ValuesIn(AllShippedLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& row) { return LevelName(row.param); });

// Career 4's first loop, entered with the nose turned a few degrees off the
// road's heading: the loop turns the bike about its axle only, the rider's
// head stays over the bike's line, and the bike lands on the road.
class LoopOffHeading : public ::testing::TestWithParam<float> {};

TEST_P(LoopOffHeading, StaysALoop) {
  const float heading = GetParam();
  StuntGame g("2", {{"CurrentLevel", 4}, {"SelectedVehicle", 4}, {"car4", 1}});
  g.Begin();
  g.world().input().autopilot = true;
  const auto* speeds = g.record().GetComponent<LevelPathSpeeds>();
  ASSERT_NE(speeds, nullptr);
  ASSERT_FALSE(speeds->takeOffs.empty());
  const engine::Vec3 lip = speeds->takeOffs.front().lip;
  engine::Transform* character = g.bike().transform().Find("Character");
  engine::Transform* head = character ? character->Find("Head") : nullptr;
  ASSERT_NE(head, nullptr);
  bool turned = false;
  float worstSideways = 0;
  double flying = 0;
  for (double t = 0; t < 40 && !(turned && flying > 0.5 && g.controller().grounded); t += 1.0 / 60) {
    g.game->Frames(1);
    const engine::Vec3 at = g.bike().transform().position();
    if (!turned && !g.controller().grounded && at.z > lip.z + 0.5f) {
      // Just off the lip: the nose turned, the flight along the road as it was.
      const engine::Vec3 e = g.bike().transform().localEulerAngles();
      g.bike().transform().SetLocalEulerAngles({e.x, heading, e.z});
      turned = true;
    }
    if (!turned) continue;
    flying += 1.0 / 60;
    worstSideways = std::max(worstSideways, std::abs(head->position().x - at.x));
  }
  ASSERT_TRUE(turned);
  g.game->Seconds(1.5);
  EXPECT_LT(worstSideways, 0.5f) << "the rider's head swung out sideways";
  EXPECT_LT(std::abs(g.bike().transform().position().x - lip.x), 3.0f) << "landed on the 8 m road";
  EXPECT_FALSE(g.controller().crash);
}

INSTANTIATE_TEST_SUITE_P(Career4, LoopOffHeading, ::testing::Values(355.0f, 5.0f),
                         [](const auto& row) { return fmt::format("Heading{:.0f}", row.param); });

// Steers as the autopilot does, the throttle always wide open.
struct FlatOutRider : engine::Component, engine::DriveBrain {
  engine::BikeAutopilot* pilot = nullptr;
  bool Decide(const engine::VehicleView& v, engine::DriveCommand& out) override {
    if (!pilot->Decide(v, out)) return false;
    out.throttle = 1;
    out.brake = 0;
    return true;
  }
};

// Career 4's second kicker is built for 16 m/s and a rider flat out comes at
// it far faster: the sign says to slow down before the lip.
TEST(JumpSign, TellsARiderFlatOutAtCareerFoursSecondKickerToSlowDownBeforeTheLip) {
  StuntGame g("2", {{"CurrentLevel", 4}, {"SelectedVehicle", 1}, {"car1", 1}});
  g.Begin();
  auto* pilot = g.bike().GetComponent<engine::BikeAutopilot>();
  ASSERT_NE(pilot, nullptr);
  pilot->onlyWithAutopilotInput = false;
  pilot->SetEnabled(false);
  if (auto* pace = g.bike().GetComponent<AutopilotPace>()) pace->SetEnabled(false);
  g.bike().AddComponent<FlatOutRider>().pilot = pilot;
  const auto* speeds = g.record().GetComponent<LevelPathSpeeds>();
  ASSERT_NE(speeds, nullptr);
  ASSERT_GE(speeds->takeOffs.size(), 2u);
  const TakeOff& second = speeds->takeOffs[1];
  const std::string slowDown = JumpSpeedSign::kSlowDown;
  bool told = false;
  float fastest = 0;
  for (double t = 0; t < 60 && g.rider().counter <= second.pointAfter; t += 1.0 / 60) {
    g.game->Frames(1);
    if (g.rider().counter != second.pointAfter) continue;
    const engine::Vec3 dir = (second.lip - second.kickerStart).Normalized();
    if (engine::Dot(g.bike().transform().position() - second.lip, dir) > 0) break;
    fastest = std::max(fastest, g.controller().ForwardSpeed());
    told = told || g.game->TextOf("JumpSign") == slowDown;
  }
  EXPECT_GT(fastest, second.speed + 3) << "flat out is well over the jump's speed";
  EXPECT_TRUE(told) << "no \"" << slowDown << "\" before the lip";
}

TEST(JumpSign, AdviceFollowsTheSpeedTheBikeWouldLeaveTheLipAt) {
  TakeOff t;
  t.kickerStart = {0, 0, 0};
  t.lip = {0, 2, 8};
  t.speed = 16;
  struct Case {
    float speed, along;
    const char* advice;
  } const cases[] = {
      {24, -20, JumpSpeedSign::kSlowDown}, {10, -20, JumpSpeedSign::kFaster},    {17.2f, -20, JumpSpeedSign::kHold},
      {16, 7.9f, JumpSpeedSign::kHold},    {18, 7.9f, JumpSpeedSign::kSlowDown},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(JumpSpeedSign::Advice(t, c.speed, c.along, 9.81f, 0.3f, 0.0012f), c.advice)
        << c.speed << " m/s at " << c.along;
}

TEST(FinalJumpCamera, IsBackBehindTheBikeWithinASecondOfTheLanding) {
  StuntGame g("2", {{"CurrentLevel", 7}, {"SelectedVehicle", 4}, {"car4", 1}});
  g.Begin();
  g.world().input().autopilot = true;
  const engine::BikeCameraRig& rig = *g.manager().BikeCam;
  engine::GameObject& camera = *g.manager().RigCamera();
  double t = 0, tookAt = -1, landedAt = -1, backAt = -1;
  bool flew = false;
  for (; t < 150 && backAt < 0 && !g.manager().GameFinished; t += 1.0 / 60) {
    g.game->Frames(1);
    const bool parked = camera.parent() != &rig.gameObject();
    if (tookAt < 0 && parked && camera.parent() && camera.parent()->name() == "camPos") tookAt = t;
    if (tookAt < 0) continue;
    flew = flew || g.controller().airTime() > 0.5f;
    if (landedAt < 0 && flew && g.controller().grounded) landedAt = t;
    if (!parked) backAt = t;
  }
  ASSERT_GE(tookAt, 0) << "the final jump's camera never took over";
  ASSERT_GE(landedAt, 0) << "no landing after the final jump";
  ASSERT_GE(backAt, 0);
  EXPECT_LE(backAt - landedAt, 1.0) << "taken at " << tookAt << " s, landed at " << landedAt << " s";
  // A second after the landing the camera rides behind the bike again.
  g.game->Seconds(landedAt + 1.0 - t);
  const engine::Vec3 bike = g.bike().transform().position();
  EXPECT_LT(engine::Distance(camera.transform().position(), rig.transform().position()), 2.0f);
  // At speed the rig trails a little farther than its distance.
  const float trailing = engine::Distance(rig.transform().position(), bike);
  EXPECT_GT(trailing, std::hypot(rig.distance, rig.height) - 2);
  EXPECT_LT(trailing, std::hypot(rig.distance, rig.height) + 4);
  EXPECT_GT(engine::Dot(bike - rig.transform().position(), g.bike().transform().rotation() * engine::Vec3::Forward()),
            0)
      << "behind the bike";
}

}  // namespace
}  // namespace airtime::test
