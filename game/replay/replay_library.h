#pragma once
// The player's replays in the data directory's replays/ folder: every level's best finished run
// (its ghost, "best-SCENE-LEVEL.rpl") and the last kKeptRuns runs ("run-NNNNNN.rpl", numbered in
// the order they were saved). Every write is atomic (a fresh temporary, created exclusively, renamed
// over), so a full disk or a read-only folder costs the run being saved and nothing else.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/replay/replay_file.h"

namespace airtime {

struct ReplayEntry {
  std::string file;  // its name in the folder, as Load and Delete take it
  std::string scene;
  int32_t level = 0;
  uint32_t timeMs = 0;
  ReplayResult result = ReplayResult::kUnfinished;
  int64_t date = 0;  // Unix seconds
  int32_t vehicle = 0;
  bool ghost = false;     // the level's best finished run
  bool playable = false;  // recorded with this build's physics, so it rides the same
};

struct ReplaySaved {
  std::string runFile;    // the run's name in the folder; empty when it could not be saved
  bool newGhost = false;  // it became its level's ghost
  std::string error;      // "" or what went wrong (already logged)
};

class ReplayLibrary {
 public:
  static constexpr size_t kKeptRuns = 20;
  static constexpr std::string_view kFolder = "replays";

  // The library in `dataDir`/replays; the folder is made on the first save. `physicsIdentity` is
  // this build's (BuildPhysicsIdentity()); tests pass their own.
  explicit ReplayLibrary(const std::filesystem::path& dataDir, std::string physicsIdentity = BuildPhysicsIdentity());

  const std::filesystem::path& folder() const { return folder_; }

  // Ghosts first (by scene and level), then runs, newest first. A file that is no replay is left
  // out with a log line; one of other physics is listed as not playable.
  std::vector<ReplayEntry> List() const;
  // A listed file by its name; any name with a folder in it, or not ending ".rpl", is refused.
  ReplayDecode Load(std::string_view file) const;
  // The level's ghost when it is stored, readable and of this build's physics.
  std::optional<Replay> Ghost(std::string_view scene, int32_t level) const;
  // Keeps `replay` as the newest run (dropping the oldest past kKeptRuns) and, when it finished
  // faster than the level's ghost (or there is none, or the ghost cannot be ridden), as the ghost.
  // A `date` of 0 is set to now.
  ReplaySaved Save(Replay replay);
  // Removes a listed file; returns "" or what went wrong.
  std::string Delete(std::string_view file);

  // At launch, with the data directory locked: the temporaries a killed save left ("NAME.rpl.tmp-…") go.
  // Returns how many.
  int RemoveStaleTemporaries();

  static std::string GhostFileName(std::string_view scene, int32_t level);

 private:
  std::vector<std::pair<uint32_t, std::string>> RunFiles() const;

  std::filesystem::path folder_;
  std::string physics_;
};

}  // namespace airtime
