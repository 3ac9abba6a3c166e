/*
 * Checks how the default data folder is chosen: an absolute XDG_DATA_HOME first, then HOME, then
 * the password database. Each test sets the variables through a guard that puts the old values
 * back at the end of its scope.
 */
#include "engine/store/data_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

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

}  // namespace
}  // namespace engine
