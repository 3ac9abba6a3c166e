#pragma once
// The game's one way of sending an analytics design event.

#include <string>
#include <string_view>

namespace engine {
class EventAnalytics;
}

namespace airtime {

class CustomAnalytics {
 public:
  // Sends `name` with every space made "_" and logs "Analytics: <name>"; a missing or failing
  // service is logged as "Analytics: Error in Analytics: <message>" and never reaches the caller.
  static void logDesignEvent(engine::EventAnalytics* analytics, std::string_view name);

  // `name` with every space replaced by "_".
  static std::string DesignEventName(std::string_view name);
};

}  // namespace airtime
