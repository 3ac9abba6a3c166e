#include "game/menu/graphics_setting.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/material.h"
#include "game/progress/world_services.h"

namespace airtime {

int StoredGraphics(const engine::ProgressStore& store) {
  if (!store.HasKey(kGraphicsKey)) return kDefaultGraphics;
  const int level = store.GetInt(kGraphicsKey, kDefaultGraphics);
  if (level < 0 || level >= kGraphicsLevels) {
    engine::LogError("\"{}\" is {}, not a graphics level (0 to {}); using {}", kGraphicsKey, level, kGraphicsLevels - 1,
                     kDefaultGraphics);
    return kDefaultGraphics;
  }
  return level;
}

void ApplyGraphics(engine::World& world, int level) {
  auto* render = world.GetService<engine::RenderSettings>();
  if (!render) return;
  // Keeps the index into kDistance in bounds: a level of 5 becomes 2 and gives a distance of 700.
  level = std::clamp(level, 0, kGraphicsLevels - 1);
  // Low drops shadows and pulls the fog in: on two cores of software GL that halves the frame.
  constexpr float kDistance[kGraphicsLevels] = {300, 450, 700};
  render->shadowQuality = level;
  render->drawDistance = kDistance[level];
}

int CycleGraphics(engine::World& world) {
  engine::ProgressStore& store = Store(world);
  // From 2, (2 + 1) % 3 wraps to 0. A missing key counts as 2, so the first press also gives 0.
  const int next = (StoredGraphics(store) + 1) % kGraphicsLevels;
  store.SetInt(kGraphicsKey, next);
  ApplyGraphics(world, next);
  return next;
}

std::string GraphicsCaption(int level) {
  constexpr const char* kNames[kGraphicsLevels] = {"Low", "Medium", "High"};
  return std::string("Graphics: ") + kNames[std::clamp(level, 0, kGraphicsLevels - 1)];
}

int StoredUiScale(const engine::ProgressStore& store) {
  if (!store.HasKey(kUiScaleKey)) return kDefaultUiScale;
  const int percent = store.GetInt(kUiScaleKey, kDefaultUiScale);
  if (percent < kDefaultUiScale || percent > kMaxUiScalePercent) {
    engine::LogError("\"{}\" is {}, not a text size ({} to {}); using {}", kUiScaleKey, percent, kDefaultUiScale,
                     kMaxUiScalePercent, kDefaultUiScale);
    return kDefaultUiScale;
  }
  return percent;
}

void ApplyUiScale(engine::World& world, int percent) {
  if (auto* render = world.GetService<engine::RenderSettings>())
    render->uiScale = static_cast<float>(std::clamp(percent, kDefaultUiScale, kMaxUiScalePercent)) / 100.0f;
}

int CycleUiScale(engine::World& world) {
  engine::ProgressStore& store = Store(world);
  constexpr int kStep = 25;
  // A size between the steps (kept from a hand-edited store) goes on to the next step up.
  const int current = StoredUiScale(store);
  const int next = current >= kMaxUiScalePercent ? kDefaultUiScale : (current / kStep + 1) * kStep;
  store.SetInt(kUiScaleKey, next);
  ApplyUiScale(world, next);
  return next;
}

std::string UiScaleCaption(int percent) { return "Text size: " + std::to_string(percent) + "%"; }

}  // namespace airtime
