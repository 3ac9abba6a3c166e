/*
 * Applies shared progress rules directly to the progress store. No state is kept here, so the
 * stored keys alone decide what a repeated call does. Rewards pass through AddCoins, which clamps
 * the balance, while the first run writes its starting coins outright.
 */
#include "game/progress/progress_rules.h"

#include <limits>

#include "engine/core/log.h"
#include "game/progress/progress_keys.h"

namespace airtime {

int32_t SaturatingAdd(int32_t a, int32_t b) {
  // Widening before the addition keeps the sum exact, so it can be compared with the int32 limits.
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

bool ApplyUnlockRule(engine::ProgressStore& store, std::string_view unlockedKey, int wonLevel, int recordCount) {
  // int64 so that a corrupt record count near INT_MIN cannot overflow the subtraction.
  if (static_cast<int64_t>(wonLevel) >= static_cast<int64_t>(recordCount) - 1) return false;
  const int32_t next = wonLevel + 1;
  // Replaying an early level must not lower progress. With 11 records, winning level 9 stores 10,
  // but winning level 10 stores nothing.
  if (store.GetInt(unlockedKey) >= next) return false;
  store.SetInt(unlockedKey, next);
  return true;
}

bool RunFirstRunInitialisation(engine::ProgressStore& store) {
  if (store.GetInt(kFirstTime) != 0) return false;
  store.SetInt(kFirstTime, 1);
  store.SetInt(kSoundControl, 1);
  store.SetInt(kTotalPoints, kFirstRunCoins);
  return true;
}

bool RateUsCounterSaysShow(engine::ProgressStore& store) {
  const int32_t shown = store.GetInt(kShowrateus);
  // From 0, two calls store 1 and 2, and the third returns true. Once rated, it keeps counting but
  // never returns true.
  if (shown < 2 || store.GetInt(kRatedus) != 0) {
    store.SetInt(kShowrateus, SaturatingAdd(shown, 1));
    return false;
  }
  store.SetInt(kShowrateus, 0);
  return true;
}

int32_t SettleAchievements(engine::ProgressStore& store, bool signedIn, const ReportAchievement& reportAchievement) {
  struct Achievement {
    std::string_view key;
    int32_t reward;
    int number;
  };
  int32_t paid = 0;
  for (const Achievement& a :
       {Achievement{kAchiDB1, kFirstAchievementReward, 1}, Achievement{kAchiDB2, kSecondAchievementReward, 2}}) {
    // Only 1 means earned and unpaid; the 2 written below stops a second payout. Both pending
    // together pay 13000.
    if (store.GetInt(a.key) != 1) continue;
    AddCoins(store, a.reward);
    paid += a.reward;
    if (signedIn && reportAchievement) reportAchievement(a.number);
    store.SetInt(a.key, 2);
  }
  return paid;
}

int32_t AddCoins(engine::ProgressStore& store, int32_t delta) {
  const int32_t balance = SaturatingAdd(store.GetInt(kTotalPoints), delta);
  store.SetInt(kTotalPoints, balance);
  return balance;
}

bool IsVehicleOwned(const engine::ProgressStore& store, int index) {
  // Vehicle 0 is answered before any key is built, so a new store already has one usable vehicle.
  if (index == 0) return true;
  if (index < 0) {
    engine::LogError("IsVehicleOwned: vehicle index {} is negative; vehicles start at 0", index);
    return false;
  }
  return store.GetInt(CarKey(index)) == 1;
}

}  // namespace airtime
