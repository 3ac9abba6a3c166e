#pragma once
// The progress rules that several scenes share: unlocking, first run, the
// rate-us counter, achievement settlement and the coin balance.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/store/progress_store.h"

namespace airtime {

inline constexpr int32_t kFirstRunCoins = 2000;
inline constexpr int32_t kFirstAchievementReward = 5000;
inline constexpr int32_t kSecondAchievementReward = 8000;

// After winning `wonLevel` of a mode with `recordCount` level records (entry 0 included):
// raises `unlockedKey` to wonLevel + 1 when that level exists and is not open yet; true when written.
bool ApplyUnlockRule(engine::ProgressStore& store, std::string_view unlockedKey, int wonLevel, int recordCount);

// On a fresh install writes "FirstTime" 1, "SoundControl" 1, "TotalPoints" 2000, in that order;
// true when it ran, false (nothing written) on every later start.
bool RunFirstRunInitialisation(engine::ProgressStore& store);

// Counts a qualifying level completion; true (counter reset to 0) when the rate-us dialog opens.
bool RateUsCounterSaysShow(engine::ProgressStore& store);

// Reports achievement 1 ("AchiDB1") or 2 ("AchiDB2") to the games service.
using ReportAchievement = std::function<void(int achievement)>;

// Pays each earned, unsettled achievement (key reads exactly 1), reports it when signed in and
// writes 2; returns the coins paid.
int32_t SettleAchievements(engine::ProgressStore& store, bool signedIn, const ReportAchievement& reportAchievement);

// Adds `delta` (may be negative) to "TotalPoints", saturating at the int32 limits; returns the new balance.
int32_t AddCoins(engine::ProgressStore& store, int32_t delta);

// Vehicle 0 is always owned (no key read); vehicle N when "carN" reads 1.
bool IsVehicleOwned(const engine::ProgressStore& store, int index);

// a + b clamped to the int32 range.
int32_t SaturatingAdd(int32_t a, int32_t b);

}  // namespace airtime
