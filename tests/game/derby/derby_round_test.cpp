// A round has one result and keeps it: what happens after a win or a loss,
// at the arena's edge and at time up.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/car_controller.h"
#include "game/derby/derby_autopilot.h"
#include "game/derby/hunter_pointers.h"
#include "tests/game/derby/derby_fixture.h"

namespace airtime::test {
namespace {

using engine::AIDriver;
using engine::Vec3;

// Each AI car reports its wreck once.
void WreckEveryCar(DerbyGame& derby) {
  const auto cars = derby.manager().AICar;
  for (const auto& car : cars)
    if (car) derby.manager().RemoveCar(*car);
}

// Whatever comes after a loss pays nothing, and whatever comes after a win loses nothing.
TEST(DerbyRound, AResultIsFinal) {
  {
    SCOPED_TRACE("a loss, then the last AI car wrecked");
    DerbyGame derby({{std::string(kCurrentLevel), 2}, {std::string(kTotalPoints), 1000}});
    derby.Release();
    DerbyModeIGM& m = derby.manager();
    m.MissionFail();
    WreckEveryCar(derby);
    derby.aiScript().OnCollisionStay(derby.FromPlayer(8));
    derby.game->Seconds(4);
    EXPECT_TRUE(derby.game->IsActive("MissionFailPanel"));
    EXPECT_FALSE(derby.game->IsActive("MissionCompletePanel"));
    EXPECT_EQ(derby.game->store().GetInt(kTotalPoints, 0), 1000);
    EXPECT_EQ(derby.game->store().GetInt(kUnlockedDerbyLevels, 1), 1);
    EXPECT_EQ(derby.game->TextOf("StartRaceText"), "") << "no \"Opponent Destroyed\" after the loss";
  }
  {
    SCOPED_TRACE("a win, then three exits and a hit at zero health");
    DerbyGame derby({{std::string(kCurrentLevel), 1}, {std::string(kTotalPoints), 1000}});
    derby.Release();
    DerbyModeIGM& m = derby.manager();
    engine::GameObject& last = derby.ai(2);
    m.RemoveCar(derby.ai(0));
    m.RemoveCar(derby.ai(0));
    derby.playerScript().Health = 0;
    m.RemoveCar(last);
    for (int i = 0; i < 3; ++i) {
      m.playerHit();
      derby.game->Seconds(1);
    }
    derby.playerScript().OnCollisionEnter(derby.ToPlayer(last, 9));
    derby.game->Seconds(3);
    EXPECT_TRUE(derby.game->IsActive("MissionCompletePanel"));
    EXPECT_FALSE(derby.game->IsActive("MissionFailPanel"));
    EXPECT_FALSE(derby.playerScript().vehicleDestroyed);
    EXPECT_EQ(m.TotalChancesleft, 2);
    EXPECT_NE(derby.game->TextOf("StartRaceText"), "Vehicle Destroyed");
    EXPECT_GT(derby.game->store().GetInt(kTotalPoints, 0), 1000);
  }
}

// After the result the player's car stands on its hand brake whatever is held, and no car hunts it.
TEST(DerbyRound, AfterTheResultNothingDrivesAndNothingHunts) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost by exits");
    DerbyGame derby;
    derby.Release();
    DerbyModeIGM& m = derby.manager();
    for (auto& car : m.AICar) car->GetComponent<AIDriver>()->navigationMode = AIDriver::NavigationMode::ChaseTarget;
    if (won) {
      m.RemoveCar(derby.ai(0));
      m.RemoveCar(derby.ai(0));
      ASSERT_EQ(m.AICar.size(), 1u);
      m.RemoveCar(derby.ai(0));
    } else {
      for (int i = 0; i < 3; ++i) {
        m.playerHit();
        derby.game->Seconds(1);
      }
    }
    ASSERT_TRUE(m.GameFinished);
    derby.world().input().Set(engine::VehicleInput::kThrottle, true);
    const Vec3 at = derby.player().transform().position();
    derby.game->Seconds(4);
    EXPECT_LT((derby.player().transform().position() - at).Length(), 0.5f) << "the throttle drives nothing";
    // Every car, the last one wrecked too (out of AICar, not yet destroyed).
    auto hunters = [&] {
      int n = 0;
      for (auto* driver : derby.world().FindObjectsOfType<AIDriver>())
        n += driver->navigationMode == AIDriver::NavigationMode::ChaseTarget ? 1 : 0;
      return n;
    };
    EXPECT_EQ(hunters(), 0);
    derby.game->Seconds(3);
    EXPECT_EQ(hunters(), 0) << "no hand-over picks one later";
  }
}

// Over the edge sideways: both of the car's boxes reach the out-of-bounds trigger in one step.
TEST(DerbyRound, OneExitCostsOneChanceWhateverBoxesTouchTheTrigger) {
  DerbyGame derby;
  derby.Release();
  DerbyModeIGM& m = derby.manager();
  auto* bounds = derby.world().FindObjectOfType<ArenaBounds>();
  ASSERT_NE(bounds, nullptr);
  engine::GameObject& car = derby.player();
  // Facing along the edge, just over it, sliding out across it.
  car.transform().SetPositionAndRotation({bounds->halfWidth + 0.4f, 0.3f, 0}, engine::Quat::Euler({0, 0, 0}));
  car.GetComponent<engine::RigidBody>()->SetVelocity({9, 0, 0});
  for (int frame = 0; frame < 120 && m.TotalChancesleft == 2; ++frame) derby.game->Frames(1);
  derby.game->Seconds(1);
  EXPECT_EQ(m.TotalChancesleft, 1);
  EXPECT_EQ(derby.game->TextOf("ChancesLeftText"), "1");
  EXPECT_FALSE(m.GameFinished);

  // Two reports of the same exit in one step, as the trigger gives them for the car's two boxes.
  car.transform().SetPosition({bounds->halfWidth + 5, -3, 0});
  derby.playerScript().OnTriggerEnter(derby.Trigger("collider"));
  derby.playerScript().OnTriggerEnter(derby.Trigger("collider"));
  EXPECT_EQ(m.TotalChancesleft, 0);
  EXPECT_FALSE(m.GameFinished);
}

// After the third exit the car falls to the pit and stays there: the throttle cannot drive it off.
TEST(DerbyRound, TheThirdExitLeavesTheCarOnThePit) {
  DerbyGame derby;
  derby.Release();
  DerbyModeIGM& m = derby.manager();
  for (int i = 0; i < 2; ++i) {
    m.playerHit();
    derby.game->Seconds(1);
  }
  auto* bounds = derby.world().FindObjectOfType<ArenaBounds>();
  engine::GameObject& car = derby.player();
  car.transform().SetPosition({bounds->halfWidth + 4, -2, 0});
  m.playerHit();
  ASSERT_TRUE(m.GameFinished);
  derby.world().input().Set(engine::VehicleInput::kThrottle, true);
  derby.game->Seconds(20);
  const Vec3 p = car.transform().position();
  EXPECT_GT(p.y, -45) << "on the pit, not falling past it";
  EXPECT_LT(std::abs(p.x), bounds->halfWidth + 40);
  EXPECT_LT(std::abs(p.z), bounds->halfDepth + 40);
}

// At time up the frozen car may still be wrecked; the loss then replaces the time-up panel.
// The video buys time once a round.
TEST(DerbyRound, TimeUpHasOneVideoAndAWreckUnderItShowsOnlyTheLoss) {
  DerbyGame derby({{std::string(kCurrentLevel), 1}}, 1, /*withAds=*/true);
  derby.Release();
  DerbyModeIGM& m = derby.manager();
  m.timer = 0.5f;
  derby.game->Seconds(0.6);
  ASSERT_TRUE(derby.game->IsActive("timeFinishedPanel"));
  EXPECT_TRUE(derby.game->IsActive("WatchVideoBTN"));
  m.GiveExtraTime();
  derby.game->Frames(1);
  EXPECT_TRUE(m.extraTimeGiven());
  m.timer = 0.5f;
  derby.game->Seconds(0.6);
  ASSERT_TRUE(derby.game->IsActive("timeFinishedPanel"));
  EXPECT_FALSE(derby.game->IsActive("WatchVideoBTN")) << "the second time-up offers no video";
  m.WatchVideoForTime();  // a stale binding gets nothing either
  derby.game->Frames(2);
  EXPECT_TRUE(derby.game->IsActive("timeFinishedPanel"));

  // Under the panel the AI cars' touches do not count for the frozen player.
  aiDerbyScript& ai = derby.aiScript();
  ai.OnCollisionEnter(derby.FromPlayer(9));
  for (int i = 0; i < 400; ++i) ai.OnCollisionStay(derby.FromPlayer(9));
  EXPECT_EQ(ai.Health, 100);

  derby.playerScript().Health = 0;
  derby.playerScript().OnCollisionEnter(derby.ToPlayer(derby.ai(1), 9));
  derby.game->Seconds(2);
  EXPECT_TRUE(derby.game->IsActive("MissionFailPanel"));
  EXPECT_FALSE(derby.game->IsActive("timeFinishedPanel")) << "one result on screen";
  m.GiveExtraTime();
  derby.game->Frames(2);
  EXPECT_FALSE(derby.game->IsActive("timeFinishedPanel"));
  EXPECT_FALSE(m.useTimer) << "a reward that comes after the loss buys nothing";
}

// Every car that hunts the player wears its marker; the marker goes with the hunt.
TEST(DerbyRound, HuntersWearTheirMarker) {
  DerbyGame derby;
  derby.Release();
  DerbyModeIGM& m = derby.manager();
  for (auto& car : m.AICar) car->GetComponent<AIDriver>()->navigationMode = AIDriver::NavigationMode::FollowWaypoints;
  derby.ai(0).GetComponent<AIDriver>()->navigationMode = AIDriver::NavigationMode::ChaseTarget;
  derby.ai(2).GetComponent<AIDriver>()->navigationMode = AIDriver::NavigationMode::ChaseTarget;
  // In plain view ahead of the camera, past the player's car.
  const engine::Transform& camera = m.chaseCamera->transform();
  for (size_t k = 0; k < 3; ++k)
    derby.ai(k).transform().SetPosition(camera.position() + camera.forward() * (20.0f + 10.0f * static_cast<float>(k)));
  derby.game->Frames(1);
  auto marker = [&](size_t k) {
    for (engine::GameObject* child : derby.ai(k).children())
      if (child->name() == "HunterMarker") return child->activeSelf();
    ADD_FAILURE() << "no HunterMarker on " << derby.ai(k).name();
    return false;
  };
  EXPECT_TRUE(marker(0));
  EXPECT_FALSE(marker(1));
  EXPECT_TRUE(marker(2));
  // A hunter right by the camera: its diamond would fill the screen.
  const engine::Vec3 away = derby.ai(2).transform().position();
  derby.ai(2).transform().SetPosition(camera.position() + camera.forward() * 3 - engine::Vec3{0, 5.2f, 0});
  derby.game->Frames(1);
  EXPECT_FALSE(marker(2)) << "in the camera's face";
  derby.ai(2).transform().SetPosition(away);
  derby.game->Frames(1);
  EXPECT_TRUE(marker(2));
  derby.ai(0).GetComponent<AIDriver>()->navigationMode = AIDriver::NavigationMode::FollowWaypoints;
  derby.game->Frames(1);
  EXPECT_FALSE(marker(0));
  m.MissionFail();
  derby.game->Frames(1);
  EXPECT_FALSE(marker(2)) << "no hunt after the result";
}

// Where the pointer of a hunter off screen goes: the edge on its side; none while it is in view.
TEST(HunterPointers, PointAtTheHunterFromTheScreensEdge) {
  struct Case {
    const char* name;
    Vec3 target;
    std::optional<ScreenEdge> edge;
  };
  const Case cases[] = {
      {"ahead", {0, 0, 20}, std::nullopt},          {"ahead a little left", {-5, 0, 20}, std::nullopt},
      {"far left", {-30, 0, 5}, ScreenEdge::kLeft}, {"right", {30, 0, 5}, ScreenEdge::kRight},
      {"behind", {2, 0, -20}, ScreenEdge::kBottom}, {"high above", {0, 60, 10}, ScreenEdge::kTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = PlaceEdgePointer({0, 0, 0}, engine::Quat::Identity(), 60, c.target);
    ASSERT_EQ(p.has_value(), c.edge.has_value());
    if (!p) continue;
    EXPECT_EQ(p->edge, *c.edge);
    EXPECT_GE(p->at.x, 0);
    EXPECT_LE(p->at.x, engine::kReferenceWidth);
    EXPECT_GE(p->at.y, 0);
    EXPECT_LE(p->at.y, HunterPointers::kLowestCentre) << "clear of the driving buttons";
  }
  // Turned round, the camera sees what was behind it.
  EXPECT_FALSE(PlaceEdgePointer({0, 0, 0}, engine::Quat::Euler({0, 180, 0}), 60, {0, 0, -20}));
}

// In the scene: one pointer per hunter the camera does not see.
TEST(HunterPointers, OnePerHunterOffScreen) {
  DerbyGame derby;
  derby.Release();
  DerbyModeIGM& m = derby.manager();
  auto* pointers = derby.world().FindObjectOfType<HunterPointers>();
  ASSERT_NE(pointers, nullptr);
  for (auto& car : m.AICar) car->GetComponent<AIDriver>()->navigationMode = AIDriver::NavigationMode::ChaseTarget;
  engine::GameObject* camera = derby.world().Find("DerbyCamera");
  ASSERT_NE(camera, nullptr);
  // Every car put behind the camera.
  derby.game->Frames(1);
  const Vec3 eye = camera->transform().position();
  const Vec3 back = camera->transform().forward() * -15.0f;
  for (size_t k = 0; k < m.AICar.size(); ++k)
    derby.ai(k).transform().SetPosition(eye + back + Vec3{4.0f * static_cast<float>(k), -2, 0});
  derby.game->Frames(1);
  int shown = 0;
  for (auto& p : pointers->pointers()) shown += p && p->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, static_cast<int>(m.AICar.size()));
}

}  // namespace
}  // namespace airtime::test
