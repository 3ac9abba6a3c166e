#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/ui/material.h"
#include "game/scenes/stunt_scenes.h"
#include "tests/game/stunt/stunt_fixture.h"

namespace airtime::test {
namespace {

// Bike 4 never meets an upgrade rule, so these levels start with their timer as set.
Keys CareerLevel(int level) { return {{"CurrentLevel", level}, {"SelectedVehicle", 4}}; }

// The clock label reads what FormatCountdown gives, also for a clock run
// below zero or past an hour, and whatever the label said before.
TEST(StuntTimer, TheLabelReadsTheFormattedCountdown) {
  struct Case {
    int minutes, seconds;
    const char* text;
  };
  const Case cases[] = {{1, 15, "01:15"},    {0, 0, "00:00"},   {0, -5, "00:-5"},  {-1, -12, "-1:-12"},
                        {123, 59, "123:59"}, {9, 5, "09:05"},   {99, 59, "99:59"}, {100, 0, "100:00"},
                        {10, 10, "10:10"},   {0, 100, "00:100"}};
  engine::World world;
  auto& label = world.CreateObject("Time").AddComponent<engine::Text>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatCountdown(c.minutes, c.seconds), c.text);
    label.text = "Time Up";
    ShowCountdown(label, c.minutes, c.seconds);
    EXPECT_EQ(label.text, c.text);
    ShowCountdown(label, c.minutes, c.seconds);
    EXPECT_EQ(label.text, c.text);
  }
}

// Level 3 is the last career level without a clock, and level 4, in the next test, is the first
// with one.
TEST(StuntTimer, LevelsUpToThreeShowUnlimitedAndNeverCountDown) {
  StuntGame g("2", CareerLevel(3));
  g.Begin();
  const float start = g.manager().timer;
  g.game->Seconds(2);
  EXPECT_EQ(g.game->TextOf("TimeShow"), "unlimited");
  EXPECT_FALSE(g.manager().useTimer);
  EXPECT_FLOAT_EQ(g.manager().timer, start);
}

TEST(StuntTimer, CareerLevelFourCountsDownFromItsRecord) {
  StuntGame g("2", CareerLevel(4));
  // The limit is put into the record before the manager reads it. The first frame already takes a
  // slice off 120, and the label drops the fraction, hence 01:59; 61 s later a little under 59 s
  // remain, shown as 00:58.
  g.Begin([](IngameManager& m) { m.LevlesScript[4]->LevelTimer = 120; });
  EXPECT_TRUE(g.manager().useTimer);
  EXPECT_EQ(g.game->TextOf("TimeShow"), "01:59");
  g.game->Seconds(61);
  EXPECT_EQ(g.game->TextOf("TimeShow"), "00:58");
}

struct TimerlessScene {
  const char* scene;
  Keys keys;
};

class TimerlessScenes : public ::testing::TestWithParam<TimerlessScene> {};

// Both the timer value and the label are checked, since a clock could run on unseen behind the
// word unlimited.
TEST_P(TimerlessScenes, NeverCountDown) {
  StuntGame g(GetParam().scene, GetParam().keys);
  g.Begin();
  const float start = g.manager().timer;
  g.game->Seconds(3);
  EXPECT_FALSE(g.manager().useTimer);
  EXPECT_FLOAT_EQ(g.manager().timer, start);
  EXPECT_EQ(g.game->TextOf("TimeShow"), "unlimited");
}

// Racing level 7 is past the career limit of three, so here it is the scene and not the level
// number that switches the clock off.
INSTANTIATE_TEST_SUITE_P(Scenes, TimerlessScenes,
                         ::testing::Values(TimerlessScene{"FreeMode", {}},
                                           TimerlessScene{"4", {{"CurrentLevelRacingNew", 7}}}));

TEST(StuntTimer, RedBelowFifteenSecondsAndGreenAgainAfterExtraTime) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  IngameManager& m = g.manager();
  engine::Text& label = *m.TimeShow;
  // One frame's time is added because the next frame takes it off again, leaving 14.9: just under
  // the limit of 15 and shown as 00:14.
  m.timer = 14.9f + g.world().time().fixedDeltaTime;
  g.game->Frames(1);
  EXPECT_EQ(label.text, "00:14");
  EXPECT_EQ(label.color, engine::Color::Red());
  // The timer reads 40 straight away; the label and its colour follow on the next frame, when a
  // slice is gone and 00:39 shows.
  m.GiveExtraTime();
  EXPECT_FLOAT_EQ(m.timer, 40);
  g.game->Frames(1);
  EXPECT_EQ(label.text, "00:39");
  EXPECT_EQ(label.color, engine::Color::Green());
}

// A label of 00:00 is not yet the end: half a second is left, and the offer waits until the timer
// itself has run out.
TEST(StuntTimer, LastPartialSecondShowsZeroThenTimeFinishedRunsOnce) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  IngameManager& m = g.manager();
  m.timer = 0.5f;
  g.game->Frames(1);
  EXPECT_EQ(g.game->TextOf("TimeShow"), "00:00");
  EXPECT_FALSE(m.showOnceAd);
  g.game->Seconds(1);
  EXPECT_TRUE(m.showOnceAd);
  EXPECT_TRUE(g.game->IsActive("timeFinishedPanel"));
  EXPECT_FALSE(g.game->IsActive("MissionFailPanel")) << "the first time-out only makes the offer";
  EXPECT_FALSE(m.useTimer);
  // The ride is only suspended at this point, since extra time can still resume it.
  EXPECT_FALSE(m.GameFinished);
  EXPECT_TRUE(g.body().isKinematic()) << "the bike hangs still behind the offer";
  EXPECT_TRUE(g.game->IsActive("PauseBtn"));
  EXPECT_FALSE(g.game->IsActive("ResetCar"));
}

// The offer is made once per ride. Taking it undoes the suspension, and the next time-out goes
// straight to the fail panel and stops time.
TEST(StuntTimer, ExtraTimeResumesTheRunAndASecondTimeOutFails) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  IngameManager& m = g.manager();
  // Less than one frame's worth, so the very next frame runs the clock out.
  m.timer = 0.01f;
  g.game->Frames(1);
  ASSERT_TRUE(g.game->IsActive("timeFinishedPanel"));
  m.GiveExtraTime();
  g.game->Frames(1);
  EXPECT_FALSE(g.game->IsActive("timeFinishedPanel")) << "the panel closes once the time is given back";
  EXPECT_FALSE(g.body().isKinematic());
  EXPECT_TRUE(g.game->IsActive("ResetCar"));
  m.timer = 0.01f;
  g.game->Frames(1);
  EXPECT_TRUE(m.GameFinished);
  EXPECT_TRUE(g.game->IsActive("MissionFailPanel"));
  EXPECT_FALSE(g.game->IsActive("timeFinishedPanel")) << "no second offer";
  EXPECT_EQ(g.world().timeScale(), 0);
}

// What a device with the given memory must show after returning from the background while the
// pause panel is open.
struct PauseCase {
  int memoryMb;
  float scaleAfterReturn;
  bool pauseKeyWritten;
};

class PauseAndBackground : public ::testing::TestWithParam<PauseCase> {};

// Sending the game to the background on top of a pause must not break the resume button: whatever
// the time scale was on return, a click ends with time, sound and buttons restored.
TEST_P(PauseAndBackground, ReturningFromTheBackgroundWhilePaused) {
  StuntGame g("2", CareerLevel(5), GetParam().memoryMb);
  g.Begin();
  ASSERT_TRUE(g.game->Click("PauseBtn"));
  EXPECT_TRUE(g.game->IsActive("PausePanel"));
  EXPECT_EQ(g.world().timeScale(), 0);
  EXPECT_EQ(g.world().GetService<engine::AudioListenerState>()->volume, 0);
  g.world().SetApplicationPaused(true);
  g.game->Frames(1);
  g.world().SetApplicationPaused(false);
  // The return gets two frames, so that its effects have settled before the time scale and the key
  // are read.
  g.game->Frames(2);
  EXPECT_EQ(g.world().timeScale(), GetParam().scaleAfterReturn);
  EXPECT_EQ(g.store().HasKey(kPauseAdCallDB), GetParam().pauseKeyWritten);
  ASSERT_TRUE(g.game->Click("ResumeButton"));
  g.game->Frames(1);
  EXPECT_EQ(g.world().timeScale(), 1);
  EXPECT_FALSE(g.game->IsActive("PausePanel"));
  EXPECT_TRUE(g.game->IsActive("PauseBtn"));
  EXPECT_EQ(g.world().GetService<engine::AudioListenerState>()->volume, 1);
}

// The 4096 MB device stays frozen and writes the pause key; the 1024 MB one returns with time
// running and no key.
INSTANTIATE_TEST_SUITE_P(Devices, PauseAndBackground,
                         ::testing::Values(PauseCase{4096, 0.0f, true}, PauseCase{1024, 1.0f, false}));

// Presses one to three only count up. The fourth writes the key and sets the count back to 0, so a
// new round of four begins.
TEST(StuntManager, FourResetPressesWriteTheAdKeyOnceAndCountBackToZero) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  for (int press = 1; press <= 3; ++press) {
    ASSERT_TRUE(g.game->Click("ResetCar"));
    EXPECT_EQ(g.manager().RespawnCount, press);
    EXPECT_FALSE(g.store().HasKey(kLvlCompleteAdCallDB));
  }
  ASSERT_TRUE(g.game->Click("ResetCar"));
  EXPECT_EQ(g.manager().RespawnCount, 0);
  EXPECT_EQ(g.Key(kLvlCompleteAdCallDB), 1);
}

struct SoundCase {
  // Empty means that the key is not stored at all, which must sound the same as a stored 0.
  std::optional<int> soundControl;
  float music, click, back;
};

class SoundCheck : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundCheck, SetsTheVolumes) {
  Keys keys = CareerLevel(5);
  if (GetParam().soundControl) keys.emplace_back("SoundControl", *GetParam().soundControl);
  StuntGame g("2", keys);
  g.Begin();
  EXPECT_FLOAT_EQ(g.manager().BackGroundMusic->volume, GetParam().music);
  EXPECT_FLOAT_EQ(g.manager().ButtonClickSound->volume, GetParam().click);
  EXPECT_FLOAT_EQ(g.manager().ButtonBackSound->volume, GetParam().back);
}

// 1 plays the music at half volume with full button sounds, and 7 puts all three at full; silence
// covers both 0 and a missing key.
INSTANTIATE_TEST_SUITE_P(Values, SoundCheck,
                         ::testing::Values(SoundCase{std::nullopt, 0, 0, 0}, SoundCase{0, 0, 0, 0},
                                           SoundCase{1, 0.5f, 1, 1}, SoundCase{7, 1, 1, 1}));

struct StartCase {
  const char* scene;
  Keys keys;
  const char* event;
  int level;
};

class SceneStart : public ::testing::TestWithParam<StartCase> {};

// After the start, manager, camera rig and rider must all refer to the one spawned bike, and
// exactly one start event may have been sent.
TEST_P(SceneStart, ActivatesTheLevelSpawnsTheBikeAndSendsItsEvent) {
  StuntGame g(GetParam().scene, GetParam().keys);
  g.Begin();
  IngameManager& m = g.manager();
  EXPECT_EQ(m.currentLevel, GetParam().level);
  ASSERT_NE(m.ActiveRecord(), nullptr);
  EXPECT_TRUE(m.ActiveRecord()->gameObject().activeInHierarchy());
  ASSERT_TRUE(m.Player);
  // The tolerance allows for the little the bike moves in the first frames after spawning.
  ExpectNear(m.Player->transform().position(), m.ActiveRecord()->spawnPoint->transform().position(), 0.05f);
  EXPECT_EQ(m.BikeCam->target, m.Player);
  EXPECT_EQ(m.BikeDrive.Get(), g.bike().GetComponent<engine::BikeController>());
  EXPECT_EQ(m.Character, g.rider().Character);
  EXPECT_TRUE(m.BikeCam->enabled());
  EXPECT_FALSE(m.ActiveRecord()->CameraPosition->activeSelf()) << "the camera anchor goes once the rig takes over";
  EXPECT_FALSE(g.game->IsActive("SkipButton"));
  EXPECT_FALSE(g.game->IsActive("MissionFailPanel"));
  EXPECT_EQ(g.Events(), std::vector<std::string>{GetParam().event});
}

// FreeMode plays record 0, while the racing scene without a stored level starts at 1.
INSTANTIATE_TEST_SUITE_P(Scenes, SceneStart,
                         ::testing::Values(StartCase{"2", CareerLevel(5), "start_career5", 5},
                                           StartCase{"FreeMode", {}, "start_stuntMode", 0},
                                           StartCase{"4", {{"CurrentLevelRacingNew", 3}}, "start_racing3", 3},
                                           StartCase{"4", {}, "start_racing1", 1}));

struct BadLevelCase {
  const char* scene;
  Keys keys;
};

class OutOfRangeLevel : public ::testing::TestWithParam<BadLevelCase> {};

// A bad stored level must not stop the ride: it is logged, and level 1 is played with a bike in
// place.
TEST_P(OutOfRangeLevel, IsLoggedAndLevelOneIsPlayed) {
  StuntGame g(GetParam().scene, GetParam().keys);
  g.Begin();
  EXPECT_EQ(g.manager().currentLevel, 1);
  EXPECT_TRUE(g.manager().ActiveRecord()->gameObject().activeInHierarchy());
  EXPECT_TRUE(g.log.Contains("playing level 1"));
  EXPECT_TRUE(g.manager().Player);
}

// 17 and 9 lie above their scenes' ranges and -3 and 0 below them; 0 is a level only in FreeMode.
// A missing career key is treated the same way.
INSTANTIATE_TEST_SUITE_P(Levels, OutOfRangeLevel,
                         ::testing::Values(BadLevelCase{"2", {{"CurrentLevel", 17}}},
                                           BadLevelCase{"2", {{"CurrentLevel", -3}}}, BadLevelCase{"2", {}},
                                           BadLevelCase{"4", {{"CurrentLevelRacingNew", 9}}},
                                           BadLevelCase{"4", {{"CurrentLevelRacingNew", 0}}}));

TEST(StuntManager, AVehicleNumberOutsideTheTemplatesSpawnsBikeZero) {
  StuntGame g("2", {{"CurrentLevel", 2}, {"SelectedVehicle", 9}});
  g.Begin();
  EXPECT_EQ(g.bike().name(), "bike0");
  EXPECT_TRUE(g.log.Contains("\"SelectedVehicle\" 9 has no bike template"));
}

// The test accepts whichever skybox of the list was chosen and checks that the render settings
// show that same one.
TEST(StuntManager, PicksASkyboxAndTurnsIt) {
  StuntGame g("2", CareerLevel(2));
  g.Begin();
  IngameManager& m = g.manager();
  auto* render = g.world().GetService<engine::RenderSettings>();
  ASSERT_TRUE(m.currentSkybox);
  EXPECT_EQ(render->skybox, m.currentSkybox);
  EXPECT_NE(std::find(m.Skyboxes.begin(), m.Skyboxes.end(), m.currentSkybox), m.Skyboxes.end());
  g.game->Seconds(2);
  // The angle follows from the world's clock at half a degree per second, not from the time since
  // the pick, so 10 s on the clock would mean 5 degrees.
  EXPECT_NEAR(m.currentSkybox->GetFloat("_Rotation"), g.world().time().time * 0.5, 1e-3);
}

TEST(StuntManager, AnEmptySkyboxListPicksNothing) {
  StuntGame g("2", CareerLevel(2));
  g.Begin([](IngameManager& m) { m.Skyboxes.clear(); });
  EXPECT_TRUE(g.log.Contains("no skyboxes to pick from"));
  EXPECT_FALSE(g.manager().currentSkybox);
  // Further frames run because the skybox is turned during play, and that step must cope with
  // having none.
  g.game->Frames(5);
  EXPECT_TRUE(g.manager().Player) << "the level plays on";
}

// The class-wide references outlive a scene as variables, but must read as empty once their
// objects are gone, so code in the menu has to test them before use.
TEST(StuntManager, ClassWideReferencesAreEmptyAfterASceneLoad) {
  StuntGame g("2", CareerLevel(2));
  g.Begin();
  EXPECT_TRUE(IngameManager::instance);
  EXPECT_TRUE(PlayerScript::Instance);
  ASSERT_TRUE(g.game->Click("PauseBtn"));
  ASSERT_TRUE(g.game->Click("Pause_LoadScene"));
  EXPECT_TRUE(g.game->IsActive("loadingScreen"));
  // The loading screen shows at once, but the scene itself changes a frame later.
  g.game->Frames(1);
  EXPECT_EQ(g.world().activeScene().name, "MainMenu");
  EXPECT_FALSE(IngameManager::instance);
  EXPECT_FALSE(PlayerScript::Instance);
}

// The run is timed out first, so that the restart comes from the offer panel.
TEST(StuntManager, RestartReloadsTheSceneAndSendsTheRestartEvent) {
  StuntGame g("2", CareerLevel(6));
  g.Begin();
  g.manager().timer = 0.01f;
  g.game->Frames(1);
  ASSERT_TRUE(g.game->Click("RestartLevel"));
  EXPECT_EQ(g.Key(kLvlCompleteAdCallDB), 1);
  // One frame for the load and one for the new scene's start, which sends the last event in the
  // list.
  g.game->Frames(2);
  EXPECT_EQ(g.world().activeScene().buildIndex, 2);
  // This is the new manager, whose time-out offer is unused again.
  EXPECT_FALSE(g.manager().showOnceAd);
  EXPECT_FALSE(g.game->IsActive("timeFinishedPanel"));
  EXPECT_EQ(g.Events(), (std::vector<std::string>{"start_career6", "restart_career6", "start_career6"}));
}

// With 100 coins, bike 1 cannot be replaced at level 9, so the ride starts on an old bike and the
// button leads to the menu.
TEST(StuntManager, GetANewBikeLeavesForTheMenu) {
  StuntGame g("2", {{"CurrentLevel", 9}, {"SelectedVehicle", 1}, {"TotalPoints", 100}});
  g.Begin();
  ASSERT_TRUE(g.game->Click("UnlockNewBikeNow_Click"));
  g.game->Frames(1);
  EXPECT_EQ(g.world().activeScene().name, "MainMenu");
}

}  // namespace
}  // namespace airtime::test
