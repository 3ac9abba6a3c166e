#include "game/replay/run_recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/progress/progress_keys.h"
#include "game/progress/world_services.h"
#include "game/replay/ghost_rider.h"
#include "game/replay/replay_session.h"

namespace airtime {

uint32_t PoseStride(uint32_t fixedHz) { return std::max<uint32_t>(1, fixedHz / 10); }

RunRecorder& RunRecorder::Install(engine::World& world, const std::filesystem::path& dataDir) {
  if (RunRecorder* existing = Of(world)) return *existing;
  return world.AddService(std::make_unique<RunRecorder>(world, dataDir));
}

RunRecorder::RunRecorder(engine::World& world, const std::filesystem::path& dataDir) : world_(world) {
  if (!dataDir.empty()) library_.emplace(dataDir);
}

RunRecorder::~RunRecorder() {
  // Quitting mid-run ends it as it stands.
  if (run_) EndRun(ReplayResult::kUnfinished, 0);
}

void RunRecorder::Watch(std::string scene, std::function<RunProbe(engine::World&)> probe, bool ghost) {
  watched_[std::move(scene)] = Watched{std::move(probe), ghost};
}

void RunRecorder::AfterSceneLoad() {
  auto it = watched_.find(world_.activeScene().name);
  if (!recording_ || it == watched_.end()) return;
  current_ = &it->second;
  const uint32_t hz = static_cast<uint32_t>(std::lround(1.0 / std::max(world_.time().fixedDeltaTime, 1e-4f)));
  Replay r;
  r.physicsIdentity = BuildPhysicsIdentity();
  r.scene = world_.activeScene().name;
  r.vehicle = Store(world_).GetInt(kSelectedVehicle, 0);
  r.seed = seed_;
  r.fixedHz = hz;
  stride_ = PoseStride(hz);
  r.poseHz = static_cast<uint16_t>(std::min<uint32_t>(hz / stride_, kMaxReplayPoseHz));
  run_ = std::move(r);
  steps_ = 0;
  resetsSeen_ = world_.input().resets;
  checkpoints_ = 0;
  levelKnown_ = false;
}

void RunRecorder::BeforeSceneUnload() {
  if (run_) EndRun(ReplayResult::kUnfinished, 0);
  ghost_.reset();
  current_ = nullptr;
}

void RunRecorder::AfterFixedStep() {
  if (!run_ || !current_) return;
  const RunProbe probe = current_->probe(world_);
  if (!levelKnown_) {
    levelKnown_ = true;
    run_->level = probe.level;
    const bool ghostOn = Store(world_).GetInt(kGhostOn, 1) != 0;
    std::optional<Replay> ghost;
    if (nextGhost_ && nextGhost_->scene == run_->scene && nextGhost_->level == run_->level) {
      ghost = std::move(nextGhost_);
    } else if (current_->ghost && ghostOn && library_) {
      ghost = library_->Ghost(run_->scene, run_->level);
    }
    nextGhost_.reset();
    if (ghost) ghost_ = std::make_unique<GhostRider>(world_, std::move(*ghost), run_->fixedHz);
  }
  // A press between the last step and this one came before this one.
  for (; resetsSeen_ < world_.input().resets; ++resetsSeen_) run_->resets.push_back(steps_);
  run_->Append(ReplayHeldBits(world_.input()));
  ++steps_;
  const uint32_t nowMs = static_cast<uint32_t>(std::llround(1000.0 * steps_ / std::max<uint32_t>(run_->fixedHz, 1)));
  // Ten times a second, and at the step that decides the run: a ghost ends where its run did.
  const bool decided = probe.result != ReplayResult::kUnfinished;
  if (probe.rider && ((steps_ - 1) % stride_ == 0 || decided)) {
    const engine::Transform& t = probe.rider->transform();
    run_->poses.push_back(QuantisePose(t.position(), t.rotation()));
  }
  if (ghost_) ghost_->Step(steps_);
  for (; checkpoints_ < probe.checkpoints; ++checkpoints_) {
    run_->splitsMs.push_back(nowMs);
    if (ghost_) ghost_->Checkpoint(checkpoints_, nowMs);
  }
  if (decided) {
    if (ghost_ && probe.result == ReplayResult::kFinished) ghost_->Finish(nowMs);
    EndRun(probe.result, nowMs);
  }
}

std::optional<Replay> RunRecorder::Snapshot() const {
  if (!run_) return lastRun_;
  Replay r = *run_;
  r.timeMs = static_cast<uint32_t>(std::llround(1000.0 * steps_ / std::max<uint32_t>(r.fixedHz, 1)));
  return r;
}

void RunRecorder::Update(float dt) {
  if (ghost_) ghost_->Update(dt);
}

void RunRecorder::EndRun(ReplayResult result, uint32_t timeMs) {
  Replay r = std::move(*run_);
  run_.reset();
  r.result = result;
  // A run left before its result counts its whole length.
  r.timeMs = timeMs ? timeMs : static_cast<uint32_t>(std::llround(1000.0 * steps_ / std::max<uint32_t>(r.fixedHz, 1)));
  if (r.Steps() == 0) return;
  if (r.date == 0)
    r.date =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  engine::LogInfo("Run: {} level {} {} in {} ms", r.scene, r.level,
                  result == ReplayResult::kFinished ? "finished"
                  : result == ReplayResult::kFailed ? "failed"
                                                    : "unfinished",
                  r.timeMs);
  if (library_) lastSaved_ = library_->Save(r);
  lastRun_ = std::move(r);
}

}  // namespace airtime
