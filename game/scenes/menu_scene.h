#pragma once
// The main menu scene ("MainMenu", build index 1) with the garage's vehicle
// models, and the stand-in for the race scene until that mode is built.

#include <array>
#include <cstdint>

#include "engine/core/world.h"
#include "engine/ui/material.h"

namespace airtime {

inline constexpr int kSecondModeIndex = 5;
inline constexpr int kDerbyModeIndex = 6;

// Buttons per level list (level 1 up); each list reaches its mode's last level.
inline constexpr int kCareerLevelCount = 16;
inline constexpr int kRacingSetLevelCount = 8;
inline constexpr int kRaceLevelCount = 10;
inline constexpr int kDerbyLevelCount = 10;

// Garage prices, equal to the in-level offer's for the bike each career stage demands
// (levels 4, 8, 11 and 14), which the career's bonuses pay for just in time.
inline constexpr std::array<int32_t, 5> kVehiclePrices = {0, 10000, 18000, 26000, 34000};

// Registers "MainMenu" and the garage models "GarageBike0" to "GarageBike4".
void RegisterMenuScenes(engine::World& world);

void BuildMainMenu(engine::World& world);

// Vehicle `index`'s paint, shared by the garage model and the bike ridden in a level, so a
// recolour in the garage shows on the road for the rest of the run (empty without a library).
engine::MaterialRef BikePaint(engine::World& world, int index);
// The settings button's caption for the ghost setting.
std::string GhostCaption(bool on);

}  // namespace airtime
