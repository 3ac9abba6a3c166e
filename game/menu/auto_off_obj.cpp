/*
 * Enabling the object starts a named timer that deactivates that same object.
 */
#include "game/menu/auto_off_obj.h"

#include "engine/core/game_object.h"

namespace airtime {

void AutoOFFObj::OnEnable() {
  Schedule("offObj", kSeconds, [this] { gameObject().SetActive(false); });
}

}  // namespace airtime
