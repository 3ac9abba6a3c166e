// The race manager in the race scene on shipped level 1: the start lights and
// the hold behind them, the countdown, the finish order, points, unlocks,
// pause, sound and the menu's bad values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/ui/animator.h"
#include "engine/vehicles/car_controller_settings.h"
#include "game/race/finish_line.h"
#include "game/scenes/race_scene.h"
#include "tests/game/race/race_fixture.h"

namespace airtime::test {
namespace {

using engine::RigidbodyConstraints;

// Gives the sprites in list order, one entry per light, so a single vector comparison checks which
// light changed as well as how many. An empty reference becomes "?", which makes the comparison
// fail instead of dereferencing null.
std::vector<std::string> LightSprites(const RaceModeIGM& m) {
  std::vector<std::string> out;
  for (const auto& light : m.Lights) out.push_back(light ? light->sprite : "?");
  return out;
}

// Steps game time from the scene start to `t` seconds.
void Until(RaceGame& g, double& now, double t) {
  // Adding 0.5 before the cast rounds to the nearest frame, as a bare cast would drop one whenever
  // the product falls just short of a whole number. From 1/60 s to 0.95 s this gives 56 frames.
  const int frames = static_cast<int>((t - now) * 60.0 + 0.5);
  g.game->Frames(frames);
  // Advances by the frames really stepped, not straight to t, so a rounded step never adds up to
  // drift over a long table.
  now += frames / 60.0;
}

TEST(RaceStartLights, RedOneByOneThenAllGreenReleaseAt5_5sAndThePanelSlidesAway) {
  RaceGame g;
  RaceModeIGM& m = g.manager();
  ASSERT_EQ(m.Lights.size(), 4u);
  // Taken from the manager, so the table compares against the sprites the scene itself uses.
  const std::string R = m.RedLight, G = m.GreenLight, off;
  struct Step {
    double at;
    bool panel;
    std::vector<std::string> lights;
    bool held;
  };
  // The first frame ran at 1/60 s.
  const Step steps[] = {
      {0.95, false, {off, off, off, off}, true}, {1.05, true, {off, off, off, off}, true},
      {2.45, true, {off, off, off, off}, true},  {2.55, true, {R, off, off, off}, true},
      {3.55, true, {R, R, off, off}, true},      {4.55, true, {R, R, R, off}, true},
      {5.45, true, {R, R, R, off}, true},        {5.55, true, {G, G, G, G}, false},
      {7.65, true, {G, G, G, G}, false},         {7.75, false, {G, G, G, G}, false},
  };
  double now = 1.0 / 60.0;
  // The rows run in ascending time on one game, because Until only steps forward. They bracket
  // each change by 0.05 s: the panel comes between 0.95 and 1.05, the first red between 2.45 and
  // 2.55, the release between 5.45 and 5.55, and the panel goes between 7.65 and 7.75.
  for (const Step& s : steps) {
    Until(g, now, s.at);
    SCOPED_TRACE(testing::Message() << "at " << s.at << " s");
    EXPECT_EQ(g.Shown(m.LightsPanel), s.panel);
    EXPECT_EQ(LightSprites(m), s.lights);
    // The hold freezes the z position alone, and the player and every opponent must gain and lose
    // it in the same row.
    const auto held = s.held ? RigidbodyConstraints::FreezePositionZ : RigidbodyConstraints::None;
    EXPECT_EQ(g.body().constraints(), held);
    for (auto& car : m.AICar) EXPECT_EQ(car->GetComponent<engine::RigidBody>()->constraints(), held);
    EXPECT_EQ(g.Shown(m.controlButtons), !s.held) << "controls come with the release";
  }
  // The slide flag must be down again once the panel is hidden.
  EXPECT_FALSE(m.LightsPanel->GetComponent<engine::Animator>()->GetBool(RaceModeIGM::kSlideDown));
}

TEST(RaceStartLights, ThePauseButtonHoldsTheLightsTheHoldAndTheClock) {
  RaceGame g;
  RaceModeIGM& m = g.manager();
  const float levelTime = m.ActiveRecord()->LevelTimer;
  g.game->Seconds(2.0);
  EXPECT_TRUE(g.game->IsActive("PauseBtn")) << "the lights can be paused";
  EXPECT_FALSE(g.game->IsActive("ResetCar")) << "the riding buttons come with the release";
  ASSERT_TRUE(g.game->Click("PauseBtn"));
  EXPECT_EQ(g.world().timeScale(), 0.0f);
  g.game->Seconds(10.0);
  EXPECT_EQ(LightSprites(m)[0], "") << "no light while paused";
  EXPECT_EQ(g.body().constraints(), RigidbodyConstraints::FreezePositionZ);
  EXPECT_TRUE(g.Shown(m.PausePanel));
  ASSERT_TRUE(g.game->Click("ResumeButton"));
  EXPECT_TRUE(g.game->IsActive("PauseBtn"));
  EXPECT_FALSE(g.Shown(m.controlButtons)) << "still behind the lights";
  g.game->Seconds(0.6);
  EXPECT_EQ(LightSprites(m)[0], m.RedLight) << "2.5 s of game time, whatever the pause";
  EXPECT_EQ(m.timer, levelTime);
  g.game->Seconds(3.0);
  EXPECT_EQ(g.body().constraints(), RigidbodyConstraints::None);
  EXPECT_TRUE(g.Shown(m.controlButtons));
  EXPECT_LT(m.timer, levelTime);
}

TEST(RaceStartLights, SkipEndsOnlyTheIntroCameraTheClockStartsAtTheRelease) {
  RaceGame g;
  RaceModeIGM& m = g.manager();
  const float levelTime = m.ActiveRecord()->LevelTimer;
  const std::string shown = m.TimeShow->text;
  g.game->Seconds(1.5);
  ASSERT_TRUE(g.game->Click("SkipButton"));
  EXPECT_FALSE(g.game->IsActive("SkipButton"));
  EXPECT_TRUE(m.cameraRig->isActiveAndEnabled()) << "the camera is the rider's";
  double now = 1.5;
  for (; !m.released(); now += 1.0 / 60) {
    g.game->Frames(1);
    ASSERT_LT(now, 6.0);
    if (m.released()) break;
    ASSERT_EQ(m.timer, levelTime) << "at " << now << " s";
    ASSERT_EQ(m.TimeShow->text, shown);
    ASSERT_FALSE(g.Shown(m.controlButtons));
    ASSERT_FALSE(g.game->IsActive("ResetCar"));
  }
  EXPECT_NEAR(now, 5.5, 0.05);
  g.game->Seconds(1.0);
  EXPECT_NEAR(m.timer, levelTime - 1.0f, 0.05f);
  EXPECT_TRUE(g.Shown(m.controlButtons));
}

TEST(RaceStartLights, ThrottleBehindTheLightsMovesNoBikeAlongTheRoad) {
  RaceGame g;
  // The throttle stays pressed for the whole test, before and after the release, so only the hold
  // can explain a bike that stands still.
  g.world().input().Set(engine::VehicleInput::kThrottle, true);
  const float z = g.bike().transform().position().z;
  std::vector<float> rivals;
  for (auto& car : g.manager().AICar) rivals.push_back(car->transform().position().z);
  // Ends half a second before the release, while z is still frozen.
  g.game->Seconds(5.0);
  EXPECT_NEAR(g.bike().transform().position().z, z, 0.01f);
  for (size_t k = 0; k < rivals.size(); ++k)
    EXPECT_NEAR(g.manager().AICar[k]->transform().position().z, rivals[k], 0.01f) << "opponent " << k;
  // Reaches 7 s, which leaves the bike about 1.5 s of riding to cover the 3 m.
  g.game->Seconds(2.0);
  EXPECT_GT(g.bike().transform().position().z, z + 3) << "released";
}

TEST(RaceCountdown, ShowsMinutesAndSecondsRedBelowFifteenGreenAbove) {
  RaceGame g;
  RaceModeIGM& m = g.manager();
  m.useTimer = true;  // as a scene that starts it at once would
  struct Case {
    float timer;
    const char* text;
    engine::Color color;
  } const cases[] = {
      {75.5f, "01:15", engine::Color::Green()}, {16.2f, "00:16", engine::Color::Green()},
      {15.4f, "00:15", engine::Color::Green()}, {14.9f, "00:14", engine::Color::Red()},
      {3.2f, "00:03", engine::Color::Red()},    {29.5f, "00:29", engine::Color::Green()},
  };
  // The cases share one game, and the last one goes from red back to green, so a colour that is
  // set once and never restored fails. 29.5 must read 00:29, which shows that the seconds are cut
  // off and not rounded.
  for (const Case& c : cases) {
    // The frame stepped next takes 1/60 s off the timer, so that much is added first and the text
    // is drawn from the case's own value.
    m.timer = c.timer + 1.0f / 60.0f;
    g.game->Frames(1);
    EXPECT_EQ(m.TimeShow->text, c.text) << c.timer;
    EXPECT_EQ(m.TimeShow->color, c.color) << c.timer;
  }
  EXPECT_FALSE(g.Shown(m.timeFinishedPanel)) << "the countdown runs during the lights too";
}

TEST(RaceCountdown, TimeUpFreezesThePlayerWhileTheOpponentsRideOn) {
  RaceGame g;
  RaceModeIGM& m = g.manager();
  // Well past the release at 5.5 s, so the clock runs and the controls are shown before time runs
  // out.
  g.game->Seconds(8.0);
  ASSERT_TRUE(m.useTimer) << "the intro hands over at the release";
  // Less than one frame of 1/60 s, so the next frame uses up the timer.
  m.timer = 0.01f;
  g.game->Frames(1);
  EXPECT_TRUE(g.Shown(m.timeFinishedPanel));
  EXPECT_FALSE(m.useTimer);
  // Running out of time is not a win, and GameFinished is set only by winning in these tests.
  EXPECT_FALSE(m.GameFinished);
  EXPECT_TRUE(g.body().isKinematic());
  EXPECT_FALSE(g.Shown(m.controlButtons));
  const engine::Vec3 frozen = g.bike().transform().position();
  const engine::Vec3 rival = g.opponent(0).transform().position();
  g.game->Seconds(2.0);
  ExpectNearVec(g.bike().transform().position(), frozen);
  // Shows that the race itself goes on: time up stops neither the world nor the opponents.
  EXPECT_GT(engine::Distance(g.opponent(0).transform().position(), rival), 10.0f);
  // An opponent crossing after time up changes nothing.
  g.world().SendTriggerEnter(g.world().FindObjectOfType<FinishLine>()->gameObject(),
                             *g.opponent(0).GetComponent<engine::BoxCollider>());
  EXPECT_FALSE(g.Shown(m.MissionFailPanel));
  EXPECT_FALSE(g.Shown(m.MissionCompletePanel));
}

// One row of the finish table. The name becomes the test's suffix, and opponentsFirst must not
// exceed the two opponents on level 1, because it is used to index them.
struct Crossing {
  const char* name;
  int opponentsFirst;
  bool won;
};

class RaceFinishOrder : public ::testing::TestWithParam<Crossing> {};

TEST_P(RaceFinishOrder, TheLineStartsAtZeroSoOnlyAPlayerCrossingFirstWins) {
  const Crossing c = GetParam();
  RaceGame g;
  RaceModeIGM& m = g.manager();
  g.game->Seconds(8.0);
  FinishLine& line = *g.world().FindObjectOfType<FinishLine>();
  ASSERT_EQ(line.position, 0);
  for (int k = 0; k < c.opponentsFirst; ++k)
    g.world().SendTriggerEnter(line.gameObject(),
                               *g.opponent(static_cast<size_t>(k)).GetComponent<engine::BoxCollider>());
  EXPECT_EQ(line.position, c.opponentsFirst);
  EXPECT_FALSE(g.Shown(m.MissionFailPanel)) << "an opponent alone settles nothing";
  g.world().SendTriggerEnter(line.gameObject(), *g.bike().GetComponent<engine::BoxCollider>());
  EXPECT_FALSE(g.controller().activeControl);
  EXPECT_FALSE(g.Shown(m.controlButtons));
  EXPECT_EQ(g.Shown(m.MissionCompletePanel), c.won);
  EXPECT_EQ(g.Shown(m.MissionFailPanel), !c.won);
  EXPECT_EQ(m.GameFinished, c.won);
  if (!c.won) {
    EXPECT_EQ(m.LevelFailInfo->text, "Opponent Wins...");
    const float before = m.timer;
    g.game->Seconds(1.0);
    EXPECT_EQ(m.timer, before) << "a lost race stops its clock";
    EXPECT_EQ(g.Key(kUnlockedRaceLevels), -1);
  } else {
    EXPECT_EQ(g.Key(kUnlockedRaceLevels), 2);
  }
}

TEST(RaceLoss, ShowsOnlyTheLostPanelAMinuteLater) {
  RaceGame g;
  RaceModeIGM& m = g.manager();
  g.game->Seconds(6.0);
  m.timer = 30;
  FinishLine& line = *g.world().FindObjectOfType<FinishLine>();
  g.world().SendTriggerEnter(line.gameObject(), *g.opponent(0).GetComponent<engine::BoxCollider>());
  g.world().SendTriggerEnter(line.gameObject(), *g.bike().GetComponent<engine::BoxCollider>());
  ASSERT_TRUE(g.Shown(m.MissionFailPanel));
  g.game->Seconds(60.0);
  EXPECT_TRUE(g.Shown(m.MissionFailPanel));
  EXPECT_FALSE(g.Shown(m.timeFinishedPanel)) << "no time-up over the lost panel";
  EXPECT_FALSE(g.Shown(m.MissionCompletePanel));
  EXPECT_EQ(m.timer, 30.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, RaceFinishOrder,
                         ::testing::Values(Crossing{"first", 0, true}, Crossing{"second", 1, false},
                                           Crossing{"last", 2, false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(RacePoints, HundredPlusTheWholeSecondsLeftAboveFifteen) {
  struct Case {
    float left;
    int points;
  } const cases[] = {{47.9f, 147}, {15.5f, 115}, {15.0f, 100}, {3.0f, 100}};
  // The bonus counts only above 15 s, and then in whole seconds: 47.9 gives 100 + 47 = 147, while
  // exactly 15.0 gives the bare 100.
  for (const Case& c : cases) {
    // Each case needs its own game, because the points are added to the stored total. With 500
    // stored, the first case ends at 647.
    RaceGame g(1, {{std::string(kTotalPoints), 500}});
    RaceModeIGM& m = g.manager();
    m.timer = c.left;
    m.ShowLevelComplete();
    EXPECT_EQ(m.points, c.points) << c.left;
    EXPECT_EQ(g.Key(kTotalPoints), 500 + c.points);
    EXPECT_EQ(m.currentPoints->text, std::to_string(c.points));
    EXPECT_EQ(m.TotalPoints->text, std::to_string(500 + c.points));
    EXPECT_FALSE(m.useTimer);
  }
}

TEST(RaceUnlock, OpensTheNextLevelOnceNeverLowersAndTheLastLevelHasNoNext) {
  struct Case {
    int level;
    int unlocked;
    int after;
    bool next;
  } const cases[] = {{1, 1, 2, true}, {2, 5, 5, true}, {kRaceLevelCount, kRaceLevelCount, kRaceLevelCount, false}};
  // Winning level 1 raises the unlock from 1 to 2. Winning level 2 with 5 already unlocked must
  // leave 5, and the last level must not store a number past kRaceLevelCount.
  for (const Case& c : cases) {
    RaceGame g(c.level, {{std::string(kUnlockedRaceLevels), c.unlocked}});
    g.manager().ShowLevelComplete();
    EXPECT_EQ(g.Key(kUnlockedRaceLevels), c.after) << "level " << c.level;
    EXPECT_EQ(g.Shown(g.manager().NextBTN), c.next) << "level " << c.level;
  }
}

TEST(RaceButtons, NextStoresInRaceGameAndPlaysTheNextLevel) {
  RaceGame g(3);
  g.manager().ShowLevelComplete();
  g.manager().NextLevel();
  EXPECT_EQ(g.Key(kInRaceGame), 1);
  EXPECT_EQ(g.Key(kCurrentLevel), 3) << "NextLevel alone keeps the level";
  // The level number moves on with the button click, from 3 to 4, not with the call to NextLevel
  // above.
  ASSERT_TRUE(g.game->Click("NextLevel"));
  g.game->Frames(2);
  EXPECT_EQ(g.Key(kCurrentLevel), 4);
  // The manager is asked for again and not kept in a reference, so the check reads the one in
  // place after the change of level.
  EXPECT_EQ(g.manager().currentLevel, 4);
  EXPECT_TRUE(g.game->IsActive(RaceLevelRootName(4)));
}

TEST(RaceButtons, PauseSilencesAndHidesTheRideResumeBringsThemBack) {
  RaceGame g;
  RaceModeIGM& m = g.manager();
  g.game->Seconds(6.0);
  auto& steering = engine::CarControllerSettings::Of(g.world());
  // Switched on by hand so that the pause has something to switch off.
  steering.useSteeringWheel = true;
  ASSERT_TRUE(g.game->Click("PauseBtn"));
  EXPECT_EQ(g.world().timeScale(), 0.0f);
  EXPECT_EQ(g.world().GetService<engine::AudioListenerState>()->volume, 0.0f);
  EXPECT_FALSE(g.Shown(m.controlButtons));
  EXPECT_FALSE(steering.useSteeringWheel);
  ASSERT_TRUE(g.game->Click("ResumeButton"));
  EXPECT_EQ(g.world().timeScale(), 1.0f);
  EXPECT_EQ(g.world().GetService<engine::AudioListenerState>()->volume, 1.0f);
  EXPECT_TRUE(g.Shown(m.controlButtons));
  EXPECT_FALSE(g.Shown(m.PausePanel));
  EXPECT_FALSE(steering.useSteeringWheel) << "the race scene never shows the wheel";
}

TEST(RaceSound, StoredSettingSetsTheVolumesAndAnyOtherValueLeavesTheScene) {
  struct Case {
    int sound;
    float music, click;
  } const cases[] = {{1, 0.5f, 1.0f}, {0, 0.0f, 0.0f}, {2, 1.0f, 1.0f}};
  // 1 and 0 each set the volumes, while 2 stands for any other stored value and must leave them
  // all at the scene's 1.0.
  for (const Case& c : cases) {
    RaceGame g(1, {{std::string(kSoundControl), c.sound}});
    EXPECT_EQ(g.manager().BackGroundMusic->volume, c.music) << c.sound;
    EXPECT_EQ(g.manager().ButtonClickSound->volume, c.click) << c.sound;
    EXPECT_EQ(g.manager().ButtonBackSound->volume, c.click) << c.sound;
  }
}

TEST(RaceScene, AStoredLevelOrBikeOutsideTheListsPlaysLevelOneOnBikeZero) {
  RaceGame g(42, {{std::string(kSelectedVehicle), 9}});
  EXPECT_EQ(g.manager().currentLevel, 1);
  EXPECT_TRUE(g.game->IsActive(RaceLevelRootName(1)));
  // rfind with position 0 is a prefix test, so the bike's name may carry a suffix.
  EXPECT_EQ(g.bike().name().rfind("RaceBike0", 0), 0u);
  EXPECT_TRUE(g.log.Contains("\"CurrentLevel\" 42 has no race level"));
  EXPECT_TRUE(g.log.Contains("\"SelectedVehicle\" 9 has no bike template"));
}

TEST(RaceScene, EveryLevelSpawnsItsOpponentsOnTheirGridPlacesWithTheirRoutes) {
  for (int level = 1; level <= kRaceLevelCount; ++level) {
    RaceGame g(level);
    RaceModeIGM& m = g.manager();
    const LevelDataRaceModeScript& record = *m.ActiveRecord();
    SCOPED_TRACE(testing::Message() << "level " << level);
    ASSERT_GE(record.totalAICars, 2);
    ASSERT_LE(record.totalAICars, 5);
    // Must hold before the loop, which uses the same index for the opponents, the spawn points and
    // the routes.
    ASSERT_EQ(m.AICar.size(), static_cast<size_t>(record.totalAICars));
    for (size_t k = 0; k < m.AICar.size(); ++k) {
      // Place 0 on the grid is the player's, so opponent k stands on spawnPoint[k + 1]. The routes
      // have no entry for the player and are indexed by k directly.
      ExpectNearVec(m.AICar[k]->transform().position(), record.spawnPoint[k + 1]->transform().position(), 0.05f);
      EXPECT_EQ(m.AICar[k]->GetComponent<engine::AIDriver>()->waypointsContainer.Get(), record.waypoints[k].Get());
      EXPECT_EQ(m.AICar[k]->tag(), "opponent");
      EXPECT_EQ(m.AICar[k]->layer(), RaceModeIGM::kOpponentLayer);
    }
    EXPECT_EQ(g.bike().layer(), RaceModeIGM::kPlayerLayer);
    EXPECT_EQ(g.world().FindObjectOfType<FinishLine>()->position, 0) << "winnable";
  }
}

}  // namespace
}  // namespace airtime::test
