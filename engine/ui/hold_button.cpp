#include "engine/ui/hold_button.h"

#include "engine/core/world.h"

namespace engine {

void HoldButton::SetHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  auto listeners = onHold_;
  for (auto& l : listeners) world().Guarded(*this, "HoldButton.onHold", [&] { l(held); });
}

}  // namespace engine
