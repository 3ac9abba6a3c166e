#pragma once
// The record of one derby arena, on the arena's root object. The derby scene
// keeps every arena root inactive; the manager activates the chosen one.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/vehicles/waypoint_container.h"

namespace airtime {

class LevelDataDerbyModeScript : public engine::Component {
 public:
  // Entry 0: the player's start and return point; entry k + 1: AI car k's start.
  std::vector<engine::Handle<engine::GameObject>> spawnPoint;
  // Where the health pick-up may appear; one at random each time.
  std::vector<engine::Handle<engine::GameObject>> HealthSpawnPoint;
  int totalAICars = 0;
  float LevelTimer = 120;
  // Entry k: AI car k's route.
  std::vector<engine::Handle<engine::WaypointContainer>> waypoints;
  // Index into the manager's enviornmentMeshRenderer of the re-skinned renderer.
  int enviornmentno = 0;
  // Delay before a health pick-up is placed, after the release and after each pick-up.
  float respawningTime = 20;
  // Maximum speed of every AI driver, km/h.
  int Aispeed = 40;
  // Distance at which an AI driver counts a waypoint as passed, m.
  int nextwaypoinypassRadius = 5;
};

}  // namespace airtime
