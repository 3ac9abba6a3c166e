/*
 * Tests the rules that turn wins, coins, ratings and achievements into stored values. Each test
 * seeds a fake store, calls one rule and compares the values and often the exact list of writes,
 * so an extra or reordered write fails as well. Several rules are called again on the same store
 * to show that a second run does not pay or reset twice.
 */
#include "game/progress/progress_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"
#include "game/progress/progress_keys.h"
#include "tests/game/progress/fake_progress_store.h"

namespace airtime {
namespace {

using test::FakeProgressStore;
using Writes = std::vector<std::pair<std::string, int32_t>>;

TEST(UnlockRuleTest, Table) {
  // The count includes the unused entry 0, so the last level is 11 - 1 = 10, and winning it has no
  // level 11 to open.
  constexpr int kRecords = 11;  // levels 1..10, entry 0 unused
  const struct {
    const char* what;
    std::optional<int32_t> stored;  // empty: key absent
    int won;
    std::optional<int32_t> expected;
  } cases[] = {
      {"fresh install, level 1 won", std::nullopt, 1, 2},
      {"0 means level 1", 0, 1, 2},
      {"1 means level 1", 1, 1, 2},
      {"newest level won", 4, 4, 5},
      {"replay never lowers", 5, 3, 5},
      {"replay of the level below the newest", 5, 4, 5},
      {"second to last level opens the last", 9, 9, 10},
      {"last level opens nothing", 10, 10, 10},
      {"last level on a fresh key writes nothing", std::nullopt, 10, std::nullopt},
  };
  for (const auto& c : cases) {
    FakeProgressStore store;
    if (c.stored) store.values[std::string(kUnlockedLevels)] = *c.stored;
    const bool wrote = ApplyUnlockRule(store, kUnlockedLevels, c.won, kRecords);
    if (c.expected) {
      EXPECT_EQ(store.GetInt(kUnlockedLevels), *c.expected) << c.what;
    } else {
      // Asks for the key itself, because GetInt would return its fallback and could not tell an
      // absent key from a stored 0.
      EXPECT_FALSE(store.HasKey(kUnlockedLevels)) << c.what;
    }
    // The return value has to say whether something was written, also in the rows where the stored
    // level stays the same.
    EXPECT_EQ(wrote, !store.writes.empty()) << c.what;
    EXPECT_LE(store.writes.size(), 1u) << c.what;
  }
}

TEST(UnlockRuleTest, TouchesOnlyItsOwnKey) {
  FakeProgressStore store;
  store.values[std::string(kUnlockedLevels)] = 7;
  // The derby key is absent and so stands for level 1, yet winning level 2 still opens 3. The
  // other key, at 7, must not be written.
  ApplyUnlockRule(store, kUnlockedDerbyLevels, 2, 6);
  EXPECT_EQ(store.writes, (Writes{{"UnlockedDerbyLevels", 3}}));
}

TEST(FirstRunTest, RunsOnceInOrderAndKeepsCoinsAfterwards) {
  FakeProgressStore store;
  EXPECT_TRUE(RunFirstRunInitialisation(store));
  EXPECT_EQ(store.writes, (Writes{{"FirstTime", 1}, {"SoundControl", 1}, {"TotalPoints", 2000}}));

  // Leaves 2000 - 1500 = 500 coins and the sound off, so that a second initialisation resetting
  // either one would be noticed.
  AddCoins(store, -1500);
  store.SetInt(kSoundControl, 0);
  // The two changes above were recorded too and have to go before the check that nothing is
  // written.
  store.writes.clear();
  EXPECT_FALSE(RunFirstRunInitialisation(store));
  EXPECT_TRUE(store.writes.empty());
  EXPECT_EQ(store.GetInt(kTotalPoints), 500);
  EXPECT_EQ(store.GetInt(kSoundControl), 0);
}

TEST(RateUsTest, OpensOnEveryThirdCompletionUntilRated) {
  FakeProgressStore store;
  std::vector<bool> opened;
  // The counter goes 1, 2 and then back to 0 on the third call, which is the one that opens the
  // dialog.
  for (int i = 0; i < 9; ++i) opened.push_back(RateUsCounterSaysShow(store));
  EXPECT_EQ(opened, (std::vector<bool>{false, false, true, false, false, true, false, false, true}));
  EXPECT_EQ(store.GetInt(kShowrateus), 0);

  store.SetInt(kRatedus, 1);
  // Once rated, the counter still goes up by one on each call but is no longer set back, so ten
  // calls take it from 0 to 10.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(RateUsCounterSaysShow(store));
  EXPECT_EQ(store.GetInt(kShowrateus), 10);
}

TEST(RateUsTest, CounterAtTwoWithoutRatingWritesZeroAndOpens) {
  FakeProgressStore store;
  store.values = {{"showrateus", 2}, {"ratedus", 0}};
  EXPECT_TRUE(RateUsCounterSaysShow(store));
  // Exactly one write: the counter goes from 2 straight to 0, without a 3 being stored in between.
  EXPECT_EQ(store.writes, (Writes{{"showrateus", 0}}));
}

TEST(RateUsTest, CounterAboveTwoWithoutRatingOpens) {
  // A counter that ran on while rated and was then cleared still opens the dialog.
  FakeProgressStore store;
  // The rating key is absent here, which counts as not rated.
  store.values = {{"showrateus", 40}};
  EXPECT_TRUE(RateUsCounterSaysShow(store));
  EXPECT_EQ(store.GetInt(kShowrateus), 0);
}

TEST(RateUsTest, CounterSaturatesInsteadOfOverflowing) {
  FakeProgressStore store;
  store.values = {{"showrateus", std::numeric_limits<int32_t>::max()}, {"ratedus", 1}};
  EXPECT_FALSE(RateUsCounterSaysShow(store));
  EXPECT_EQ(store.GetInt(kShowrateus), std::numeric_limits<int32_t>::max());
}

class AchievementsTest : public ::testing::Test {
 protected:
  // Runs the rule on the fixture's store and collects the reported achievement numbers, so a test
  // can check payment and reporting separately.
  int32_t Settle(bool signedIn) {
    return SettleAchievements(store, signedIn, [this](int achievement) { reported.push_back(achievement); });
  }
  FakeProgressStore store;
  std::vector<int> reported;
};

TEST_F(AchievementsTest, EarnedAchievementPaysOnceReportsAndSettles) {
  store.values = {{"TotalPoints", 100}, {"AchiDB1", 1}};
  EXPECT_EQ(Settle(true), 5000);
  // 100 + 5000 = 5100. The coins are written before the achievement moves from 1, earned, to 2,
  // settled; that 2 is what stops the second call from paying.
  EXPECT_EQ(store.writes, (Writes{{"TotalPoints", 5100}, {"AchiDB1", 2}}));
  EXPECT_EQ(reported, (std::vector<int>{1}));

  store.writes.clear();
  EXPECT_EQ(Settle(true), 0);
  EXPECT_TRUE(store.writes.empty());
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(AchievementsTest, BothAchievementsPayWithoutSignInButAreNotReported) {
  store.values = {{"AchiDB1", 1}, {"AchiDB2", 1}};
  // 5000 for the first and 8000 for the second. Being signed out only suppresses the reports; both
  // are still marked as settled.
  EXPECT_EQ(Settle(false), 13000);
  EXPECT_EQ(store.GetInt(kTotalPoints), 13000);
  EXPECT_EQ(store.GetInt(kAchiDB1), 2);
  EXPECT_EQ(store.GetInt(kAchiDB2), 2);
  EXPECT_TRUE(reported.empty());
}

TEST_F(AchievementsTest, OnlyExactlyOnePays) {
  store.values = {{"AchiDB1", 2}, {"AchiDB2", 3}};
  EXPECT_EQ(Settle(true), 0);
  EXPECT_TRUE(store.writes.empty());
  EXPECT_TRUE(reported.empty());
}

TEST_F(AchievementsTest, RewonLevelPaysAgain) {
  store.values = {{"AchiDB2", 2}};
  store.SetInt(kAchiDB2, 1);  // level 16 won again
  EXPECT_EQ(Settle(true), 8000);
  EXPECT_EQ(reported, (std::vector<int>{2}));
}

TEST(AddCoinsTest, SaturatesAtTheInt32Limits) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // Sums beyond the range stop at the limit: kMax - 10 plus 100 stays at kMax. kMax plus kMin is
  // -1, which fits and must come out unclamped.
  const struct {
    int32_t balance;
    int32_t delta;
    int32_t expected;
  } cases[] = {
      {2000, 5000, 7000},      {10000, -10000, 0}, {kMax - 10, 100, kMax}, {kMax, kMax, kMax},
      {kMin + 10, -100, kMin}, {kMin, kMin, kMin}, {kMax, kMin, -1},
  };
  for (const auto& c : cases) {
    FakeProgressStore store;
    store.values[std::string(kTotalPoints)] = c.balance;
    EXPECT_EQ(AddCoins(store, c.delta), c.expected) << c.balance << " + " << c.delta;
    EXPECT_EQ(store.GetInt(kTotalPoints), c.expected);
  }
}

TEST(VehicleOwnershipTest, VehicleZeroNeedsNoKey) {
  FakeProgressStore store;
  // A stored 0 would mean not owned for another vehicle. Ownership without a single read shows
  // that the key is not consulted for vehicle 0.
  store.values = {{"car0", 0}};
  EXPECT_TRUE(IsVehicleOwned(store, 0));
  EXPECT_TRUE(store.reads.empty());
}

TEST(VehicleOwnershipTest, OtherVehiclesNeedTheirKeyAtOne) {
  FakeProgressStore store;
  store.values = {{"car1", 1}, {"car2", 0}, {"car3", 2}};
  EXPECT_TRUE(IsVehicleOwned(store, 1));
  EXPECT_FALSE(IsVehicleOwned(store, 2));
  // A 2 does not count as owned, only a 1 does; vehicle 4 has no key at all.
  EXPECT_FALSE(IsVehicleOwned(store, 3));
  EXPECT_FALSE(IsVehicleOwned(store, 4));

  engine::LogCapture log;
  EXPECT_FALSE(IsVehicleOwned(store, -1));
  EXPECT_TRUE(log.Contains("vehicle index -1 is negative"));
}

}  // namespace
}  // namespace airtime
