#pragma once
// Every key the game keeps in the progress store, spelt exactly as stored
// (misspellings included: other installs already hold these keys).

#include <string>
#include <string_view>

namespace airtime {

// Coins, vehicles and the garage.
inline constexpr std::string_view kTotalPoints = "TotalPoints";
inline constexpr std::string_view kSelectedVehicle = "SelectedVehicle";
inline constexpr std::string_view kCarPrefix = "car";
inline constexpr std::string_view k2kcoins = "2kcoins";
inline constexpr std::string_view kNextbikeshow = "nextbikeshow";
inline constexpr std::string_view kFirstTimeLvl4 = "firstTimeLvl4";

// Levels and modes.
inline constexpr std::string_view kCurrentLevel = "CurrentLevel";
inline constexpr std::string_view kCurrentLevelRacingNew = "CurrentLevelRacingNew";
inline constexpr std::string_view kUnlockedLevels = "UnlockedLevels";
inline constexpr std::string_view kUnlockedLevelsRacingNew = "UnlockedLevelsRacingNew";
inline constexpr std::string_view kUnlockedRaceLevels = "UnlockedRaceLevels";
inline constexpr std::string_view kUnlockedDerbyLevels = "UnlockedDerbyLevels";
inline constexpr std::string_view kRacingModeUnlocked = "racingModeUnlocked";
inline constexpr std::string_view kFreeModeUnlocked = "FreeModeUnlocked";
inline constexpr std::string_view kFirstAttemptPrefix = "FirstAttempt";
inline constexpr std::string_view kMode3FirstAttemptPrefix = "mode3FirstAttempt";

// Settings and one-shot flags.
inline constexpr std::string_view kControls = "Controls";
// On-screen pads: 0 Auto (out of the way once a key or gamepad is used), 1 On, 2 Off.
inline constexpr std::string_view kOnScreenControls = "OnScreenControls";
inline constexpr std::string_view kSoundControl = "SoundControl";
// 1 (the default): a level's best run rides beside the player as its ghost; 0: no ghost.
inline constexpr std::string_view kGhostOn = "GhostOn";
inline constexpr std::string_view kFirstTime = "FirstTime";
inline constexpr std::string_view kAnimonce = "animonce";
inline constexpr std::string_view kShowrateus = "showrateus";
inline constexpr std::string_view kRatedus = "ratedus";
inline constexpr std::string_view kAchiDB1 = "AchiDB1";
inline constexpr std::string_view kAchiDB2 = "AchiDB2";

// Consent and device class.
inline constexpr std::string_view kNpa = "npa";
inline constexpr std::string_view kSetGDPRonce = "SetGDPRonce";
inline constexpr std::string_view kLowerDvc = "LowerDvc";
inline constexpr std::string_view kPServicesDB = "PServicesDB";

// Written, but nothing in the game depends on their values.
inline constexpr std::string_view kPauseAdCallDB = "PauseAdCallDB";
inline constexpr std::string_view kLvlCompleteAdCallDB = "LvlCompleteAdCallDB";
inline constexpr std::string_view kMyad = "myad";
inline constexpr std::string_view kRewardAdCallDB = "RewardAdCallDB";
inline constexpr std::string_view kInRaceGame = "InRaceGame";
inline constexpr std::string_view kRewardWacthed = "RewardWacthed";
inline constexpr std::string_view kAdScreenShow = "AdScreenShow";
inline constexpr std::string_view kFromSplash = "FromSplash";
inline constexpr std::string_view kShowTutorial = "showTutorial";
inline constexpr std::string_view kNoadoncom = "noadoncom";

// Read (by the derby manager) but only ever written with 0.
inline constexpr std::string_view kRewardIsWacthed = "RewardIsWacthed";

// "car" + index in decimal: "car1".
std::string CarKey(int index);
// "FirstAttempt" + level: "FirstAttempt7".
std::string FirstAttemptKey(int level);
// "mode3FirstAttempt" + level.
std::string Mode3FirstAttemptKey(int level);

}  // namespace airtime
