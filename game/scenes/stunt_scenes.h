#pragma once
// The three stunt scenes: career levels (build index 2), free ride
// ("FreeMode", 3) and the racing stunt set (4), with the bike templates
// "bike0" to "bike4" and the flying coin "CoinIcon".

#include "engine/core/world.h"
#include "game/scenes/stunt_bike_settings.h"

namespace airtime {

inline constexpr const char* kCareerSceneName = "StuntCareer";
inline constexpr const char* kFreeModeSceneName = "FreeMode";
inline constexpr const char* kRacingSetSceneName = "StuntRacing";
inline constexpr int kCareerStuntLevelCount = 16;
inline constexpr int kRacingStuntLevelCount = 8;
inline constexpr int kBikeCount = 5;

// Registers the three scenes and the templates they spawn.
void RegisterStuntScenes(engine::World& world);

void BuildCareerStuntScene(engine::World& world);
void BuildFreeModeScene(engine::World& world);
void BuildRacingStuntScene(engine::World& world);

}  // namespace airtime
