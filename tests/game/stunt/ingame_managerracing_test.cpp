/*
 * Tests a stunt-level manager in a small hand-built scene of a camera rig, twelve career courses
 * and hidden panels. RacingManagerGame starts a game with preset keys, loads that scene over it
 * and runs one frame, so a test built on it begins with the level already started. The tests then
 * call the manager directly and read the outcome from stored keys, sent events, active panels and
 * the time scale.
 */
#include <gtest/gtest.h>

#include "engine/ui/animator.h"
#include "engine/vehicles/bike_camera_rig.h"
#include "game/stunt/ingame_managerracing.h"
#include "game/stunt/level_course.h"
#include "tests/game/stunt/stunt_fixture.h"

namespace airtime::test {
namespace {

// No build index selects this manager; the tests give it a scene of its own.
constexpr int kTestSceneIndex = 9;
constexpr int kLevels = 12;

void BuildRacingManagerScene(engine::World& world) {
  engine::GameObject& rigObject = world.CreateObject("BikeCam");
  auto& rig = rigObject.AddComponent<engine::BikeCameraRig>();
  world.CreateObject("BikeCamera", &rigObject);
  engine::GameObject& levels = world.CreateObject("Levels");
  auto& m = world.CreateObject("IngameManagerracing").AddComponent<IngameManagerracing>();
  m.BikeCam = &rig;
  // The empty slot 0 lets a level number serve as the index: the loop appends level 1 at index 1
  // and level 12 at index 12, thirteen entries in all.
  m.LevlesScript.resize(1);
  for (int level = 1; level <= kLevels; ++level)
    m.LevlesScript.emplace_back(BuildLevelCourse(world, LevelSet::kCareer, level, &levels).record);
  m.PlayerVehicles = {"bike0", "bike1"};
  m.TimeShow = &world.CreateObject("TimeShow").AddComponent<engine::Text>();
  auto panel = [&world](const char* name) {
    engine::GameObject& o = world.CreateObject(name);
    // Panels start hidden, so a panel found active later was shown during the test.
    o.SetActive(false);
    return engine::Handle<engine::GameObject>(&o);
  };
  m.MissionCompletePanel = panel("MissionCompletePanel");
  m.MissionFailPanel = panel("MissionFailPanel");
  m.dialogueRateUs = panel("dialogueRateUs");
  m.noRewardPanel = panel("noRewardPanel");
  m.NewBike = panel("NewBike");
  // As a child of the complete panel, the button stays inactive in the hierarchy until that panel
  // is shown.
  engine::GameObject& next = world.CreateObject("NextBTN", &m.MissionCompletePanel.Get()->transform().gameObject());
  next.AddComponent<engine::Animator>();
  m.NextBTN = next;
}

class RacingManagerGame : public StuntGame {
 public:
  // The base stores the keys and starts on scene "1"; the test scene has to be registered before
  // it can be loaded over that one. EXPECT is used because gtest's ASSERT macros return from the
  // function, which a constructor does not allow.
  explicit RacingManagerGame(Keys keys, int memoryMb = 4096) : StuntGame("1", std::move(keys), memoryMb) {
    world().scenes().Register(kTestSceneIndex, "RacingManagerTest", BuildRacingManagerScene);
    EXPECT_TRUE(game->Load(std::to_string(kTestSceneIndex)));
    game->Frames(1);
  }
  IngameManagerracing& racing() const { return *world().FindObjectOfType<IngameManagerracing>(); }
  // The result panels follow the finish with a delay, so this waits three seconds and one more
  // frame before a test looks at them.
  void Complete() {
    racing().LevelFinished();
    game->Seconds(3);
    game->Frames(1);
  }
};

// Event names carry the level number less one: level 2 reports Level_Number_1.
TEST(IngameManagerracing, StartsTheCareerLevelWithLevelNumberEvents) {
  RacingManagerGame g({{"CurrentLevel", 2}});
  IngameManagerracing& m = g.racing();
  EXPECT_EQ(m.currentLevel, 2);
  EXPECT_TRUE(m.ActiveRecord()->gameObject().activeInHierarchy());
  EXPECT_TRUE(m.Player);
  EXPECT_EQ(m.TimeShow->text, "unlimited");
  EXPECT_FALSE(IngameManager::instance) << "this manager is not the class-wide stunt manager";
  m.LevelFinished();
  EXPECT_EQ(g.Events(), (std::vector<std::string>{"Level_Number_1_Started", "Level_Number_1_Completed"}));
}

TEST(IngameManagerracing, TheTimerRunsAboveLevelThree) {
  RacingManagerGame g({{"CurrentLevel", 5}});
  EXPECT_TRUE(g.racing().useTimer);
  EXPECT_NE(g.racing().TimeShow->text, "unlimited");
}

// Uses the bare context because the scene is loaded twice over one key store, which the fixture's
// constructor does not do.
TEST(IngameManagerracing, TheNewBikeNoticeShowsOnceOnLevelFour) {
  SceneTestOptions options;
  options.keys = {{"CurrentLevel", 4}};
  SceneTestContext game(options);
  game.world().scenes().Register(kTestSceneIndex, "RacingManagerTest", BuildRacingManagerScene);
  ASSERT_TRUE(game.Load("9"));
  game.Frames(1);
  EXPECT_TRUE(game.IsActive("NewBike"));
  EXPECT_EQ(game.store().GetInt(kFirstTimeLvl4), 1);
  // The rebuilt scene hides the panel again, and the key written by the first load keeps it
  // hidden.
  ASSERT_TRUE(game.Load("9"));
  game.Frames(1);
  EXPECT_FALSE(game.IsActive("NewBike"));
}

struct RacingUnlockCase {
  int level;
  // -1 means the key was never written.
  int32_t racingUnlocked;
};

class RacingManagerUnlocks : public ::testing::TestWithParam<RacingUnlockCase> {};

TEST_P(RacingManagerUnlocks, OpenTheRacingSetOnLevelSix) {
  RacingManagerGame g({{"CurrentLevel", GetParam().level}});
  g.Complete();
  EXPECT_EQ(g.Key(kRacingModeUnlocked), GetParam().racingUnlocked);
  // Finishing a level unlocks the following one: 4 gives 5, 6 gives 7.
  EXPECT_EQ(g.Key(kUnlockedLevels), GetParam().level + 1);
  EXPECT_EQ(g.world().timeScale(), 1) << "this manager never freezes the game";
}

// Level 7 shows that the unlock belongs to finishing level 6 itself, not to any level from 6 on.
INSTANTIATE_TEST_SUITE_P(Levels, RacingManagerUnlocks,
                         ::testing::Values(RacingUnlockCase{4, -1}, RacingUnlockCase{6, 1}, RacingUnlockCase{7, -1}));

TEST(IngameManagerracing, TheRateUsDialogAppearsOnAnyLevelAndGivesWayAfterFourSeconds) {
  RacingManagerGame g({{"CurrentLevel", 2}, {"showrateus", 2}});
  g.Complete();
  EXPECT_TRUE(g.game->IsActive("dialogueRateUs"));
  EXPECT_FALSE(g.game->IsActive("MissionCompletePanel"));
  // The stored 2 brings up the dialog and is reset to 0 on the way.
  EXPECT_EQ(g.Key(kShowrateus), 0);
  g.game->Seconds(4);
  EXPECT_FALSE(g.game->IsActive("dialogueRateUs"));
  EXPECT_TRUE(g.game->IsActive("MissionCompletePanel"));
}

TEST(IngameManagerracing, FailingShowsThePanelButTimeRunsOnAndNothingIsSent) {
  RacingManagerGame g({{"CurrentLevel", 5}});
  g.racing().missionFailPanelActie();
  EXPECT_TRUE(g.game->IsActive("MissionFailPanel"));
  EXPECT_EQ(g.world().timeScale(), 1);
  // Comparing the whole list means that any event sent on failing would break this.
  EXPECT_EQ(g.Events(), std::vector<std::string>{"Level_Number_4_Started"});
}

// Memory decides the outcome: at the default 4096 MB the key becomes 1 and the panel stays hidden,
// while at 1024 MB the panel opens and the key stays unwritten.
TEST(IngameManagerracing, TheExtraTimeButtonAsksForNoAd) {
  RacingManagerGame g({{"CurrentLevel", 5}});
  g.racing().ExtraTimeBTN();
  EXPECT_EQ(g.Key(kRewardAdCallDB), 1);
  EXPECT_FALSE(g.game->IsActive("noRewardPanel"));
  RacingManagerGame low({{"CurrentLevel", 5}}, 1024);
  low.racing().ExtraTimeBTN();
  EXPECT_TRUE(low.game->IsActive("noRewardPanel"));
  EXPECT_EQ(low.Key(kRewardAdCallDB), -1);
}

// The career key goes from 5 to 6, and the level-complete ad key is left unwritten.
TEST(IngameManagerracing, NextWritesTheCareerKeyOnly) {
  RacingManagerGame g({{"CurrentLevel", 5}});
  g.racing().NextLevel();
  EXPECT_EQ(g.Key(kCurrentLevel), 6);
  EXPECT_EQ(g.Key(kLvlCompleteAdCallDB), -1);
}

}  // namespace
}  // namespace airtime::test
