#pragma once
// The race scene ("SecondMode"): the ten race levels from the course files,
// the race manager, the HUD with the start lights and the place, the panels,
// and the templates it spawns: the player's bikes "RaceBike0" to "RaceBike4"
// and the opponents "Opponent0" to "Opponent4".

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "game/course/course_data.h"
#include "game/race/level_data_race_mode_script.h"
#include "game/scenes/menu_scene.h"

namespace airtime {

inline constexpr int kRaceOpponentTemplates = 5;
inline constexpr const char* kRaceSceneName = "SecondMode";

// "RaceLevel3": the root object of race level 3 (scenarios and tests find it by name).
std::string RaceLevelRootName(int level);

// Builds one race course under `parent`, inactive, with its level record:
// spawn points (player, then the grid), routes, the finish line and camera places.
LevelDataRaceModeScript* BuildRaceLevel(engine::World& world, const CourseData& course, engine::GameObject* parent);

// The race level records from the course files: entry 0 empty, entry N level N
// (empty where a file has errors, its errors logged).
std::vector<engine::Handle<LevelDataRaceModeScript>> BuildRaceLevels(engine::World& world, engine::GameObject& parent);

void BuildRaceScene(engine::World& world);
// Registers the scene at its build index and the bike templates it spawns.
void RegisterRaceScene(engine::World& world);

}  // namespace airtime
