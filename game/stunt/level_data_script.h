#pragma once
// The level record: one on the root object of each stunt level's course.
// The scene keeps every level root inactive; the manager activates one.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace airtime {

class LevelDataScript : public engine::Component {
 public:
  // Parent of the path points: every active descendant, depth first, is one point.
  engine::Handle<engine::GameObject> checkpoints;
  // Where and how the bike is spawned.
  engine::Handle<engine::GameObject> spawnPoint;
  // The checkpoint markers shown one after another as the rider passes path points.
  std::vector<engine::Handle<engine::GameObject>> CheckPointsArea;
  // The camera's starting anchor; deactivated once the bike camera takes over.
  engine::Handle<engine::GameObject> CameraPosition;
  // Time limit in seconds.
  float LevelTimer = 120;
  // The completion effect switched on at the finish.
  engine::Handle<engine::GameObject> Compparticles;
};

}  // namespace airtime
