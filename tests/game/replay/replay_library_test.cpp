#include "game/replay/replay_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "engine/core/log.h"
#include "tests/engine/store/store_test_files.h"

namespace airtime {
namespace {

namespace fs = std::filesystem;
using engine::test::ReadBytes;
using engine::test::ScratchDir;
using engine::test::WriteBytes;
using ::testing::HasSubstr;

constexpr std::string_view kPhysics = "phys-A";

Replay Ride(std::string scene, int32_t level, uint32_t timeMs, ReplayResult result, int64_t date = 1800000000) {
  Replay r;
  r.physicsIdentity = std::string(kPhysics);
  r.scene = std::move(scene);
  r.level = level;
  r.vehicle = 3;
  r.seed = 9;
  for (uint32_t i = 0; i < timeMs * 60 / 1000; ++i) r.Append(i % 50 < 20 ? 1 : 0);
  r.result = result;
  r.timeMs = timeMs;
  r.date = date;
  r.poseHz = 10;
  r.poses.resize(timeMs / 100);
  for (size_t i = 0; i < r.poses.size(); ++i) r.poses[i].mm[2] = static_cast<int32_t>(i * 800);
  return r;
}

// Every file of the folder with its bytes: what "nothing else lost" compares.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = ReadBytes(entry);
  return files;
}

TEST(ReplayLibraryTest, ListsEachRunWithItsLevelTimeResultDateAndVehicle) {
  ScratchDir dir;
  ReplayLibrary library(dir.Path(), std::string(kPhysics));
  EXPECT_TRUE(library.List().empty()) << "no folder yet is an empty library";
  ReplaySaved first = library.Save(Ride("StuntCareer", 4, 31250, ReplayResult::kFinished, 1800000100));
  ReplaySaved second = library.Save(Ride("StuntRacing", 2, 12000, ReplayResult::kFailed, 1800000200));
  EXPECT_EQ(first.runFile, "run-000001.rpl");
  EXPECT_TRUE(first.newGhost);
  EXPECT_EQ(second.runFile, "run-000002.rpl");
  EXPECT_FALSE(second.newGhost) << "a failed run is never a ghost";
  EXPECT_EQ(second.error, "");

  const std::vector<ReplayEntry> list = library.List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].file, ReplayLibrary::GhostFileName("StuntCareer", 4));
  EXPECT_TRUE(list[0].ghost);
  EXPECT_EQ(list[1].file, "run-000002.rpl") << "runs newest first";
  EXPECT_EQ(list[2].file, "run-000001.rpl");
  const ReplayEntry& e = list[1];
  EXPECT_EQ(e.scene, "StuntRacing");
  EXPECT_EQ(e.level, 2);
  EXPECT_EQ(e.timeMs, 12000u);
  EXPECT_EQ(e.result, ReplayResult::kFailed);
  EXPECT_EQ(e.date, 1800000200);
  EXPECT_EQ(e.vehicle, 3);
  EXPECT_TRUE(e.playable);
  EXPECT_FALSE(e.ghost);

  ReplayDecode loaded = library.Load(e.file);
  ASSERT_TRUE(loaded.replay) << loaded.error;
  EXPECT_EQ(*loaded.replay, Ride("StuntRacing", 2, 12000, ReplayResult::kFailed, 1800000200));
}

TEST(ReplayLibraryTest, TheGhostIsTheLevelsFastestFinishedRun) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, ReplayResult>> rides;  // all on StuntCareer level 1
    std::optional<uint32_t> ghostMs;
  };
  const std::vector<Case> cases{
      {"no finished run", {{9000, ReplayResult::kFailed}, {4000, ReplayResult::kUnfinished}}, std::nullopt},
      {"the first finish", {{9000, ReplayResult::kFinished}}, 9000},
      {"a slower finish keeps it", {{9000, ReplayResult::kFinished}, {9500, ReplayResult::kFinished}}, 9000},
      {"an equal time keeps the first", {{9000, ReplayResult::kFinished}, {9000, ReplayResult::kFinished}}, 9000},
      {"a faster finish replaces it", {{9000, ReplayResult::kFinished}, {8100, ReplayResult::kFinished}}, 8100},
      {"a faster failure does not",
       {{9000, ReplayResult::kFinished}, {2000, ReplayResult::kFailed}, {3000, ReplayResult::kUnfinished}},
       9000},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ReplayLibrary library(dir.Path(), std::string(kPhysics));
    for (auto [ms, result] : c.rides) library.Save(Ride("StuntCareer", 1, ms, result));
    // Another level's faster finish is its own ghost.
    library.Save(Ride("StuntCareer", 2, 1000, ReplayResult::kFinished));
    const std::optional<Replay> ghost = library.Ghost("StuntCareer", 1);
    EXPECT_EQ(ghost ? std::optional(ghost->timeMs) : std::nullopt, c.ghostMs) << c.name;
    ASSERT_TRUE(library.Ghost("StuntCareer", 2)) << c.name;
    EXPECT_EQ(library.Ghost("StuntCareer", 2)->timeMs, 1000u) << c.name;
  }
}

TEST(ReplayLibraryTest, KeepsTheLastTwentyRunsAndTheGhostBesides) {
  ScratchDir dir;
  ReplayLibrary library(dir.Path(), std::string(kPhysics));
  library.Save(Ride("StuntCareer", 1, 5000, ReplayResult::kFinished));
  for (uint32_t i = 0; i < 22; ++i) library.Save(Ride("StuntCareer", 1, 6000 + i, ReplayResult::kFinished));
  const auto files = Contents(library.folder());
  EXPECT_FALSE(files.contains("run-000001.rpl"));
  EXPECT_FALSE(files.contains("run-000003.rpl"));
  EXPECT_TRUE(files.contains("run-000004.rpl"));
  EXPECT_TRUE(files.contains("run-000023.rpl"));
  EXPECT_EQ(files.size(), ReplayLibrary::kKeptRuns + 1);
  ASSERT_TRUE(library.Ghost("StuntCareer", 1));
  EXPECT_EQ(library.Ghost("StuntCareer", 1)->timeMs, 5000u) << "the best run outlives its copy among the runs";
}

TEST(ReplayLibraryTest, SkipsWhatIsNoReplayAndListsOtherPhysicsAsNotPlayable) {
  ScratchDir dir;
  ReplayLibrary library(dir.Path(), std::string(kPhysics));
  library.Save(Ride("StuntCareer", 1, 5000, ReplayResult::kFinished));
  WriteBytes(library.folder() / "run-000007.rpl", "not a replay");
  WriteBytes(library.folder() / "notes.txt", "the player's own file");
  Replay foreign = Ride("StuntCareer", 2, 4000, ReplayResult::kFinished);
  foreign.physicsIdentity = "phys-B";
  ASSERT_EQ(SaveReplayFile(library.folder() / ReplayLibrary::GhostFileName("StuntCareer", 2), foreign), "");

  engine::LogCapture log;
  const std::vector<ReplayEntry> list = library.List();
  EXPECT_TRUE(log.Contains("run-000007.rpl: not an Airtime replay"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].scene, "StuntCareer");
  EXPECT_EQ(list[1].level, 2);
  EXPECT_FALSE(list[1].playable);
  EXPECT_FALSE(library.Ghost("StuntCareer", 2)) << "a ghost of other physics would ride elsewhere";

  // A ride of this build replaces a ghost it cannot ride, however slow; the numbering goes on past the damaged file.
  ReplaySaved saved = library.Save(Ride("StuntCareer", 2, 9000, ReplayResult::kFinished));
  EXPECT_EQ(saved.runFile, "run-000008.rpl");
  EXPECT_TRUE(saved.newGhost);
  ASSERT_TRUE(library.Ghost("StuntCareer", 2));
  EXPECT_EQ(ReadBytes(library.folder() / "notes.txt"), "the player's own file");
}

TEST(ReplayLibraryTest, LoadAndDeleteTakeOnlyTheFolderOwnNames) {
  ScratchDir dir;
  ReplayLibrary library(dir.Path(), std::string(kPhysics));
  library.Save(Ride("StuntCareer", 1, 5000, ReplayResult::kFinished));
  WriteBytes(dir / "outside.rpl", "keep");
  for (std::string_view name :
       {"../outside.rpl", "/etc/passwd", "sub/run-000001.rpl", "run-000001", ".rpl", "", ".."}) {
    EXPECT_THAT(library.Load(name).error, HasSubstr("not a replay's name")) << name;
    EXPECT_THAT(library.Delete(name), HasSubstr("not a replay's name")) << name;
  }
  EXPECT_EQ(ReadBytes(dir / "outside.rpl"), "keep");
  EXPECT_THAT(library.Delete("run-000099.rpl"), HasSubstr("no such replay"));
  EXPECT_EQ(library.Delete("run-000001.rpl"), "");
  EXPECT_EQ(library.Delete(ReplayLibrary::GhostFileName("StuntCareer", 1)), "");
  EXPECT_TRUE(library.List().empty());
  EXPECT_FALSE(library.Ghost("StuntCareer", 1));
}

TEST(ReplayLibraryTest, TemporariesASaveCutShortLeftGoAtLaunch) {
  ScratchDir dir;
  ReplayLibrary library(dir.Path(), std::string(kPhysics));
  library.Save(Ride("StuntCareer", 1, 5000, ReplayResult::kFinished));
  WriteBytes(library.folder() / "run-000002.rpl.tmp-a1b2c3", "half a repl");
  WriteBytes(library.folder() / "best-StuntCareer-1.rpl.tmp-zzzzzz", "");
  WriteBytes(library.folder() / "notes.tmp-keep", "the player's own file");
  EXPECT_EQ(library.RemoveStaleTemporaries(), 2);
  const auto files = Contents(library.folder());
  EXPECT_EQ(files.size(), 3u);
  EXPECT_TRUE(files.contains("run-000001.rpl"));
  EXPECT_TRUE(files.contains("notes.tmp-keep"));
}

// Runs `check` in a child process after `limit` (a file-size cap, lost privileges) is in place;
// returns what the child reported, "" when it passed.
std::string InChild(const std::function<void()>& limit, const std::function<std::string()>& check) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    limit();
    const std::string result = check();
    if (write(fds[1], result.data(), result.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child did not finish cleanly)";
  return report;
}

struct Unwritable {
  const char* name;
  std::function<void(const fs::path& folder)> limit;
  const char* reason;
};

void PrintTo(const Unwritable& c, std::ostream* out) { *out << c.name; }

class UnwritableReplays : public testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableReplays, SavingLogsAndLosesNothingElse) {
  ScratchDir dir;
  ReplayLibrary library(dir.Path(), std::string(kPhysics));
  for (uint32_t i = 0; i < ReplayLibrary::kKeptRuns; ++i)
    library.Save(Ride("StuntCareer", 1, 9000 + i, ReplayResult::kFinished));
  const auto before = Contents(library.folder());
  fs::permissions(dir.Path(), fs::perms::all);

  const std::string report = InChild([&] { GetParam().limit(library.folder()); },
                                     [&]() -> std::string {
                                       engine::LogCapture log;
                                       // Faster: it would be the new ghost and push out the oldest run.
                                       ReplaySaved saved =
                                           library.Save(Ride("StuntCareer", 1, 7000, ReplayResult::kFinished));
                                       if (saved.error.find(GetParam().reason) == std::string::npos)
                                         return "the error does not say why: " + saved.error;
                                       if (!saved.runFile.empty() || saved.newGhost) return "reported as saved";
                                       if (!log.Contains("Replay not saved")) return "nothing logged";
                                       if (library.List().size() != ReplayLibrary::kKeptRuns + 1)
                                         return "the library no longer lists what it had";
                                       return {};
                                     });
  EXPECT_EQ(report, "");
  fs::permissions(library.folder(), fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(Contents(library.folder()), before) << "a file was lost, changed or a temporary left behind";
}

INSTANTIATE_TEST_SUITE_P(Places, UnwritableReplays,
                         testing::Values(Unwritable{"FullDisk",
                                                    [](const fs::path&) {
                                                      // Writes past 64 bytes fail as they do on a full disk.
                                                      signal(SIGXFSZ, SIG_IGN);
                                                      const rlimit cap{64, 64};
                                                      setrlimit(RLIMIT_FSIZE, &cap);
                                                    },
                                                    "cannot write"},
                                         Unwritable{"ReadOnlyFolder",
                                                    [](const fs::path& folder) {
                                                      for (const auto& entry : fs::directory_iterator(folder))
                                                        fs::permissions(entry,
                                                                        fs::perms::owner_read | fs::perms::others_read);
                                                      fs::permissions(
                                                          folder, fs::perms::owner_read | fs::perms::owner_exec |
                                                                      fs::perms::group_read | fs::perms::group_exec |
                                                                      fs::perms::others_read | fs::perms::others_exec);
                                                      // Root writes anywhere: a read-only folder needs an ordinary
                                                      // user.
                                                      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                                                        _exit(3);
                                                    },
                                                    "cannot create"}),
                         [](const testing::TestParamInfo<Unwritable>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace airtime
