#pragma once
// The "Ghost": a see-through copy of the rider's vehicle that rides a kept run's poses, step by
// step from the level's start. It has no body, collider or sound, so it never touches the player's
// world; and its material is its own, so a change to the shared ones (a race's shader swap) leaves
// it as it is. A label under the HUD shows the time against it.

#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/replay/replay_file.h"

namespace airtime {

inline constexpr const char* kGhostName = "Ghost";
inline constexpr const char* kGhostDifferenceName = "GhostDifference";
inline constexpr const char* kGhostMaterialName = "GhostPaint";
inline constexpr float kGhostDifferenceSeconds = 3;

// "-1.24 s" (ahead of the ghost), "+0.80 s" (behind).
std::string FormatGhostDifference(int64_t playerMs, int64_t ghostMs);

class GhostRider {
 public:
  GhostRider(engine::World& world, Replay ghost, uint32_t worldFixedHz);
  ~GhostRider();

  // After the world's step number `step` (1 the first of the level).
  void Step(uint32_t step);
  // The player passed checkpoint `index` (0 the first) at `playerMs`.
  void Checkpoint(int index, uint32_t playerMs);
  void Finish(uint32_t playerMs);
  // Counts the shown difference down on game time.
  void Update(float dt);

  const Replay& ghost() const { return ghost_; }
  engine::GameObject* object() const { return object_.Get(); }

 private:
  void Show(int64_t playerMs, int64_t ghostMs);

  engine::World& world_;
  Replay ghost_;
  uint32_t worldHz_;
  uint32_t stride_;
  engine::Handle<engine::GameObject> object_;
  engine::Handle<engine::Text> label_;
  float shownFor_ = 0;
};

// Pose `pose` of a replay as world values.
engine::Vec3 GhostPosition(const ReplayPose& pose);
engine::Quat GhostRotation(const ReplayPose& pose);
// And back, quantised as the file keeps it.
ReplayPose QuantisePose(engine::Vec3 position, engine::Quat rotation);

}  // namespace airtime
