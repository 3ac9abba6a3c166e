#include "game/replay/replay_session.h"

#include <bit>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "game/replay/ghost_rider.h"

namespace airtime {
namespace {

uint64_t Mix(uint64_t hash, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    hash ^= (bits >> (8 * i)) & 0xFF;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

uint8_t ReplayHeldBits(const engine::InputState& input) {
  uint8_t bits = input.autopilot ? kReplayAutopilotBit : 0;
  for (int i = 0; i < engine::kVehicleInputCount; ++i)
    if (input.Held(static_cast<engine::VehicleInput>(i))) bits |= static_cast<uint8_t>(1u << i);
  return bits;
}

uint64_t HashPoses(engine::World& world, uint64_t hash) {
  std::vector<engine::GameObject*> stack;
  for (engine::GameObject* root : world.RootObjects()) {
    stack.push_back(root);
    while (!stack.empty()) {
      engine::GameObject* o = stack.back();
      stack.pop_back();
      // The ghost and its time only show a run already ridden: they are no part of the simulation.
      if (o->name() == kGhostName || o->name() == kGhostDifferenceName) continue;
      // Only bodies: cameras and the interface follow the frames, which a window times as it can.
      if (o->GetComponent<engine::RigidBody>()) {
        const engine::Vec3 p = o->transform().position();
        const engine::Quat q = o->transform().rotation();
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) hash = Mix(hash, v);
      }
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
  }
  return hash;
}

void ReplaySession::Record(engine::World& world, Replay header) {
  world_ = &world;
  replay_ = std::move(header);
  replay_.runs.clear();
  replay_.resets.clear();
  resetsSeen_ = world.input().resets;
  playing_ = false;
  world.SetBeforeFixedStep([this] { BeforeStep(); });
}

void ReplaySession::Play(engine::World& world, Replay replay, bool quitAtEnd) {
  world_ = &world;
  replay_ = std::move(replay);
  playing_ = true;
  quitAtEnd_ = quitAtEnd;
  world.SetBeforeFixedStep([this] { BeforeStep(); });
}

void ReplaySession::BeforeStep() {
  engine::World& world = *world_;
  if (ended_) {
    if (playing_) world.input().ReleaseAll();
    return;
  }
  if (!playing_) {
    // A replay rides one scene: another loaded (a menu, the next level) ends it.
    if (world.activeScene().name != replay_.scene) {
      engine::LogInfo("Replay: recording ended after {} steps: the scene changed to '{}'", steps_,
                      world.activeScene().name);
      ended_ = true;
      return;
    }
    for (; resetsSeen_ < world.input().resets; ++resetsSeen_) replay_.resets.push_back(steps_);
    if (hashPoses_) poseHash_ = HashPoses(world, poseHash_);
    replay_.Append(ReplayHeldBits(world.input()));
    ++steps_;
    return;
  }
  engine::InputState& input = world.input();
  // Pressed where the rider pressed it: between the steps it came between, before the poses are taken.
  for (; nextReset_ < replay_.resets.size() && replay_.resets[nextReset_] <= steps_; ++nextReset_) {
    std::string why;
    if (!engine::PressButton(world, "ResetCar", &why))
      engine::LogError("Replay: Reset at step {} not pressed: {}", steps_, why);
  }
  // Every pose before each ridden step, and once after the last: as a recording folds them.
  if (hashPoses_) poseHash_ = HashPoses(world, poseHash_);
  if (run_ >= replay_.runs.size()) {
    engine::LogInfo("Replay: its {} steps have been ridden", steps_);
    ended_ = true;
    input.ReleaseAll();
    input.autopilot = false;
    if (quitAtEnd_) world.RequestQuit();
    return;
  }
  const uint8_t held = replay_.runs[run_].held;
  input.ReleaseAll();
  for (int i = 0; i < engine::kVehicleInputCount; ++i)
    input.Set(static_cast<engine::VehicleInput>(i), (held >> i) & 1u);
  input.autopilot = (held & kReplayAutopilotBit) != 0;
  ++steps_;
  if (++inRun_ >= replay_.runs[run_].steps) {
    ++run_;
    inRun_ = 0;
  }
}

Replay ReplaySession::Finish() {
  if (world_ && !finished_) {
    finished_ = true;
    if (hashPoses_ && !playing_ && !ended_) poseHash_ = HashPoses(*world_, poseHash_);
    world_->SetBeforeFixedStep({});
  }
  Replay r = replay_;
  r.timeMs = static_cast<uint32_t>(std::llround(1000.0 * r.Steps() / std::max<uint32_t>(r.fixedHz, 1)));
  return r;
}

}  // namespace airtime
