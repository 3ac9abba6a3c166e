#pragma once
// Marks a root object whose UI is drawn above every scene's UI: what the
// platform puts over the game (ads, the consent form), whatever scene loads
// after it.

#include "engine/core/component.h"

namespace engine {

class ScreenOverlay : public Component {
 public:
  // Overlays with a higher layer are drawn above those with a lower one.
  int layer = 0;
};

}  // namespace engine
