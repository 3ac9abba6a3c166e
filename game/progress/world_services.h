#pragma once
// The world services game code reads. InstallGame puts them into the world;
// every game library reaches them through here, so none links the scenes.

#include <stdexcept>

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/services/event_analytics.h"
#include "engine/store/progress_store.h"

namespace airtime {

// The progress store; throws std::logic_error (a hook logs it) when the world has none.
inline engine::ProgressStore& Store(const engine::World& world) {
  auto* s = world.GetService<engine::ProgressStore>();
  if (!s) throw std::logic_error("no progress store in this world");
  return *s;
}

// The device; throws std::logic_error when the world has none.
inline engine::Device& DeviceOf(const engine::World& world) {
  auto* d = world.GetService<engine::Device>();
  if (!d) throw std::logic_error("no device in this world");
  return *d;
}

// Marks a world that rides a recorded run again (the replay viewer's): its events were sent when it was
// ridden, so it sends none.
struct ReplayRide {};

// The event-analytics service, or null.
inline engine::EventAnalytics* Analytics(const engine::World& world) {
  return world.GetService<engine::EventAnalytics>();
}

}  // namespace airtime
