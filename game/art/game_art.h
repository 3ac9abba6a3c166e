#pragma once
// The game's art for the window backend: picks each object's model by what
// it is (a bike controller draws a bike, a car controller a car in its damage
// state, course pieces their textured boxes), poses the riders, lays scenery
// round the courses by the scene's environment and draws the UI pictures.

#include <memory>

#include "engine/render/art.h"

namespace airtime {

// The material float a scene sets on a car's paint to show damage: 0 whole, 1 dented, 2 wrecked.
inline constexpr const char* kDamageProperty = "_Damage";

std::shared_ptr<engine::Art> CreateGameArt();

}  // namespace airtime
