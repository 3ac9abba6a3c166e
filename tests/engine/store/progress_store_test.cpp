// One contract, two backends; the SQLite store is closed and reopened between steps.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/store/memory_store.h"
#include "engine/store/open_progress_store.h"
#include "engine/store/sqlite_store.h"
#include "tests/engine/store/store_test_files.h"

namespace engine {
namespace {

using Entries = std::vector<std::pair<std::string, int32_t>>;

// persists tells Reopen whether the data must survive closing the store.
struct Backend {
  std::string name;
  bool persists = false;
};

// Every test runs once per backend and starts with an empty store. Calling Reopen between writing
// and reading makes the SQLite run prove that the values reached the file.
class ProgressStoreContract : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { Reopen(); }

  // Memory: the same store; SQLite: closes the file and opens it again.
  void Reopen() {
    if (!GetParam().persists) {
      if (!store_) {
        store_ = std::make_unique<MemoryStore>();
      }
      return;
    }
    // Closes the old store first, so that two are never open on the same file.
    store_.reset();
    store_ = OpenProgressStore(dir_ / "progress.db");
    // Opening can fall back to a memory store, which would pass some tests without touching
    // SQLite.
    ASSERT_NE(dynamic_cast<SqliteStore*>(store_.get()), nullptr) << "fell back to memory";
  }

  ProgressStore& Store() { return *store_; }

  // Declared before store_ so that it is destroyed after it: the database is closed before its
  // folder goes.
  test::ScratchDir dir_;
  std::unique_ptr<ProgressStore> store_;
};

TEST_P(ProgressStoreContract, AbsentKeyReturnsTheDefaultPassed) {
  Store().SetInt("present", 5);
  Reopen();
  EXPECT_EQ(Store().GetInt("absent"), 0);
  EXPECT_EQ(Store().GetInt("absent", 7), 7);
  // Even the lowest value comes back as a plain default, so no number is reserved to mean absent.
  EXPECT_EQ(Store().GetInt("absent", std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
  EXPECT_FALSE(Store().HasKey("absent"));
  EXPECT_EQ(Store().GetInt("present", 7), 5);
}

TEST_P(ProgressStoreContract, ZeroIsStoredNotTreatedAsAbsent) {
  Store().SetInt("SoundControl", 0);
  Reopen();
  EXPECT_TRUE(Store().HasKey("SoundControl"));
  // The default of 1 would show up here if a stored 0 were taken for a missing key.
  EXPECT_EQ(Store().GetInt("SoundControl", 1), 0);
}

TEST_P(ProgressStoreContract, KeysAreCaseSensitive) {
  Store().SetInt("TotalPoints", 1);
  Store().SetInt("totalpoints", 2);
  Store().SetInt("TOTALPOINTS", 3);
  Reopen();
  EXPECT_EQ(Store().GetInt("TotalPoints"), 1);
  EXPECT_EQ(Store().GetInt("totalpoints"), 2);
  EXPECT_EQ(Store().GetInt("TOTALPOINTS"), 3);
  EXPECT_FALSE(Store().HasKey("Totalpoints"));
  EXPECT_EQ(Store().All().size(), 3u);
}

TEST_P(ProgressStoreContract, OverwriteKeepsOnlyTheLatestValue) {
  Store().SetInt("UnlockedLevels", 2);
  Reopen();
  Store().SetInt("UnlockedLevels", 3);
  // Writing the same value twice must neither fail nor add a second entry.
  Store().SetInt("UnlockedLevels", 3);
  Reopen();
  EXPECT_EQ(Store().GetInt("UnlockedLevels"), 3);
  // The latest write wins even when it is lower; the store does not keep a maximum.
  Store().SetInt("UnlockedLevels", 2);
  Reopen();
  EXPECT_EQ(Store().All(), (Entries{{"UnlockedLevels", 2}}));
}

TEST_P(ProgressStoreContract, ExtremeValuesSurviveExactly) {
  const Entries values = {{"max", std::numeric_limits<int32_t>::max()},
                          {"min", std::numeric_limits<int32_t>::min()},
                          {"minus one", -1},
                          {"zero", 0},
                          {"coins", -10000}};
  for (const auto& [key, value] : values) {
    Store().SetInt(key, value);
  }
  Reopen();
  for (const auto& [key, value] : values) {
    // 12345 is not among the stored values, so a lost key cannot pass unnoticed.
    EXPECT_EQ(Store().GetInt(key, 12345), value) << key;
  }
}

TEST_P(ProgressStoreContract, AnyKeyTextIsItsOwnKey) {
  // The keys with a zero byte are built with an explicit length; otherwise both would end at the
  // zero and become "a". The others try SQL text, format signs, bytes that are not UTF-8, a
  // trailing space that must count, and a very long key.
  const std::vector<std::string> keys = {"",
                                         "a",
                                         std::string("a\0b", 3),
                                         std::string("a\0c", 3),
                                         "'; DROP TABLE progress; --",
                                         "?1 %s {} \" \\",
                                         "ключ",
                                         "\xff\xfe not utf-8",
                                         "a ",
                                         std::string(5000, 'k')};
  for (size_t i = 0; i < keys.size(); ++i) {
    // Each key gets its own value, from 100 up, so a mix-up between keys shows and none equals the
    // default of -1.
    Store().SetInt(keys[i], static_cast<int32_t>(i) + 100);
  }
  Reopen();
  // A smaller count would mean that two keys had been treated as one.
  ASSERT_EQ(Store().All().size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(Store().GetInt(keys[i], -1), static_cast<int32_t>(i) + 100) << "key #" << i;
  }
}

TEST_P(ProgressStoreContract, AllIsSortedByKeyBytes) {
  // Byte order puts capitals before small letters and "car10" before "car2", since '1' is less
  // than '2'. The last key starts with byte c3, so it follows all ASCII only if bytes compare as
  // unsigned.
  for (const char* key : {"car2", "b", "A", "car10", "a", "B", "\xc3\xa9"}) {
    Store().SetInt(key, 1);
  }
  Reopen();
  std::vector<std::string> order;
  for (const auto& entry : Store().All()) {
    order.push_back(entry.first);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "a", "b", "car10", "car2", "\xc3\xa9"}));
}

// A seeded random run of writes checked against a plain map at every reopen.
TEST_P(ProgressStoreContract, RandomWritesMatchAModelAcrossReopens) {
  // The fixed seed gives the same writes for both backends and on every run, so a failure can be
  // repeated.
  std::mt19937 rng(1234);
  const std::vector<std::string> keys = {"car1", "Car1", "CAR1", "TotalPoints", "FirstAttempt7", "x", ""};
  std::uniform_int_distribution<size_t> pickKey(0, keys.size() - 1);
  std::uniform_int_distribution<int32_t> pickValue(std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max());
  std::map<std::string, int32_t> model;
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 15; ++i) {
      const std::string& key = keys[pickKey(rng)];
      // About one write in four is a zero, a value the full range would almost never produce.
      int32_t value = rng() % 4 == 0 ? 0 : pickValue(rng);
      Store().SetInt(key, value);
      model[key] = value;
    }
    Reopen();
    // std::map orders its string keys by unsigned bytes, the order All must give, so the two lists
    // can be compared directly. Writes pile up over the rounds, 300 in all, and old values must
    // survive each reopen.
    ASSERT_EQ(Store().All(), Entries(model.begin(), model.end())) << "after round " << round;
  }
}

// The backend's name ends up in the test name, so a failure says which store broke the contract.
INSTANTIATE_TEST_SUITE_P(Backends, ProgressStoreContract,
                         testing::Values(Backend{"Memory", false}, Backend{"Sqlite", true}),
                         [](const testing::TestParamInfo<Backend>& param) { return param.param.name; });

}  // namespace
}  // namespace engine
