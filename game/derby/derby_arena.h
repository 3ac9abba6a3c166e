#pragma once
// Derby arenas as data files: the format (content/arenas/README.md), a
// reader that checks every field and reports "FILE:LINE: field: reason",
// and loading the whole set of ten with the difficulty order checked.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace airtime {

inline constexpr int kDerbyArenaCount = 10;
inline constexpr int kMinArenaCars = 3;
inline constexpr int kMaxArenaCars = 8;

struct ArenaBlock {
  float x = 0, z = 0;  // centre on the floor
  float width = 1, height = 1, depth = 1;
  float yaw = 0;
  int line = 0;
};

struct ArenaSpot {
  float x = 0, z = 0;
  float yaw = 0;
  int line = 0;
};

struct ArenaRoute {
  std::vector<ArenaSpot> points;
  int line = 0;
};

struct ArenaData {
  std::string file;
  int level = 0;
  std::string title;
  float timer = 120;
  float respawn = 20;
  int aispeed = 40;
  int passradius = 5;
  float floorWidth = 0, floorDepth = 0;
  std::vector<ArenaBlock> walls;
  std::vector<ArenaBlock> hazards;
  ArenaSpot player;
  std::vector<ArenaSpot> cars;
  std::vector<ArenaRoute> routes;
  std::vector<ArenaSpot> health;

  float FloorArea() const { return floorWidth * floorDepth; }
};

struct ArenaError {
  std::string file;
  int line = 0;  // 0: the file as a whole
  std::string field;
  std::string reason;
  // "FILE:LINE: field: reason"
  std::string ToString() const;
};

struct ArenaLoadResult {
  std::optional<ArenaData> arena;
  std::vector<ArenaError> errors;
};

// Reads and checks one arena; the arena is set only when there are no errors.
ArenaLoadResult ParseArena(std::string_view text, std::string file);

struct ArenaSetLoad {
  // arenas[i] is arena i + 1; empty where that file has errors.
  std::vector<std::optional<ArenaData>> arenas;
  std::vector<ArenaError> errors;
  bool ok() const { return errors.empty(); }
};

// <content>/arenas/arenaNN.arena for NN = 01 to 10, each checked, then the
// order: no fewer or slower cars, no larger floor and no fewer hazards than the arena before.
ArenaSetLoad LoadArenaSet(const std::filesystem::path& contentDir);
std::filesystem::path ArenaFile(int level, const std::filesystem::path& contentDir);
// The difficulty order over a loaded set (arenas that failed are skipped).
std::vector<ArenaError> CheckArenaOrder(const std::vector<std::optional<ArenaData>>& arenas);

}  // namespace airtime
