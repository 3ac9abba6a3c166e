#include "engine/store/data_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include <optional>
#include <string>

#include "tests/engine/store/store_test_files.h"

namespace engine {
namespace {

// Sets or clears one environment variable for the test's lifetime.
class EnvVar {
 public:
  // Keeps the name pointer, so pass a literal or something that outlives the guard. The old value
  // is copied because setenv may invalidate what getenv returned.
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) {
      old_ = old;
    }
    Apply(value);
  }
  // Removes the variable again if it was not set before.
  ~EnvVar() { Apply(old_); }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

struct DataDirCase {
  const char* what;
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
  std::string expected;
};

TEST(DefaultDataDir, FollowsXdgThenHome) {
  const DataDirCase cases[] = {
      {"xdg set", "/data/xdg", "/home/rider", "/data/xdg/airtime"},
      {"xdg unset", std::nullopt, "/home/rider", "/home/rider/.local/share/airtime"},
      {"xdg empty", "", "/home/rider", "/home/rider/.local/share/airtime"},
      {"xdg relative is ignored", "relative/dir", "/home/rider", "/home/rider/.local/share/airtime"},
  };
  for (const DataDirCase& c : cases) {
    EnvVar xdg("XDG_DATA_HOME", c.xdgDataHome);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(DefaultDataDir(), std::filesystem::path(c.expected)) << c.what;
  }
}

TEST(DefaultDataDir, WithoutHomeUsesThePasswordDatabase) {
  EnvVar xdg("XDG_DATA_HOME", std::nullopt);
  EnvVar home("HOME", std::nullopt);
  std::filesystem::path dir = DefaultDataDir();
  // The home folder depends on the account running the test, so only the shape of the path is
  // checked.
  EXPECT_TRUE(dir.is_absolute()) << dir;
  EXPECT_EQ(dir.filename(), "airtime");
  EXPECT_EQ(dir.parent_path().filename(), "share");
}

TEST(DataDirLock, ASecondHolderOfTheSameDirectoryIsToldItIsBusy) {
  test::ScratchDir dir;
  const std::filesystem::path data = dir / "fresh" / "airtime";
  {
    DataDirLock first(data);
    EXPECT_EQ(first.state(), DataDirLock::State::kHeld) << first.error();
    DataDirLock second(data);
    EXPECT_EQ(second.state(), DataDirLock::State::kBusy);
  }
  DataDirLock again(data);
  EXPECT_EQ(again.state(), DataDirLock::State::kHeld) << again.error();
}

TEST(DataDirLock, AFolderThatCannotHoldTheLockIsNotBusy) {
  test::ScratchDir dir;
  std::filesystem::create_directory(dir / "fifo-home");
  ASSERT_EQ(mkfifo((dir / "fifo-home" / "airtime.lock").c_str(), 0644), 0);
  DataDirLock lock(dir / "fifo-home");
  EXPECT_NE(lock.state(), DataDirLock::State::kBusy);
}

// Something planted in the lock file's place still leaves one Airtime to a directory: the folder itself
// is locked, and nothing is written through a link.
TEST(DataDirLock, ALockFileThatIsNotAFileStillKeepsASecondLaunchOut) {
  for (const std::string kind : {"outside", "dangling", "folder", "fifo"}) {
    SCOPED_TRACE(kind);
    test::ScratchDir dir;
    const std::filesystem::path data = dir / "data", lock = data / "airtime.lock";
    std::filesystem::create_directory(data);
    test::WriteBytes(dir / "outside", "not yours");
    if (kind == "outside") std::filesystem::create_symlink(dir / "outside", lock);
    if (kind == "dangling") std::filesystem::create_symlink(dir / "nowhere", lock);
    if (kind == "folder") std::filesystem::create_directory(lock);
    if (kind == "fifo") {
      ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0);
    }
    DataDirLock first(data);
    EXPECT_EQ(first.state(), DataDirLock::State::kHeld) << first.error();
    EXPECT_NE(first.error().find("the folder itself is locked instead"), std::string::npos) << first.error();
    DataDirLock second(data);
    EXPECT_EQ(second.state(), DataDirLock::State::kBusy) << second.error();
    EXPECT_EQ(test::ReadBytes(dir / "outside"), "not yours");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
  }
}

TEST(RemoveStaleTempFiles, RemovesLeftoversAndNeverWritesThroughTheirLinks) {
  test::ScratchDir dir;
  test::WriteBytes(dir / "outside", "keep me");
  test::WriteBytes(dir / "progress.db.new", "half");
  test::WriteBytes(dir / "progress.db.new-Ab12Cd", "half");
  std::filesystem::create_symlink(dir / "outside", dir / "consent_sdk.txt.tmp");
  std::filesystem::create_symlink(dir / "outside", dir / "games_service.txt.tmp-XyZ123");
  test::WriteBytes(dir / "progress.db", "not touched");
  test::WriteBytes(dir / "consent_sdk.txt", "consent\n");

  EXPECT_EQ(RemoveStaleTempFiles(dir.Path()), 4);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"consent_sdk.txt", "outside", "progress.db"}));
  EXPECT_EQ(test::ReadBytes(dir / "outside"), "keep me");
}

}  // namespace
}  // namespace engine
