#pragma once
// The course of one stunt level as the scenes build it: its root object with
// the level record, path points, markers, spawn point, camera anchor and
// trigger zones. The scenes build their levels from the course files (see
// game/scenes/stunt_courses.h); the in-code course here stands in where those
// are missing, and for scenes that tests put together by hand.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/stunt/level_data_script.h"

namespace airtime {

enum class LevelSet { kCareer, kFreeRide, kRacing };

struct LevelCourse {
  engine::GameObject* root = nullptr;  // inactive until the manager picks it
  LevelDataScript* record = nullptr;   // on root
};

// The name of a level's root object in the stunt scenes: "Level4",
// "RacingLevel2", "FreeRide1" (scenarios and tests find levels by it).
std::string LevelRootName(LevelSet levelSet, int levelNumber);

// Builds the in-code stand-in course of level `levelNumber` of `levelSet`
// under `parent`, its root inactive: a straight along world yaw 0 with a
// push, a loop, a fall zone and the finish. The free-ride set has one
// course, number 1.
LevelCourse BuildLevelCourse(engine::World& world, LevelSet levelSet, int levelNumber, engine::GameObject* parent);

}  // namespace airtime
