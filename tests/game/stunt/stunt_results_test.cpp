#include <gtest/gtest.h>

#include "engine/ui/animator.h"
#include "game/stunt/stunt_manager_base.h"
#include "tests/game/stunt/stunt_fixture.h"

namespace airtime::test {
namespace {

// Sets the current level of both sets to the same number, so one helper serves scene "2", which
// plays CurrentLevel, and scene "4", which plays CurrentLevelRacingNew.
Keys Level(int level, Keys more = {}) {
  Keys keys{{"CurrentLevel", level}, {"CurrentLevelRacingNew", level}, {"SelectedVehicle", 4}};
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// The active level's finish zone (the other levels are inactive).
engine::GameObject& FinishZone(StuntGame& g) {
  engine::GameObject* zone = g.world().FindWithTag("finish");
  EXPECT_NE(zone, nullptr) << "the level has no active finish zone";
  // The expectation above does not stop the test, so a substitute zone keeps the returned
  // reference valid after a failure.
  return zone ? *zone : g.MakeZone("finish");
}

// Rides into the level's own finish zone and waits for the level-complete step.
void Finish(StuntGame& g) {
  g.Enter(FinishZone(g));
  // Three seconds are 180 steps of 1/60 s, the frame on which the panel appears; the further frame
  // leaves a margin of one.
  g.game->Seconds(3);
  g.game->Frames(1);
}

TEST(CompletionBonus, ByLevelNumber) {
  // Covers both sides of the paying range: levels 1 to 14 earn a bonus, while 0, -1, 15 and 16
  // earn nothing.
  const std::vector<std::pair<int, int32_t>> table{
      {0, 0},    {1, 2000},   {2, 3000},   {3, 3000},   {4, 5000},   {5, 5000},   {6, 6000}, {7, 8000}, {8, 8000},
      {9, 8000}, {10, 10000}, {11, 10000}, {12, 12000}, {13, 12000}, {14, 12000}, {15, 0},   {16, 0},   {-1, 0}};
  for (auto [level, bonus] : table) EXPECT_EQ(CompletionBonus(level), bonus) << "level " << level;
}

// The frame counts add up from the moment the zone is entered: 1 + 59 = 60 steps is one second,
// 119 more make 179 with the panel still hidden, and step 180 shows it. The balance goes from 700
// to 5700 with the level 5 bonus of 5000. Adding a frame anywhere in between shifts the later
// checks.
TEST(StuntResults, FinishHoldsTheCameraThenShowsTheCompletePanelAfterThreeSeconds) {
  StuntGame g("2", Level(5, {{"TotalPoints", 700}}));
  g.Begin();
  IngameManager& m = g.manager();
  engine::GameObject& finish = FinishZone(g);
  g.Enter(finish);
  EXPECT_TRUE(m.GameFinished);
  EXPECT_FALSE(finish.activeSelf()) << "the zone switches itself off so it fires once";
  EXPECT_TRUE(IsActive(m.ActiveRecord()->Compparticles));
  EXPECT_FLOAT_EQ(m.BikeCam->distance, 6.3f);
  EXPECT_FLOAT_EQ(g.body().drag(), 1);
  EXPECT_TRUE(g.rider().Character->GetComponent<engine::Animator>()->GetBool("Finish"));
  EXPECT_FALSE(g.rider().Character->GetComponent<engine::BikeAnimationRig>()->useHands);
  EXPECT_FALSE(g.game->IsActive("PauseBtn"));
  g.game->Frames(1);
  EXPECT_TRUE(g.controller().handBrake) << "the hand brake is held once the run is over";
  g.game->Frames(59);
  EXPECT_TRUE(IsActive(g.rider().Compparticles)) << "the bike's own effect follows a second later";
  g.game->Frames(119);
  EXPECT_FALSE(g.game->IsActive("MissionCompletePanel"));
  g.game->Frames(1);
  EXPECT_TRUE(g.game->IsActive("MissionCompletePanel"));
  EXPECT_EQ(g.Key(kTotalPoints), 5700);
  EXPECT_EQ(g.game->TextOf("TotalPoints"), "5700");
  EXPECT_EQ(g.game->TextOf("currentPoints"), "5000");
  EXPECT_EQ(g.Key(kUnlockedLevels), 6);
  EXPECT_FALSE(g.controller().engineIdle->enabled());
  EXPECT_EQ(g.world().timeScale(), 1) << "below level 7 the game keeps running behind the panel";
}

struct BonusCase {
  int level;
  int32_t added;
};

class LevelBonus : public ::testing::TestWithParam<BonusCase> {};

TEST_P(LevelBonus, IsAddedToTheBalance) {
  // A balance that starts above zero tells adding from overwriting: level 1 must end at 2050, and
  // level 15, which has no bonus, must stay at 50.
  StuntGame g("2", Level(GetParam().level, {{"TotalPoints", 50}}));
  g.Begin();
  Finish(g);
  EXPECT_EQ(g.Key(kTotalPoints), 50 + GetParam().added);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelBonus,
                         ::testing::Values(BonusCase{1, 2000}, BonusCase{12, 12000}, BonusCase{15, 0}));

struct UnlockCase {
  const char* scene;
  int level;
  int32_t before;  // -1: key absent
  const char* key;
  int32_t after;
  bool nextShown;
};

class Unlocks : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(Unlocks, NeverGoDownAndTheLastLevelHasNoNext) {
  const UnlockCase& c = GetParam();
  Keys keys = Level(c.level);
  // A case with -1 leaves the key out of the store altogether, which is how a first win is set up.
  if (c.before >= 0) keys.emplace_back(c.key, c.before);
  StuntGame g(c.scene, keys);
  g.Begin();
  Finish(g);
  EXPECT_EQ(g.Key(c.key), c.after);
  EXPECT_EQ(g.game->IsActive("NextBTN"), c.nextShown);
}

// A win raises the key to level + 1 only if that is higher: level 3 with no key gives 4, but level
// 5 with 9 stored keeps 9 instead of dropping to 6. Level 16 in scene "2" and level 8 in scene "4"
// are the last ones, so their key stays put and the next button is hidden.
INSTANTIATE_TEST_SUITE_P(Levels, Unlocks,
                         ::testing::Values(UnlockCase{"2", 3, -1, "UnlockedLevels", 4, true},
                                           UnlockCase{"2", 5, 9, "UnlockedLevels", 9, true},
                                           UnlockCase{"2", 16, 16, "UnlockedLevels", 16, false},
                                           UnlockCase{"4", 2, -1, "UnlockedLevelsRacingNew", 3, true},
                                           UnlockCase{"4", 8, 8, "UnlockedLevelsRacingNew", 8, false}));

struct ModeKeyCase {
  const char* scene;
  int level;
  Keys before;
  Keys expected;  // value -1: still absent
};

class ModeUnlocks : public ::testing::TestWithParam<ModeKeyCase> {};

TEST_P(ModeUnlocks, AreWrittenOnEveryWinOfTheirLevel) {
  const ModeKeyCase& c = GetParam();
  StuntGame g(c.scene, Level(c.level, c.before));
  g.Begin();
  Finish(g);
  // Key returns -1 for a missing key, so an expected -1 checks that the win did not write it.
  for (auto& [key, value] : c.expected) EXPECT_EQ(g.Key(key), value) << key;
}

// The AchiDB keys start at 2 in their cases so that ending at 1 proves the win writes them even
// when they already hold a value. The scene "4" cases show that its level 4 does not unlock the
// racing mode as level 4 of scene "2" does.
INSTANTIATE_TEST_SUITE_P(
    Levels, ModeUnlocks,
    ::testing::Values(ModeKeyCase{"2", 4, {}, {{"racingModeUnlocked", 1}, {"FreeModeUnlocked", -1}}},
                      ModeKeyCase{"4", 4, {}, {{"racingModeUnlocked", -1}}},
                      ModeKeyCase{
                          "2", 10, {{"AchiDB1", 2}}, {{"FreeModeUnlocked", 1}, {"AchiDB1", 1}, {"AchiDB2", -1}}},
                      ModeKeyCase{"2", 16, {{"AchiDB2", 2}}, {{"AchiDB2", 1}, {"AchiDB1", -1}}},
                      ModeKeyCase{"4", 6, {}, {{"racingModeUnlocked", -1}, {"FreeModeUnlocked", -1}}}));

TEST(StuntResults, OnlyLevelsOneAndTwoMakeTheNextButtonPulse) {
  for (int level : {1, 2, 3}) {
    StuntGame g("2", Level(level));
    g.Begin();
    Finish(g);
    EXPECT_EQ(g.manager().NextBTN->GetComponent<engine::Animator>()->enabled(), level <= 2) << "level " << level;
  }
}

TEST(StuntResults, NextStoresTheNextLevelAndReloadsTheScene) {
  StuntGame g("2", Level(5));
  g.Begin();
  Finish(g);
  ASSERT_TRUE(g.game->Click("NextLevel"));
  EXPECT_EQ(g.Key(kCurrentLevel), 6);
  // The click has already stored the level; the reload happens within these frames. manager()
  // looks up the current instance on each call, so the next check reads the reloaded scene's
  // manager.
  g.game->Frames(2);
  EXPECT_EQ(g.manager().currentLevel, 6);
  EXPECT_FALSE(g.game->IsActive("MissionCompletePanel"));
  const auto events = g.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "next_career5"), events.end());
  EXPECT_EQ(events.back(), "start_career6");
}

TEST(StuntResults, NextOnTheRacingSetWritesItsOwnKey) {
  // Level is not used here because it would give both keys the same number. With 2 and 9 apart,
  // the test can tell which key the scene reads and that the other is left alone.
  StuntGame g("4", {{"CurrentLevelRacingNew", 2}, {"CurrentLevel", 9}});
  g.Begin();
  Finish(g);
  ASSERT_TRUE(g.game->Click("NextLevel"));
  EXPECT_EQ(g.Key(kCurrentLevelRacingNew), 3);
  EXPECT_EQ(g.Key(kCurrentLevel), 9);
  g.game->Frames(2);
  EXPECT_EQ(g.manager().currentLevel, 3);
}

TEST(StuntResults, TheMenuButtonLoadsTheMainMenu) {
  StuntGame g("2", Level(2));
  g.Begin();
  Finish(g);
  ASSERT_TRUE(g.game->Click("LoadScene"));
  EXPECT_TRUE(g.game->IsActive("loadingScreen"));
  g.game->Frames(1);
  EXPECT_EQ(g.world().activeScene().name, "MainMenu");
}

TEST(RateUs, EveryThirdCompletionFromLevelSevenShowsTheDialogUntilRated) {
  SceneTestOptions options;
  options.keys = Level(7);
  SceneTestContext game(options);
  // Each call loads the level again in the same context, so the showrateus count carries over from
  // one completion to the next. The third call finds 2 stored, shows the dialog and sets the count
  // back to 0.
  auto complete = [&] {
    EXPECT_TRUE(game.Load("2"));
    game.Frames(1);
    IngameManager& m = *IngameManager::instance;
    m.LevelFinished();
    game.Seconds(3);
    game.Frames(1);
    EXPECT_EQ(game.world().timeScale(), 0) << "from level 7 the panel freezes the game";
    return game.IsActive("dialogueRateUs");
  };
  EXPECT_FALSE(complete());
  EXPECT_EQ(game.store().GetInt(kShowrateus), 1);
  EXPECT_EQ(game.store().GetInt(kNoadoncom), 1);
  EXPECT_FALSE(complete());
  EXPECT_TRUE(complete());
  EXPECT_EQ(game.store().GetInt(kShowrateus), 0);
  EXPECT_FALSE(game.IsActive("MissionCompletePanel"));

  // The scheduled "not now" waits while time stands still, then hands back to the panel.
  game.Seconds(5);
  EXPECT_TRUE(game.IsActive("dialogueRateUs"));
  // Five seconds of frames at time scale 0 did not move the scheduled close. Once time runs again,
  // 4.1 seconds, or 246 frames, are enough for it to fire.
  game.world().SetTimeScale(1);
  game.Seconds(4.1);
  EXPECT_FALSE(game.IsActive("dialogueRateUs"));
  EXPECT_TRUE(game.IsActive("MissionCompletePanel"));

  game.store().SetInt(kRatedus, 1);
  // The count starts from 0 here and reaches 4, passing the third completion without a dialog or a
  // reset.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(complete());
  EXPECT_EQ(game.store().GetInt(kShowrateus), 4) << "after a rating the counter keeps counting";
}

TEST(RateUs, BelowLevelSevenNothingIsCounted) {
  // With 2 stored, one counted completion would bring up the dialog, so an unchanged 2 and a
  // visible complete panel show that level 6 skips the counter.
  StuntGame g("2", Level(6, {{"showrateus", 2}}));
  g.Begin();
  Finish(g);
  EXPECT_EQ(g.Key(kShowrateus), 2);
  EXPECT_TRUE(g.game->IsActive("MissionCompletePanel"));
}

struct RateCase {
  bool online;
  int32_t rated;
  size_t urlsOpened;
};

class RateButton : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateButton, ClosesTheDialogAndOpensTheStoreWhenOnline) {
  // A stored count of 2 makes this win the third one, which opens the dialog that holds the
  // button. Offline, the click still closes it but opens no page and leaves the rated key absent,
  // so the player can be asked again.
  StuntGame g("2", Level(7, {{"showrateus", 2}}), 4096, GetParam().online);
  g.Begin();
  Finish(g);
  ASSERT_TRUE(g.game->Click("rateUsClick"));
  EXPECT_EQ(g.Key(kRatedus), GetParam().rated);
  EXPECT_EQ(g.game->openedUrls().size(), GetParam().urlsOpened);
  EXPECT_TRUE(g.game->IsActive("MissionCompletePanel"));
  EXPECT_FALSE(g.game->IsActive("dialogueRateUs"));
}

INSTANTIATE_TEST_SUITE_P(Reachability, RateButton, ::testing::Values(RateCase{true, 1, 1}, RateCase{false, -1, 0}));

struct AttemptCase {
  const char* scene;
  const char* failFirst;
  const char* failOverall;
  const char* clearOverall;
  const char* key;
};

class FirstAttempt : public ::testing::TestWithParam<AttemptCase> {};

// Both loads share one store, so the key written by the failure is still there for the clear. The
// second outcome then sends only its overall event; the log is emptied in between so the count of
// first-attempt lines covers that outcome alone.
TEST_P(FirstAttempt, TheFirstOutcomeOfALevelSendsTheOneTimeEvent) {
  const AttemptCase& c = GetParam();
  SceneTestOptions options;
  options.keys = Level(6);
  SceneTestContext game(options);
  engine::LogCapture log;
  ASSERT_TRUE(game.Load(c.scene));
  game.Frames(1);
  IngameManager::instance->missionFailPanelActie();
  EXPECT_TRUE(log.Contains(std::string("Analytics: ") + c.failFirst));
  EXPECT_TRUE(log.Contains(std::string("Analytics: ") + c.failOverall));
  EXPECT_EQ(game.store().GetInt(c.key), 1);
  EXPECT_EQ(game.world().timeScale(), 0);
  log.Clear();

  ASSERT_TRUE(game.Load(c.scene));
  game.Frames(1);
  IngameManager::instance->LevelFinished();
  EXPECT_EQ(log.Count("1stAttempt"), 0u);
  EXPECT_TRUE(log.Contains(std::string("Analytics: ") + c.clearOverall));
}

INSTANTIATE_TEST_SUITE_P(Sets, FirstAttempt,
                         ::testing::Values(AttemptCase{"2", "fail_career61stAttempt", "fail_career6_overall",
                                                       "clear_career6_overall", "FirstAttempt6"},
                                           AttemptCase{"4", "fail_racing61stAttempt", "fail_racing6_overall",
                                                       "clear_racing6_overall", "mode3FirstAttempt6"}));

TEST(FirstAttempt, AFirstClearSendsTheUnderscoredEvent) {
  StuntGame g("2", Level(3));
  g.Begin();
  g.manager().LevelFinished();
  // No frame runs between the call and this check, so the events must be sent at once, the
  // one-time event before the overall one.
  EXPECT_EQ(g.Events(),
            (std::vector<std::string>{"start_career3", "clear_career3_1stAttempt", "clear_career3_overall"}));
}

TEST(FreeRideOutcomes, SendTheStuntEvents) {
  StuntGame g("FreeMode");
  g.Begin();
  g.manager().LevelFinished();
  g.manager().missionFailPanelActie();
  // Free ride has no first-attempt event, and a failure after a clear in the same session is still
  // reported.
  EXPECT_EQ(g.Events(), (std::vector<std::string>{"start_stuntMode", "clear_Stunt_overall", "fail_stunt"}));
}

// No ad manager in these worlds: ads are off, so no video can play on any device (a video that
// plays is ridden in content/scenarios/stunt/extra_time.scn).
struct ExtraTimeCase {
  int memoryMb;
};

class ExtraTimeButton : public ::testing::TestWithParam<ExtraTimeCase> {};

TEST_P(ExtraTimeButton, ShowsTheNoRewardNoticeWhenNoVideoCanPlay) {
  StuntGame g("2", Level(5), GetParam().memoryMb);
  g.Begin();
  g.manager().timer = 0.01f;
  g.game->Frames(1);
  ASSERT_TRUE(g.game->Click("ExtraTimeBTN")) << g.game->lastError();
  g.game->Frames(1);
  EXPECT_TRUE(g.game->IsActive("noRewardPanel"));
  EXPECT_TRUE(g.game->IsActive("timeFinishedPanel")) << "without a reward the offer stays up";
}

INSTANTIATE_TEST_SUITE_P(Devices, ExtraTimeButton, ::testing::Values(ExtraTimeCase{1024}, ExtraTimeCase{4096}));

TEST(StuntResults, PromotedAppButtonOpensItsPageAndHidesItself) {
  StuntGame g("2", Level(2));
  g.Begin();
  Finish(g);
  ASSERT_TRUE(g.game->Click("myad"));
  EXPECT_EQ(g.game->openedUrls().size(), 1u);
  EXPECT_FALSE(g.game->IsActive("myad"));
  EXPECT_EQ(g.Key(kMyad), 1);
}

}  // namespace
}  // namespace airtime::test
