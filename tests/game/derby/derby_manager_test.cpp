#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/services/ads_sdk.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/car_controller.h"
#include "engine/vehicles/car_controller_settings.h"
#include "game/derby/derby_steering.h"
#include "game/scenes/game_setup.h"
#include "tests/game/derby/derby_fixture.h"

namespace airtime::test {
namespace {

using engine::AIDriver;

// A car counts as held when its controls are off and its body is frozen along Z. Both are needed,
// so a car with only one of them lifted is reported as not held.
bool Held(engine::GameObject& car) {
  return !car.GetComponent<engine::CarController>()->canControl &&
         engine::HasAll(car.GetComponent<engine::RigidBody>()->constraints(),
                        engine::RigidbodyConstraints::FreezePositionZ);
}

TEST(DerbyModeIGM, CarsWaitForStartAndTheTimerRunsFromTheCountdownsEnd) {
  DerbyGame derby;
  DerbyModeIGM& m = derby.manager();
  EXPECT_EQ(m.AICar.size(), 3u);
  EXPECT_EQ(derby.game->TextOf("CarsLeftText"), "3");
  EXPECT_EQ(derby.game->TextOf("ChancesLeftText"), "2");
  EXPECT_EQ(derby.ai(2).name(), "opponent Car 2");
  EXPECT_EQ(derby.player().name(), "Player");
  // Long enough for a whole countdown to have passed if one had begun unasked.
  derby.game->Seconds(20);
  EXPECT_TRUE(Held(derby.player())) << "the derby does not start by itself";
  for (auto& car : m.AICar) EXPECT_TRUE(Held(*car));
  // Read after the wait, as the reference for the clock checks below.
  const float full = m.timer;

  ASSERT_TRUE(derby.game->Click("StartButton"));
  EXPECT_FALSE(derby.game->IsActive("PauseBtn")) << "driving items hidden until the release";
  struct Moment {
    double at;
    const char* text;
  };
  double now = 0;
  for (const Moment& mo : {Moment{1.05, " 3 "}, Moment{2.05, " 2 "}, Moment{3.05, " 1 "}, Moment{4.05, " START "}}) {
    // Steps by the difference, since the times are counted from the click: from 1.05 to 2.05 is
    // one second. The extra 0.05 looks just after each change of text.
    derby.game->Seconds(mo.at - now);
    now = mo.at;
    EXPECT_EQ(derby.game->TextOf("StartRaceText"), mo.text) << mo.at;
  }
  EXPECT_FALSE(Held(derby.player())) << "released at START";
  EXPECT_TRUE(derby.game->IsActive("PauseBtn"));
  EXPECT_EQ(m.timer, full) << "the clock waits for the text to clear";
  // Now 5.05 s after the click: the text has cleared and the clock may run. One second later the
  // timer should be about one second down, with the tolerance taking up the frame steps.
  derby.game->Seconds(1.0);
  EXPECT_EQ(derby.game->TextOf("StartRaceText"), "  ");
  EXPECT_TRUE(m.startGame());
  derby.game->Seconds(1.0);
  EXPECT_NEAR(m.timer, full - 1.0f, 0.05f);
}

// The autopilot (profiles, demos) presses Start itself, once, and the play is
// under way when the countdown is over.
TEST(DerbyModeIGM, TheAutopilotPressesStart) {
  DerbyGame derby;
  EXPECT_FALSE(PlayUnderway(derby.world()));
  derby.world().input().autopilot = true;
  derby.game->Frames(1);
  EXPECT_FALSE(derby.game->IsActive("StartButton"));
  EXPECT_EQ(derby.game->TextOf("StartRaceText"), "") << "the countdown's first second";
  derby.game->Seconds(1.05);
  EXPECT_EQ(derby.game->TextOf("StartRaceText"), " 3 ");
  EXPECT_FALSE(PlayUnderway(derby.world()));
  derby.game->Seconds(4.1);
  EXPECT_FALSE(Held(derby.player()));
  EXPECT_TRUE(PlayUnderway(derby.world()));
}

TEST(DerbyModeIGM, TwoExitsPutTheCarBackAndTheThirdFails) {
  DerbyGame derby;
  derby.Release();
  DerbyModeIGM& m = derby.manager();
  const engine::Vec3 start = m.spawnPoint()->transform().position();
  for (int exit = 1; exit <= 2; ++exit) {
    derby.player().transform().SetPosition({50, -3, 50});
    derby.playerScript().OnTriggerEnter(derby.Trigger("collider"));
    EXPECT_LT((derby.player().transform().position() - start).Length(), 0.01f);
    EXPECT_EQ(derby.game->TextOf("ChancesLeftText"), std::to_string(2 - exit));
    EXPECT_FALSE(m.GameFinished);
    derby.game->Seconds(1);  // back on the floor before the next exit
  }
  derby.playerScript().OnTriggerEnter(derby.Trigger("collider"));
  EXPECT_TRUE(m.GameFinished);
  EXPECT_EQ(derby.game->TextOf("StartRaceText"), "Vehicle Destroyed");
  derby.game->Seconds(1.4);
  EXPECT_FALSE(derby.game->IsActive("MissionFailPanel"));
  derby.game->Seconds(0.2);
  EXPECT_TRUE(derby.game->IsActive("MissionFailPanel"));
}

TEST(DerbyModeIGM, WinPaysPointsByTimeLeftAndUnlocksTheNextArena) {
  struct Case {
    float timeLeft;
    int points;
  };
  // With 47.9 s left the win pays 100 plus the 47 whole seconds. With 15 s left it pays the plain
  // 100, so a short remainder earns no bonus.
  for (const Case& c : {Case{47.9f, 147}, Case{15.0f, 100}}) {
    DerbyGame derby({{std::string(kCurrentLevel), 3}, {std::string(kTotalPoints), 500}});
    derby.Release();
    DerbyModeIGM& m = derby.manager();
    // Stops the clock, so the time set on the next line is still the same when the points are
    // worked out.
    m.useTimer = false;
    m.timer = c.timeLeft;
    while (!m.AICar.empty()) m.RemoveCar(*m.AICar.front());
    // Removing the last car is what wins the game; no further call is needed.
    EXPECT_EQ(derby.game->TextOf("StartRaceText"), "Opponent Destroyed");
    EXPECT_TRUE(m.GameFinished);
    derby.game->Seconds(2.9);
    EXPECT_FALSE(derby.game->IsActive("MissionCompletePanel"));
    derby.game->Seconds(0.2);
    EXPECT_TRUE(derby.game->IsActive("MissionCompletePanel"));
    EXPECT_EQ(derby.game->TextOf("currentPoints"), std::to_string(c.points));
    EXPECT_EQ(derby.game->store().GetInt(kTotalPoints, 0), 500 + c.points);
    // Winning arena 3 opens arena 4. The store had no value for this key, so the win itself wrote
    // it.
    EXPECT_EQ(derby.game->store().GetInt(kUnlockedDerbyLevels, 0), 4);
    EXPECT_TRUE(derby.game->IsActive("NextLevel"));
  }
  // Starts with arena 10 already unlocked, so a win that still counted upwards would show as 11.
  DerbyGame last({{std::string(kCurrentLevel), 10}, {std::string(kUnlockedDerbyLevels), 10}});
  last.Release();
  while (!last.manager().AICar.empty()) last.manager().RemoveCar(*last.manager().AICar.front());
  last.game->Seconds(3.1);
  EXPECT_FALSE(last.game->IsActive("NextBTN")) << "no Next on the last arena";
  EXPECT_EQ(last.game->store().GetInt(kUnlockedDerbyLevels, 0), 10);
}

TEST(DerbyModeIGM, HandOverPicksOneCarEachTimeMaybeTheSameAndNoneWhenNoneIsLeft) {
  // Seeds differ in their picks; over a few, a car that just chased is picked again.
  bool samePickedAgain = false;
  for (uint64_t seed = 1; seed <= 8 && !samePickedAgain; ++seed) {
    DerbyGame derby({{std::string(kCurrentLevel), 1}}, seed);
    DerbyModeIGM& m = derby.manager();
    derby.game->Seconds(2.1);
    int chasing = -1;
    for (size_t k = 0; k < m.AICar.size(); ++k)
      if (derby.ai(k).GetComponent<AIDriver>()->navigationMode == AIDriver::NavigationMode::ChaseTarget)
        chasing = static_cast<int>(k);
    ASSERT_GE(chasing, 0) << "one car hunts 2 s after the scene starts";
    auto* driver = derby.ai(static_cast<size_t>(chasing)).GetComponent<AIDriver>();
    driver->navigationMode = AIDriver::NavigationMode::FollowWaypoints;
    m.StartChasing();
    derby.game->Seconds(2.1);
    samePickedAgain = driver->navigationMode == AIDriver::NavigationMode::ChaseTarget;
  }
  EXPECT_TRUE(samePickedAgain);

  DerbyGame empty;
  empty.manager().AICar.clear();
  {
    engine::LogCapture log;
    empty.manager().chasePlayer();
    EXPECT_TRUE(log.Lines().empty()) << "an empty list is no fault, yet it logged: " << log.Lines().front();
  }
  empty.game->Seconds(0.5);
  EXPECT_FALSE(empty.manager().GameFinished) << "picking nobody ends nothing";
}

TEST(DerbyModeIGM, TimeUpFreezesThePlayerAndTheVideoGivesSixtySeconds) {
  DerbyGame derby;
  derby.Release();
  DerbyModeIGM& m = derby.manager();
  // Shortens the wait: the remaining half second runs out within the 0.6 s below.
  m.timer = 0.5f;
  derby.game->Seconds(0.6);
  EXPECT_TRUE(derby.game->IsActive("timeFinishedPanel"));
  EXPECT_FALSE(m.GameFinished) << "time up is not a result";
  EXPECT_TRUE(derby.player().GetComponent<engine::RigidBody>()->isKinematic());
  m.GiveExtraTime();
  // The panel and the player's body are checked after one more frame, once the manager has had a
  // chance to act on the extra time.
  derby.game->Frames(1);
  EXPECT_FALSE(derby.game->IsActive("timeFinishedPanel"));
  EXPECT_FALSE(derby.player().GetComponent<engine::RigidBody>()->isKinematic());
  EXPECT_TRUE(m.useTimer);
  EXPECT_NEAR(m.timer, 60, 0.5f);
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(derby.game->store().GetInt(kRewardIsWacthed, -1), 0);

  // A stored 2 stands for no reward: the manager picks it up from the store on the next frame and
  // shows the panel.
  derby.game->store().SetInt(kRewardIsWacthed, 2);
  derby.game->Frames(1);
  EXPECT_TRUE(derby.game->IsActive("noRewardPanel"));
}

// What a player could see move: the clock, every car's pose and health.
struct FightState {
  float timer;
  std::vector<engine::Vec3> positions;
  std::vector<engine::Quat> rotations;
  std::vector<int32_t> health;
  bool operator==(const FightState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const FightState& s) {
  os << "timer " << s.timer;
  for (size_t i = 0; i < s.positions.size(); ++i)
    os << ", car " << i << " at (" << s.positions[i].x << ", " << s.positions[i].y << ", " << s.positions[i].z << ")";
  for (int32_t h : s.health) os << ", health " << h;
  return os;
}

FightState StateOf(const DerbyGame& derby) {
  FightState s{derby.manager().timer, {}, {}, {derby.playerScript().Health}};
  s.positions.push_back(derby.player().transform().position());
  s.rotations.push_back(derby.player().transform().rotation());
  for (auto& car : derby.manager().AICar) {
    s.positions.push_back(car->transform().position());
    s.rotations.push_back(car->transform().rotation());
    s.health.push_back(car->GetComponent<aiDerbyScript>()->Health);
  }
  return s;
}

// The game's own full-screen ads and the background hold the fight where it stands; the pause
// menu's resume under the ad does not lift it. Only the ad's close lets the round run on.
TEST(DerbyModeIGM, TheFightStandsStillUnderAFullScreenAdAndInTheBackground) {
  DerbyGame derby({{std::string(kCurrentLevel), 1}}, 1, /*withAds=*/true);
  engine::World& world = derby.world();
  auto* sdk = world.GetService<engine::AdsSdk>();
  derby.Release();
  world.input().Set(engine::VehicleInput::kThrottle, true);
  derby.game->Seconds(1.5);
  for (auto& car : derby.manager().AICar)
    car->GetComponent<AIDriver>()->navigationMode = AIDriver::NavigationMode::ChaseTarget;

  const FightState before = StateOf(derby);
  world.SetApplicationPaused(true);
  derby.game->Seconds(4);
  EXPECT_EQ(StateOf(derby), before) << "in the background";

  world.SetApplicationPaused(false);  // the return shows the app-open ad
  ASSERT_TRUE(sdk->adOnScreen() || sdk->shownAdFormat().has_value());
  derby.game->Seconds(1);
  ASSERT_TRUE(sdk->adOnScreen());
  EXPECT_EQ(sdk->shownAdFormat(), engine::AdFormat::kAppOpen);
  derby.manager().PauseButton(derby.manager().PausePanel.Get());
  derby.manager().ResumeButton(derby.manager().PausePanel.Get());
  EXPECT_TRUE(world.suspended()) << "resume lifts the time scale, not the ad's hold";
  derby.game->Seconds(2);
  EXPECT_EQ(StateOf(derby), before) << "under the app-open ad";

  sdk->CloseShownAd();
  derby.game->Seconds(0.5);
  EXPECT_FALSE(world.suspended());
  const FightState after = StateOf(derby);
  EXPECT_NEAR(after.timer, before.timer - 0.5f, 0.05f) << "the clock runs on from where it stood";
  EXPECT_NE(after.positions, before.positions);
}

// The video for extra time covers the frozen car: no AI car may hit it meanwhile.
TEST(DerbyModeIGM, TheExtraTimeVideoHoldsTheCarsThatHuntTheFrozenPlayer) {
  DerbyGame derby({{std::string(kCurrentLevel), 1}}, 1, /*withAds=*/true);
  auto* sdk = derby.world().GetService<engine::AdsSdk>();
  derby.Release();
  DerbyModeIGM& m = derby.manager();
  m.timer = 0.5f;
  derby.game->Seconds(0.6);
  ASSERT_TRUE(derby.game->Click("WatchVideoBTN"));
  derby.game->Frames(1);
  ASSERT_TRUE(sdk->adOnScreen());
  const FightState before = StateOf(derby);
  derby.game->Seconds(3);
  EXPECT_EQ(StateOf(derby), before);
}

TEST(DerbyModeIGM, StoredControlsChooseTheSteering) {
  struct Case {
    int32_t stored;
    bool wheel, tilt;
  };
  // 0 selects neither wheel nor tilt, 1 the wheel and 2 tilt. The unknown value 7 behaves like 0.
  for (const Case& c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{7, false, false}}) {
    DerbyGame derby({{std::string(kCurrentLevel), 1}, {std::string(kControls), c.stored}});
    // Held by reference, so the checks after Release see the changed settings. Tilt is already
    // right before the release, while the wheel is switched on with the driving items.
    auto& s = engine::CarControllerSettings::Of(derby.world());
    EXPECT_FALSE(s.useSteeringWheel) << "hidden with the driving items before the release";
    EXPECT_EQ(s.useTiltSteering, c.tilt) << c.stored;
    derby.Release();
    EXPECT_EQ(s.useSteeringWheel, c.wheel) << c.stored;
    EXPECT_EQ(derby.game->IsActive("SteeringWheel"), c.wheel) << c.stored;
  }
}

TEST(DerbyModeIGM, OutOfRangeLevelAndCarFallBackWithAnError) {
  // Created before the game, because the errors are logged while the scene loads.
  engine::LogCapture log;
  DerbyGame derby({{std::string(kCurrentLevel), 42}, {std::string(kSelectedVehicle), 9}});
  EXPECT_EQ(derby.manager().currentLevel, 1);
  EXPECT_EQ(derby.manager().AICar.size(), 3u);
  EXPECT_TRUE(log.Contains("\"CurrentLevel\" 42 has no arena; the scene has arenas 1 to 10; playing arena 1"));
  EXPECT_TRUE(log.Contains("\"SelectedVehicle\" 9 has no car template (0 to 4); spawning car 0"));
}

TEST(DerbyModeIGM, PickUpComesAfterTheDelayAndOnlyOneAtATime) {
  DerbyGame derby;
  derby.Release();
  DerbyModeIGM& m = derby.manager();
  // Nobody shoves the still car onto a pick-up or over the edge meanwhile.
  for (auto& car : m.AICar) car->GetComponent<engine::CarController>()->canControl = false;
  // The release was 1 s before the countdown text cleared.
  derby.game->Seconds(m.respawingtime() - 1.2);
  EXPECT_EQ(m.healthPickUp(), nullptr);
  derby.game->Seconds(0.3);
  ASSERT_NE(m.healthPickUp(), nullptr);
  EXPECT_EQ(derby.world().FindObjectsWithTag("life").size(), 1u);
  derby.game->Seconds(m.respawingtime() * 2);
  EXPECT_EQ(derby.world().FindObjectsWithTag("life").size(), 1u) << "none more until it is taken";
  derby.playerScript().OnTriggerEnter(*m.healthPickUp()->GetComponent<engine::Collider>());
  derby.game->Frames(1);
  EXPECT_EQ(derby.world().FindObjectsWithTag("life").size(), 0u);
  derby.game->Seconds(m.respawingtime() + 0.1);
  EXPECT_EQ(derby.world().FindObjectsWithTag("life").size(), 1u);
}

TEST(DerbySteering, TiltReadsTheStickThenTheKeysThenTheMouse) {
  struct Case {
    const char* what;
    // An empty value means the device gives no reading, which differs from 0. For the pointer, 0
    // is the left edge of the screen and steers fully left.
    std::optional<float> pad;
    bool right;
    std::optional<float> across;
    float tilt;
  };
  // Rows with two inputs make them disagree, so the result shows which one won: the pointer at 0
  // alone gives -1, but with the right key down the answer is 1. Pointer values near the middle
  // give 0, 0.725 gives half tilt, and 0.95 is held at 1.
  const Case cases[] = {
      {"nothing", {}, false, {}, 0},
      {"keys alone", {}, true, {}, 1},
      {"stick part way", -0.5f, false, {}, -0.5f},
      {"stick beats keys", -0.5f, true, {}, -0.5f},
      {"keys beat the mouse", {}, true, 0.0f, 1},
      {"mouse in the dead band", {}, false, 0.53f, 0},
      {"mouse half way out", {}, false, 0.725f, 0.5f},
      {"mouse at the left edge", {}, false, 0.0f, -1},
      {"mouse past the full-tilt mark", {}, false, 0.95f, 1},
  };
  for (const Case& c : cases) {
    engine::InputState in;
    in.padSteer = c.pad;
    in.Set(engine::VehicleInput::kRight, c.right);
    in.pointerAcross = c.across;
    EXPECT_NEAR(DerbySteering::TiltSteer(in), c.tilt, 1e-5f) << c.what;
  }
}

}  // namespace
}  // namespace airtime::test
