#pragma once
// A message that hides itself 2 s after each time it is shown (the menu's locked-mode messages).

#include "engine/core/component.h"

namespace airtime {

class FreeModeLockMsgFalse : public engine::Component {
 public:
  static constexpr float kSeconds = 2.0f;

  // Schedules the object's deactivation; an earlier hide by other means cancels nothing.
  void OnEnable() override;
};

}  // namespace airtime
