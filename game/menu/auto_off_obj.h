#pragma once
// An object that hides itself 5 s after each time it is shown.

#include "engine/core/component.h"

namespace airtime {

class AutoOFFObj : public engine::Component {
 public:
  static constexpr float kSeconds = 5.0f;

  // Schedules the object's deactivation; an earlier hide by other means cancels nothing.
  void OnEnable() override;
};

}  // namespace airtime
