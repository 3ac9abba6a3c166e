/*
 * Launches the analytics SDK's dependency check without waiting for it, and reports through the
 * log. A world without the platform service gets a log line and no check.
 */
#include "game/startup/analytics_initial.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/analytics_platform.h"

namespace airtime {

void AnalyticsInitial::Start() {
  engine::LogError("AnalyticsInitial: checking the analytics SDK's dependencies");
  engine::AnalyticsPlatform* platform = world().GetService<engine::AnalyticsPlatform>();
  if (!platform) {
    engine::LogError("AnalyticsInitial: this world has no analytics SDK to check");
    return;
  }
  // The completion writes only log lines, so it may run on the SDK's thread.
  platform->CheckAndFixDependenciesAsync([](engine::DependencyStatus status) {
    // Success adds no line. The completion captures nothing of the component, so it does not
    // matter whether that still exists.
    if (status == engine::DependencyStatus::kAvailable) return;
    engine::LogError("AnalyticsInitial: the analytics SDK is not to be used");
    engine::LogError("AnalyticsInitial: could not resolve its dependencies: {}", engine::DependencyStatusName(status));
  });
}

}  // namespace airtime
