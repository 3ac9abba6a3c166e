#pragma once
// The build's scene list: build indexes and names as the game loads them.

#include "engine/core/world.h"

namespace airtime {

inline constexpr int kStartSceneIndex = 0;
inline constexpr int kMainMenuIndex = 1;
inline constexpr const char* kMainMenuName = "MainMenu";

void RegisterScenes(engine::World& world);

}  // namespace airtime
