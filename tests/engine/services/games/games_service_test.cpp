/*
 * Checks a games service that keeps best scores and achievement progress, saves them to a text
 * file and shows them in panels inside the world. Reports change the record at once, while their
 * callbacks wait for the next world Step. A record file that cannot be used is reported through
 * loadError and the service carries on with a fresh record. Several tests build a second service
 * on the same folder to see what the first one left there.
 */
#include "engine/services/games/games_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    // create_directory returns false when the name is taken, so the loop draws another number
    // until the folder is its own.
    do path_ = std::filesystem::temp_directory_path() / ("airtime-games-" + std::to_string(rd()));
    while (!std::filesystem::create_directory(path_));
  }
  ~TempDir() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Returns an empty string when the file cannot be opened.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

TEST(GamesService, ReportsKeepTheBestScoreAndTheHighestProgressAndSurviveARestart) {
  TempDir dir;
  {
    World world;
    GamesService games(world, {true, dir.path()});
    games.ReportScore("high", 5000);
    // A lower score or progress must not replace a better one: 5000 stays after 3000, and 40 after
    // 20.
    games.ReportScore("high", 3000);
    games.ReportProgress("crazy", 40);
    games.ReportProgress("crazy", 20);
    games.ReportProgress("pro", 250);
    EXPECT_EQ(games.record().bestScores.at("high"), 5000);
    EXPECT_EQ(games.record().achievements.at("crazy"), 40);
    EXPECT_EQ(games.record().achievements.at("pro"), 100) << "clamped";
  }
  // The first service is gone by now without a Flush, so its record must have reached the disk by
  // the end of its destructor.
  World world;
  GamesService again(world, {true, dir.path()});
  EXPECT_TRUE(again.loadError().empty());
  EXPECT_EQ(again.record().bestScores.at("high"), 5000);
  EXPECT_EQ(again.record().achievements.at("crazy"), 40);
  // No temporary file may be left beside the finished record.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "games_service.txt.tmp"));
}

TEST(GamesService, CallbacksRunOnTheMainThreadAtTheNextFrame) {
  World world;
  GamesService games(world, {true, {}});
  std::vector<std::pair<bool, std::thread::id>> results;
  games.ReportScore("high", 1, [&](bool ok) { results.emplace_back(ok, std::this_thread::get_id()); });
  games.ReportScore("not valid", 1, [&](bool ok) { results.emplace_back(ok, std::this_thread::get_id()); });
  // Flush does not deliver callbacks; only the Step below does, and in the order of the reports.
  games.Flush();
  EXPECT_TRUE(results.empty()) << "posted, not called";
  world.Step();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].first);
  EXPECT_FALSE(results[1].first) << "a bad id is refused";
  EXPECT_EQ(results[0].second, std::this_thread::get_id());
}

TEST(GamesService, SignedOutRefusesReportsAndShowsNoScreen) {
  TempDir dir;
  World world;
  GamesService games(world, {false, dir.path()});
  // Empty until the callback runs, which tells a refusal from a callback that never came.
  std::optional<bool> result;
  games.ReportScore("high", 10, [&](bool ok) { result = ok; });
  games.ReportProgress("crazy", 100);
  games.Flush();
  world.Step();
  EXPECT_EQ(result, false);
  EXPECT_TRUE(games.record().bestScores.empty());
  EXPECT_TRUE(games.record().achievements.empty());
  // A refused report must not create a file either.
  EXPECT_FALSE(std::filesystem::exists(games.RecordFile()));
  EXPECT_FALSE(games.ShowLeaderboardUI("high"));
  EXPECT_FALSE(games.ShowAchievementsUI());
  EXPECT_EQ(games.screen(), GamesService::Screen::kNone);
  EXPECT_FALSE(world.Find("GamesServicePanel"));
}

TEST(GamesService, ABadFileIsLoggedKeptAsideAndAFreshRecordStarts) {
  TempDir dir;
  WriteFile(dir.path() / "games_service.txt", "airtime-games 1\nscore high lots\n");
  LogCapture log;
  World world;
  GamesService games(world, {true, dir.path()});
  EXPECT_NE(games.loadError().find("games_service.txt:2: score of \"high\" is \"lots\", not a whole number"),
            std::string::npos)
      << games.loadError();
  EXPECT_TRUE(log.Contains("starting a fresh record (the bad file is kept as"));
  EXPECT_TRUE(games.record().bestScores.empty());
  // The unreadable text is kept byte for byte under the new name, so nothing the player had is
  // lost.
  EXPECT_EQ(ReadFile(dir.path() / "games_service.txt.bad"), "airtime-games 1\nscore high lots\n");
  games.ReportScore("high", 7);
  games.Flush();
  // The fresh record is saved under the usual name, which the bad file no longer occupies.
  EXPECT_NE(ReadFile(dir.path() / "games_service.txt").find("score high 7"), std::string::npos);
}

TEST(GamesService, ASecondBadFileDoesNotReplaceTheFirst) {
  TempDir dir;
  // The first round leaves a .bad file behind, so the second has to pick another name, .bad2.
  for (const char* text : {"first bad\n", "second bad\n"}) {
    WriteFile(dir.path() / "games_service.txt", text);
    World world;
    GamesService games(world, {true, dir.path()});
    EXPECT_FALSE(games.loadError().empty());
  }
  EXPECT_EQ(ReadFile(dir.path() / "games_service.txt.bad"), "first bad\n");
  EXPECT_EQ(ReadFile(dir.path() / "games_service.txt.bad2"), "second bad\n");
}

// What is not a record file is named for what it is and left alone; an oversized file is set aside.
TEST(GamesService, ARecordThatIsNotAFileIsNamedAndLeftAlone) {
  const struct {
    const char* name;
    void (*make)(const std::filesystem::path& file);
    const char* said;
  } cases[] = {
      {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }, "it is a folder"},
      {"link to /dev/zero", [](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/zero", f); },
       "it is a character device"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "games_service.txt";
    c.make(file);
    LogCapture log;
    World world;
    GamesService games(world, {true, dir.path()});
    EXPECT_NE(games.loadError().find(c.said), std::string::npos) << c.name << ": " << games.loadError();
    // Being called empty would hide the real cause from whoever reads the log.
    EXPECT_FALSE(log.Contains("empty")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "games_service.txt.bad")) << c.name;
    // Reports still count for this run, though the path cannot hold a record file.
    games.ReportScore("high", 7);
    EXPECT_EQ(games.record().bestScores.at("high"), 7) << c.name << ": kept in memory";
  }

  TempDir dir;
  // One byte over the limit. Such a text of # signs would otherwise parse as a comment and give a
  // different error, so the message shows that the size was what stopped it.
  WriteFile(dir.path() / "games_service.txt", std::string(GamesService::kMaxRecordBytes + 1, '#'));
  World world;
  GamesService games(world, {true, dir.path()});
  EXPECT_NE(games.loadError().find("more than the"), std::string::npos) << games.loadError();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "games_service.txt.bad"));
}

TEST(GamesService, ScreensArePanelsInTheActiveSceneWithAClose) {
  World world;
  GamesService games(world, {true, {}});
  EXPECT_TRUE(games.ShowLeaderboardUI("high"));
  EXPECT_EQ(world.Find("GamesServiceText")->GetComponent<Text>()->text, "No scores yet");
  games.ReportScore("high", 4321);
  games.ReportProgress("crazy", 100);
  games.ReportProgress("pro", 50);
  EXPECT_TRUE(games.ShowLeaderboardUI("high"));
  world.Step();
  // Each panel has one close button, so two buttons would mean the earlier panel was still there.
  EXPECT_EQ(world.FindObjectsOfType<Button>().size(), 1u) << "a second show replaces the first panel";
  EXPECT_EQ(games.screen(), GamesService::Screen::kLeaderboard);
  EXPECT_EQ(world.Find("GamesServiceText")->GetComponent<Text>()->text, "1. You  4321");
  EXPECT_TRUE(games.ShowAchievementsUI());
  world.Step();
  EXPECT_EQ(games.screen(), GamesService::Screen::kAchievements);
  // Progress of 100 reads as unlocked; anything less shown here appears as a percentage.
  EXPECT_EQ(world.Find("GamesServiceText")->GetComponent<Text>()->text, "crazy  unlocked\npro  50%");
  ASSERT_TRUE(PressButton(world, "GamesServiceClose"));
  world.Step();
  EXPECT_EQ(games.screen(), GamesService::Screen::kNone);
  EXPECT_FALSE(world.Find("GamesServicePanel"));
}

TEST(GamesService, APanelGoneWithItsSceneReadsAsClosed) {
  World world;
  // An empty scene is enough, since loading it takes away the active scene that holds the panel.
  world.scenes().Register(0, "A", [](World&) {});
  GamesService games(world, {true, {}});
  games.ShowAchievementsUI();
  ASSERT_TRUE(world.LoadSceneNow(0));
  EXPECT_EQ(games.screen(), GamesService::Screen::kNone);
  // Closing must be harmless when the panel has already gone with its scene.
  games.CloseUI();
}

}  // namespace
}  // namespace engine
