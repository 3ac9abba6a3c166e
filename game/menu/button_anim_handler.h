#pragma once
// Attention animations on menu buttons that play on the first launch only.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace airtime {

class ButtonAnimHandler : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> animOnce;

  // First start: writes "animonce" 1 and lets the animations play; later starts disable their animators.
  void Start() override;
};

}  // namespace airtime
