#pragma once
// Rides a bike (or anything a DriveBrain can drive) along a path of points:
// aims at the first point at least clamp(0.5 v, 4, 9) m ahead, holds a target
// speed and brakes beforehand to sqrt(turnAcceleration / curvature) for turns.
// Used for the player's bike while world().input().autopilot is on (the
// scenario command "autopilot on" and the level-validation runs).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/vehicles/drive_command.h"

namespace engine {

class BikeAutopilot : public Component, public DriveBrain {
 public:
  bool loop = false;               // after the last point, on to the first
  float targetSpeed = 16;          // m/s on straights and into jumps
  float lookAheadPerSpeed = 0.5f;  // s: aim distance per m/s...
  float minLookAhead = 4;          // ...kept within these, m
  float maxLookAhead = 9;
  float turnAcceleration = 6.5f;  // m/s² of sideways acceleration allowed in a turn
  float planDeceleration = 6;     // m/s² assumed when braking ahead of a turn
  float minTurnSpeed = 4;         // m/s: never plans slower than this
  float planDistance = 80;        // m of path looked at for turns
  // Drives only while the world's input has the autopilot on; false drives always.
  bool onlyWithAutopilotInput = true;

  // The path, in order; the ride starts again at its first stretch.
  void SetPath(std::vector<Vec3> points);
  // The path from the positions of objects now (empty handles are skipped).
  void SetPathFromObjects(const std::vector<Handle<GameObject>>& objects);
  const std::vector<Vec3>& path() const { return path_; }
  // Index of the path point the current stretch starts at.
  int segment() const { return segment_; }
  // Past the last point of a path that does not loop.
  bool finished() const { return finished_; }
  Vec3 aimPoint() const { return aim_; }
  // The speed the autopilot holds at this moment, m/s.
  float speedTarget() const { return speedTarget_; }

  bool Decide(const VehicleView& vehicle, DriveCommand& out) override;

 private:
  void Advance(Vec3 position);
  size_t Next(size_t i) const { return loop ? (i + 1) % path_.size() : i + 1; }

  void ComputeCurvature();

  std::vector<Vec3> path_;
  std::vector<float> curvature_;  // per point, 1/m, horizontal
  bool curvatureLoop_ = false;    // the `loop` the curvature was worked out for
  int segment_ = 0;
  bool finished_ = false;
  Vec3 aim_;
  float speedTarget_ = 0;
};

}  // namespace engine
