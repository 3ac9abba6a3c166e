/*
 * Sends design events under names without spaces and keeps analytics failures away from gameplay.
 * The name is cleaned, recorded and then logged, all inside one try block.
 */
#include "game/progress/custom_analytics.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/services/event_analytics.h"

namespace airtime {

std::string CustomAnalytics::DesignEventName(std::string_view name) {
  std::string event(name);
  std::replace(event.begin(), event.end(), ' ', '_');
  return event;
}

void CustomAnalytics::logDesignEvent(engine::EventAnalytics* analytics, std::string_view name) {
  try {
    const std::string event = DesignEventName(name);
    // Thrown so that a missing service takes the same logging path as a failing one.
    if (analytics == nullptr) throw std::runtime_error("no event-analytics service");
    analytics->RecordEvent(event);
    // Reached only when RecordEvent did not throw.
    engine::LogInfo("Analytics: {}", event);
  } catch (const std::exception& e) {
    engine::LogError("Analytics: Error in Analytics: {}", e.what());
  } catch (...) {
    engine::LogError("Analytics: Error in Analytics: unknown failure");
  }
}

}  // namespace airtime
