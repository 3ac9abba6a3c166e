// The Replays page on the real menu: it lists the folder's best and recent runs, asks before a delete
// and then removes the file and its row, and Watch and Race leave for the viewer and the level.

#include "game/menu/replays_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "game/replay/ghost_rider.h"
#include "game/replay/replay_library.h"
#include "game/replay/run_recorder.h"
#include "game/scenes/stunt_scenes.h"
#include "game/scenes/viewer_scene.h"
#include "game/viewer/replay_viewer.h"
#include "tests/support/scene_test_context.h"

namespace airtime {
namespace {

// 2027-01-04 05:00 UTC.
constexpr int64_t kDate = 1799038800;

Replay RunOf(const char* scene, int32_t level, ReplayResult result, uint32_t timeMs, int32_t vehicle, int64_t date) {
  Replay r;
  r.physicsIdentity = BuildPhysicsIdentity();
  r.scene = scene;
  r.level = level;
  r.result = result;
  r.timeMs = timeMs;
  r.vehicle = vehicle;
  r.date = date;
  r.seed = 3;
  for (int i = 0; i < 30; ++i) r.Append(i < 20 ? 0x01 : 0x00);
  return r;
}

class ReplaysPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReplayLibrary folder(ctx.dataDir());
    ASSERT_TRUE(folder.Save(RunOf(kCareerSceneName, 2, ReplayResult::kFinished, 45230, 1, kDate)).error.empty());
    ASSERT_TRUE(folder.Save(RunOf(kCareerSceneName, 3, ReplayResult::kFailed, 61000, 0, kDate + 60)).error.empty());
    ctx.Load("MainMenu");
    ctx.Seconds(7.5);  // the menu's loading cover
    ASSERT_TRUE(ctx.Click("ReplaysBtn")) << ctx.lastError();
    page = ctx.world().FindObjectOfType<ReplaysPage>();
    ASSERT_NE(page, nullptr);
  }
  std::string Cell(int row, int column) const {
    return ctx.TextOf("ReplayRow " + std::to_string(row) + " Cell " + std::to_string(column));
  }
  std::filesystem::path Folder() const { return ctx.dataDir() / "replays"; }

  test::SceneTestContext ctx;
  ReplaysPage* page = nullptr;
};

TEST_F(ReplaysPageTest, ListsEachLevelsBestRunAndTheRecentRuns) {
  ASSERT_EQ(page->entries().size(), 3u) << "level 2's best run, then the two runs newest first";
  struct Expected {
    const char* kind;
    const char* level;
    const char* time;
    const char* result;
    const char* date;
    const char* vehicle;
  };
  const Expected rows[] = {{"Best", "Career 2", "0:45.23", "Finished", "2027-01-04 05:00", "Bike 2"},
                           {"Recent", "Career 3", "1:01.00", "Failed", "2027-01-04 05:01", "Bike 1"},
                           {"Recent", "Career 2", "0:45.23", "Finished", "2027-01-04 05:00", "Bike 2"}};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const Expected& e = rows[r];
    for (auto [column, text] :
         {std::pair{0, e.kind}, {1, e.level}, {2, e.time}, {3, e.result}, {4, e.date}, {5, e.vehicle}})
      EXPECT_EQ(Cell(r, column), text) << "column " << column;
  }
  EXPECT_FALSE(ctx.IsActive("ReplayRow 3")) << "no row without a replay";
  EXPECT_FALSE(ctx.Click("WatchReplayBtn")) << "nothing chosen yet";
  EXPECT_EQ(ctx.TextOf("ReplaysPageText"), "1 / 1");
}

TEST_F(ReplaysPageTest, DeleteAsksFirstThenRemovesTheFileAndItsRow) {
  ASSERT_TRUE(ctx.Click("ReplayRow 1"));
  const std::string file = page->entries()[1].file;
  ASSERT_TRUE(std::filesystem::exists(Folder() / file));
  ASSERT_TRUE(ctx.Click("DeleteReplayBtn"));
  EXPECT_TRUE(ctx.IsActive("DeleteReplayPanel"));
  const engine::UiFrame ui = ctx.Ui();
  const engine::UiItem* row0 = ui.Find("ReplayRow 0", engine::UiItemKind::kImage);
  ASSERT_NE(row0, nullptr);
  EXPECT_NE(ctx.Tap(row0->rect.x + 20, row0->rect.y + row0->rect.height / 2), "ReplayRow 0")
      << "the question keeps the page beneath it still";
  EXPECT_EQ(page->chosen(), 1u);
  ASSERT_TRUE(ctx.Click("DeleteReplayNoBtn"));
  EXPECT_FALSE(ctx.IsActive("DeleteReplayPanel"));
  EXPECT_TRUE(std::filesystem::exists(Folder() / file)) << "Keep keeps it";
  EXPECT_EQ(page->entries().size(), 3u);

  ASSERT_TRUE(ctx.Click("DeleteReplayBtn"));
  ASSERT_TRUE(ctx.Click("DeleteReplayYesBtn"));
  EXPECT_FALSE(std::filesystem::exists(Folder() / file));
  ASSERT_EQ(page->entries().size(), 2u);
  EXPECT_EQ(Cell(1, 1), "Career 2") << "the failed run's row is gone";
  EXPECT_FALSE(ctx.IsActive("ReplayRow 2"));
  EXPECT_FALSE(page->chosen().has_value());
  EXPECT_FALSE(ctx.Click("DeleteReplayBtn")) << "nothing chosen after a delete";
}

TEST_F(ReplaysPageTest, WatchOpensTheChosenRunInTheViewer) {
  ASSERT_TRUE(ctx.Click("ReplayRow 1"));
  ASSERT_TRUE(ctx.Click("WatchReplayBtn"));
  ctx.Frames(1);
  EXPECT_EQ(ctx.world().activeScene().name, kReplayViewerName);
  const auto* viewer = ctx.world().FindObjectOfType<ReplayViewer>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->replay().level, 3);
  EXPECT_EQ(viewer->replay().result, ReplayResult::kFailed);
  ASSERT_NE(viewer->ride(), nullptr);
  EXPECT_EQ(viewer->ride()->activeScene().name, kCareerSceneName);
}

TEST_F(ReplaysPageTest, LeavingTheViewerComesBackToThePage) {
  ASSERT_TRUE(ctx.Click("ReplayRow 0"));
  ASSERT_TRUE(ctx.Click("WatchReplayBtn"));
  ctx.Frames(1);
  ASSERT_TRUE(ctx.Click("ReplayBackBtn"));
  ctx.Frames(1);
  EXPECT_EQ(ctx.world().activeScene().name, "MainMenu");
  ctx.Seconds(7.5);
  EXPECT_TRUE(ctx.IsActive("ReplaysPanel"));
  ASSERT_TRUE(ctx.Click("ReplaysBackBtn"));
  ctx.world().LoadScene("MainMenu");
  ctx.Frames(1);
  EXPECT_FALSE(ctx.IsActive("ReplaysPanel")) << "only once: the next menu opens on the garage";
}

TEST_F(ReplaysPageTest, RaceStartsTheRunsLevelWithThatRunAsTheGhost) {
  // Level 2's best run rides at x -50; a slower run of it, which is not its best, at x 123.
  auto withPoses = [](Replay r, float x) {
    r.poseHz = 10;
    for (int i = 0; i < 40; ++i) r.poses.push_back(QuantisePose({x, 30, 2.0f + static_cast<float>(i)}, {}));
    return r;
  };
  ReplayLibrary folder(ctx.dataDir());
  std::filesystem::remove_all(Folder());
  ASSERT_TRUE(
      folder.Save(withPoses(RunOf(kCareerSceneName, 2, ReplayResult::kFinished, 40000, 0, kDate), -50)).error.empty());
  ASSERT_TRUE(folder.Save(withPoses(RunOf(kCareerSceneName, 2, ReplayResult::kFinished, 52000, 0, kDate + 60), 123))
                  .error.empty());
  page->Refresh();
  ASSERT_EQ(page->entries().size(), 3u);
  ASSERT_EQ(Cell(1, 2), "0:52.00") << "the newest run, not the best";
  ASSERT_TRUE(ctx.Click("ReplayRow 1"));
  ASSERT_TRUE(ctx.Click("RaceGhostBtn"));
  ctx.Frames(1);
  EXPECT_EQ(ctx.world().activeScene().name, kCareerSceneName);
  EXPECT_EQ(ctx.store().GetInt("CurrentLevel"), 2);
  ctx.Frames(3);
  engine::GameObject* ghost = ctx.world().FindIncludingInactive(kGhostName);
  ASSERT_NE(ghost, nullptr);
  EXPECT_NEAR(ghost->transform().position().x, 123.0f, 0.01f) << "the chosen run rides as the ghost";
}

TEST_F(ReplaysPageTest, PagesHoldSevenRowsEach) {
  ReplayLibrary folder(ctx.dataDir());
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(
        folder.Save(RunOf(kCareerSceneName, 4, ReplayResult::kFailed, 1000u * i, 0, kDate + 120 + i)).error.empty());
  page->Refresh();
  ASSERT_EQ(page->entries().size(), 11u);
  EXPECT_EQ(ctx.TextOf("ReplaysPageText"), "1 / 2");
  EXPECT_FALSE(ctx.Click("ReplaysPrevBtn"));
  ASSERT_TRUE(ctx.Click("ReplaysNextBtn"));
  EXPECT_EQ(ctx.TextOf("ReplaysPageText"), "2 / 2");
  EXPECT_TRUE(ctx.IsActive("ReplayRow 3"));
  EXPECT_FALSE(ctx.IsActive("ReplayRow 4"));
  EXPECT_FALSE(ctx.Click("ReplaysNextBtn"));
  ASSERT_TRUE(ctx.Click("ReplayRow 3"));
  EXPECT_EQ(page->chosen(), 10u) << "a row on the second page chooses the replay shown there";
  ASSERT_TRUE(ctx.Click("ReplaysBackBtn"));
  EXPECT_FALSE(ctx.IsActive("ReplaysPanel"));
}

}  // namespace
}  // namespace airtime

namespace airtime {
namespace {

// "RaceGhostBtn" on a level's result panel: the run just finished rides as the ghost of the next one, with the
// ghost setting off so that no kept best could; Restart beside it brings no ghost.
TEST(ResultPanelRaceGhost, TheRunJustFinishedRidesTheNextRunAsItsGhost) {
  for (const char* button : {"RaceGhostBtn", "RestartLevel"}) {
    SCOPED_TRACE(button);
    test::SceneTestOptions options;
    options.keys = {{"CurrentLevel", 1}, {"SelectedVehicle", 0}, {"GhostOn", 0}};
    options.ads.outcome = engine::AdsOutcome::kNoFill;
    test::SceneTestContext game(options);
    ASSERT_TRUE(game.Load(kCareerSceneName));
    game.world().input().autopilot = true;
    RunRecorder* recorder = RunRecorder::Of(game.world());
    ASSERT_NE(recorder, nullptr);
    for (int frame = 0; frame < 60 * 60 && !game.IsActive("MissionCompletePanel"); ++frame) game.Frames(1);
    ASSERT_TRUE(game.IsActive("MissionCompletePanel"));
    ASSERT_TRUE(recorder->lastRun());
    game.world().input().autopilot = false;
    ASSERT_TRUE(game.Click(button)) << game.lastError();
    for (int frame = 0; frame < 120 && !game.world().FindIncludingInactive(kGhostName); ++frame) game.Frames(1);
    EXPECT_FALSE(game.IsActive("MissionCompletePanel")) << "the level started again";
    EXPECT_EQ(game.world().FindIncludingInactive(kGhostName) != nullptr, std::string(button) == "RaceGhostBtn");
  }
}

}  // namespace
}  // namespace airtime
