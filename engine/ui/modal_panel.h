#pragma once
// Marks a panel, dialog or cover that is modal while it is active: it is
// drawn above every element of its screen layer that is not modal itself
// (hint arrows, health bars, effects, on-screen pads), a backdrop dims what
// lies beneath, and nothing beneath takes a press anywhere on the screen.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class ModalPanel : public Component {
 public:
  Color backdrop{0, 0, 0, 0.45f};
};

}  // namespace engine
