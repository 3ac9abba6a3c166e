#pragma once
// The tags and names the derby's cars, hazards and triggers are told apart by.

namespace airtime {

inline constexpr const char* kPlayerTag = "Player";
inline constexpr const char* kPlayerName = "Player";
inline constexpr const char* kOpponentTag = "opponent";
inline constexpr const char* kOpponentName = "opponent";
inline constexpr const char* kDestructorTag = "destructor";
inline constexpr const char* kOutOfBoundsTag = "collider";
inline constexpr const char* kLifeTag = "life";
inline constexpr const char* kUntaggedTag = "Untagged";

}  // namespace airtime
