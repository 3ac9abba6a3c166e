#pragma once
// Screen layout of a stunt scene's canvas: where the HUD, the panels and
// their buttons sit on a landscape screen, the captions the buttons show,
// and the on-screen riding controls. Runs over the objects the scene
// builder made, by name, so the builder stays about behaviour.

#include "engine/core/world.h"

namespace airtime {

void LayOutStuntHud(engine::World& world);
// How Escape and Enter treat the level screens the scene has: on the riding screen Escape pauses and Enter
// skips the intro (or starts the derby); on the pause panel Escape resumes; on a result, time-up or old-bike
// panel Escape does nothing, their buttons decide.
void AddLevelPageKeys(engine::World& world);

}  // namespace airtime
