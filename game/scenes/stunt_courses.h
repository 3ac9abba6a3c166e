#pragma once
// The stunt scenes' levels from the course files: each loaded course built
// into scene objects (game/course) with the stunt components its level needs
// (game/stunt): the level record, per-point speeds, the zones' settings, the
// jump camera, FinishAI and the intro flyby.

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "game/course/course_data.h"
#include "game/stunt/level_course.h"
#include "game/stunt/level_data_script.h"

namespace airtime {

// Builds `course` under `parent`, its root inactive until the manager plays it.
LevelCourse BuildStuntCourse(engine::World& world, const CourseData& course, engine::GameObject* parent);

// Gives each path point under `checkpoints` (one per `course.path` entry, in
// order) the gate across the road it stands on.
void AddCheckpointGates(const CourseData& course, engine::GameObject& checkpoints);

// The level records of `set` from the course files, built under `parent`:
// element 0 empty, element N level N (the free-ride set: its course at 1).
// A level whose file has errors stays empty, its errors logged; when no file
// of the set loads at all, `fallbackCount` stand-in courses take their place.
std::vector<engine::Handle<LevelDataScript>> BuildStuntLevels(engine::World& world, LevelSet set,
                                                              engine::GameObject& parent, int fallbackCount);

}  // namespace airtime
