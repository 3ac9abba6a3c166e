#pragma once
// The record of one race level, on the level's root object. The scene keeps
// every level root inactive; the race manager activates the one it plays.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/vehicles/waypoint_container.h"

namespace airtime {

class LevelDataRaceModeScript : public engine::Component {
 public:
  // Where LevelFinished puts the camera rig.
  engine::Handle<engine::GameObject> finishCameraTargetPosition;
  // Its active descendants, depth first, are the rider's checkpoints.
  engine::Handle<engine::GameObject> checkpoints;
  // Entry 0 the player's start, entry k + 1 opponent k's.
  std::vector<engine::Handle<engine::GameObject>> spawnPoint;
  int totalAICars = 0;
  // Not read by the race logic.
  std::vector<engine::Handle<engine::GameObject>> CheckPointsArea;
  // The intro camera's place; SkipBtn deactivates it.
  engine::Handle<engine::GameObject> CameraPosition;
  float LevelTimer = 120;
  // Entry k is opponent k's route.
  std::vector<engine::Handle<engine::WaypointContainer>> waypoints;
};

}  // namespace airtime
