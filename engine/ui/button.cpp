/*
 * Runs a button's listeners through the world's guarded call, and lets callers press a button by
 * its object's name.
 */
#include "engine/ui/button.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

bool Button::Press() {
  if (!CanPress()) return false;
  // A listener may rebind the button; run the list as it was pressed.
  auto listeners = onClick_;
  for (auto& l : listeners) world().Guarded(*this, "Button.onClick", l);
  return true;
}

bool PressButton(World& world, std::string_view name, std::string* error) {
  bool sawObject = false;
  for (Button* b : world.FindObjectsOfType<Button>()) {
    if (b->gameObject().name() != name) continue;
    sawObject = true;
    // A namesake that cannot be pressed does not end the search; it only changes the error
    // reported if none can.
    if (b->CanPress()) return b->Press();
  }
  if (error) {
    *error = sawObject ? "button '" + std::string(name) + "' is active but not interactable"
                       : "no active button named '" + std::string(name) + "'";
  }
  return false;
}

}  // namespace engine
