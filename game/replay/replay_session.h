#pragma once
// Records the vehicle inputs of a run at every fixed game step, or plays a replay's back in their
// place, through the world's before-fixed-step hook.

#include <cstdint>
#include <optional>

#include "engine/core/world.h"
#include "game/replay/replay_file.h"

namespace airtime {

// The held bits of `input` as a replay keeps them.
uint8_t ReplayHeldBits(const engine::InputState& input);

// FNV-1a over the bits of every rigid body's world position and rotation, in hierarchy order.
uint64_t HashPoses(engine::World& world, uint64_t hash);

class ReplaySession {
 public:
  // Records from the next fixed step until the scene changes; `header` carries all but the inputs.
  void Record(engine::World& world, Replay header);
  // Plays `replay`'s inputs from the next fixed step; past its end the inputs are released, and
  // with `quitAtEnd` the game is asked to quit.
  void Play(engine::World& world, Replay replay, bool quitAtEnd);
  // Folds every object's pose into poseHash() at each step (and once more in Finish).
  void SetHashPoses(bool on) { hashPoses_ = on; }

  // The recording so far, its time from the steps taken.
  Replay Finish();
  uint64_t poseHash() const { return poseHash_; }
  uint32_t steps() const { return steps_; }
  bool ended() const { return ended_; }

 private:
  void BeforeStep();

  engine::World* world_ = nullptr;
  Replay replay_;
  bool playing_ = false;
  bool quitAtEnd_ = false;
  bool ended_ = false;
  bool hashPoses_ = false;
  bool finished_ = false;
  uint64_t poseHash_ = 14695981039346656037ull;
  uint32_t steps_ = 0;
  size_t run_ = 0;
  uint32_t inRun_ = 0;
  uint32_t resetsSeen_ = 0;  // recording: the input's count of Reset presses at the last step
  size_t nextReset_ = 0;     // playing: the first of the replay's resets not yet pressed
};

}  // namespace airtime
