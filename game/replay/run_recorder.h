#pragma once
// Records every run of the levels it watches, from the scene's first game step to its result, and
// saves it into the player's replays folder when the run ends (its result decided, or the scene
// left). With "GhostOn" (1 unless set to 0) a level whose best finished run is kept is ridden by
// that run's "Ghost" beside the player, and the time against it shows at each checkpoint and the
// finish.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "game/replay/replay_file.h"
#include "game/replay/replay_library.h"

namespace airtime {

class GhostRider;

// What a level's scene says about the run at a step.
struct RunProbe {
  engine::GameObject* rider = nullptr;  // the player's vehicle; null before it is spawned
  int32_t level = 0;
  int checkpoints = 0;                              // passed so far
  ReplayResult result = ReplayResult::kUnfinished;  // finished or failed once the run is decided
};

// The poses of a run are kept every this many game steps (about ten a second).
uint32_t PoseStride(uint32_t fixedHz);

class RunRecorder : public engine::WorldSystem {
 public:
  // `dataDir` empty: runs are recorded but not saved, and no ghost rides.
  static RunRecorder& Install(engine::World& world, const std::filesystem::path& dataDir);
  static RunRecorder* Of(const engine::World& world) { return world.GetService<RunRecorder>(); }

  RunRecorder(engine::World& world, const std::filesystem::path& dataDir);
  ~RunRecorder() override;

  // Runs of `scene` are recorded; `ghost`: a kept best run rides beside them.
  void Watch(std::string scene, std::function<RunProbe(engine::World&)> probe, bool ghost);
  // Off while a replay is being ridden: watching a run is no run of the player's.
  void SetRecording(bool on) { recording_ = on; }
  // The next run of `ghost`'s scene and level rides `ghost` instead of the kept best (whatever
  // "GhostOn" says: the player asked for this race); used once.
  void SetNextGhost(Replay ghost) { nextGhost_ = std::move(ghost); }
  // The seed the world was made with, kept in each run's replay.
  void SetSeed(uint64_t seed) { seed_ = seed; }

  // The run in play as it stands (its time so far), else the last one ended.
  std::optional<Replay> Snapshot() const;
  // The last run ended, as it was saved (or not).
  const std::optional<Replay>& lastRun() const { return lastRun_; }
  const std::optional<ReplaySaved>& lastSaved() const { return lastSaved_; }
  ReplayLibrary* library() { return library_ ? &*library_ : nullptr; }

  void AfterFixedStep() override;
  void Update(float dt) override;
  void BeforeSceneUnload() override;
  void AfterSceneLoad() override;

 private:
  struct Watched {
    std::function<RunProbe(engine::World&)> probe;
    bool ghost = false;
  };
  void EndRun(ReplayResult result, uint32_t timeMs);

  engine::World& world_;
  std::optional<ReplayLibrary> library_;
  std::map<std::string, Watched, std::less<>> watched_;
  bool recording_ = true;
  uint64_t seed_ = 1;
  const Watched* current_ = nullptr;
  std::optional<Replay> run_;
  uint32_t steps_ = 0;
  uint32_t resetsSeen_ = 0;  // the input's count of Reset presses at the last step
  uint32_t stride_ = 6;
  int checkpoints_ = 0;
  bool levelKnown_ = false;
  std::unique_ptr<GhostRider> ghost_;
  std::optional<Replay> nextGhost_;
  std::optional<Replay> lastRun_;
  std::optional<ReplaySaved> lastSaved_;
};

}  // namespace airtime
