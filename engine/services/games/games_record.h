#pragma once
// What the games-service stand-in keeps for the local player: the best score
// per leaderboard and the progress per achievement, and the text file that
// holds them in the data directory.
//
// The file, one entry a line ('#' comments and blank lines allowed):
//   airtime-games 1
//   score <leaderboard id> <whole number>
//   achievement <achievement id> <percent, 0 to 100>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct GamesRecord {
  std::map<std::string, int64_t, std::less<>> bestScores;   // leaderboard id -> best score
  std::map<std::string, double, std::less<>> achievements;  // achievement id -> percent
  bool operator==(const GamesRecord&) const = default;
};

struct GamesRecordParse {
  std::optional<GamesRecord> record;  // set when the whole text was valid
  std::string error;                  // "FILE:LINE: what is wrong" otherwise
};

inline constexpr std::string_view kGamesRecordHeader = "airtime-games 1";

// Ids are 1 to 128 characters of letters, digits and "_-.:".
bool IsValidGamesId(std::string_view id);
// Parses a whole file's text; the first error found is reported and nothing is kept.
GamesRecordParse ParseGamesRecord(std::string_view text, std::string_view fileName);
// The file text for a record; ParseGamesRecord reads it back unchanged.
std::string FormatGamesRecord(const GamesRecord& record);

}  // namespace engine
