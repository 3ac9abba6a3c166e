#pragma once
// On a new player's first ride (career level 1 before it is won) the riding
// keys show on screen for a few seconds, read from the bindings as they are.

#include "engine/core/component.h"
#include "engine/core/input_state.h"

namespace airtime {

class KeysHint : public engine::Component {
 public:
  static constexpr float kSeconds = 8;
  // "Up throttle   Down brake   Left / Right steer   Q / E lean   Esc pause".
  static std::string Text(const engine::InputBindings& bindings);

  void Start() override;
};

}  // namespace airtime
