#pragma once
// The derby scene ("DerbyMode"): the ten arenas from content/arenas, the
// derby manager with its HUD, panels and buttons, and the car, health bar
// and pick-up templates it spawns from.

#include <optional>
#include <vector>

#include "engine/core/world.h"
#include "game/derby/derby_arena.h"

namespace airtime {

inline constexpr const char* kDerbySceneName = "DerbyMode";
inline constexpr int kDerbyPlayerCars = 5;
inline constexpr int kDerbyOpponentCars = 8;
// The health pick-up's layer; AI cars never meet it, so it cannot hand the chase on.
inline constexpr int kPickUpLayer = 12;

// The shipped arenas (content/arenas); one with errors is left out, its errors logged.
void BuildDerbyScene(engine::World& world);
// The scene over the given arenas, entry i being level i + 1 (benchmarks, tests).
void BuildDerbySceneFrom(engine::World& world, const std::vector<std::optional<ArenaData>>& arenas);
// The scene and its templates: "DerbyCar0" to "DerbyCar4", "OpponentCar0" to
// "OpponentCar7", "DerbyHealthBar" and "HealthPickUp".
void RegisterDerbyScene(engine::World& world, int buildIndex);

}  // namespace airtime
