#pragma once
// The analytics start-up check: when its scene starts, and only if it is
// switched on then, the event-analytics SDK checks its platform dependencies.
// Nothing depends on the result; its completion only writes log lines.

#include "engine/core/component.h"

namespace airtime {

class AnalyticsInitial : public engine::Component {
 public:
  void Start() override;
};

}  // namespace airtime
