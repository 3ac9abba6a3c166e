#pragma once
// The player's graphics choice for slower machines: shadows, their quality and
// the draw distance, as one level kept in the progress store and applied to
// the renderer's settings at start and whenever the settings page changes it;
// and the size of texts and buttons, for players who read small text badly.

#include <string>
#include <string_view>

#include "engine/core/world.h"
#include "engine/store/progress_store.h"

namespace airtime {

// Stored as 0 low, 1 medium, 2 high.
inline constexpr std::string_view kGraphicsKey = "Graphics";
inline constexpr int kGraphicsLevels = 3;
inline constexpr int kDefaultGraphics = 2;

// The stored level, or the default when none is stored or the stored one is out of range (logged).
int StoredGraphics(const engine::ProgressStore& store);
// Sets the world's render settings to that level (clamped).
void ApplyGraphics(engine::World& world, int level);
// The next level round (high, low, medium, high...), stored and applied; returns it.
int CycleGraphics(engine::World& world);
// "Graphics: High" and so on.
std::string GraphicsCaption(int level);

// The size of texts and buttons, in percent of the size they were drawn for.
inline constexpr std::string_view kUiScaleKey = "UIScale";
inline constexpr int kDefaultUiScale = 100;
inline constexpr int kMaxUiScalePercent = 150;

// The stored size, or the default when none is stored or the stored one is outside 100-150 (logged).
int StoredUiScale(const engine::ProgressStore& store);
// Sets the world's render settings to that size (clamped).
void ApplyUiScale(engine::World& world, int percent);
// The next size of 100, 125 and 150 round, stored and applied; returns it.
int CycleUiScale(engine::World& world);
// "Text size: 125%".
std::string UiScaleCaption(int percent);

}  // namespace airtime
