/*
 * Enabling the message starts a named timer that deactivates its own object.
 */
#include "game/menu/free_mode_lock_msg_false.h"

#include "engine/core/game_object.h"

namespace airtime {

void FreeModeLockMsgFalse::OnEnable() {
  Schedule("offObj", kSeconds, [this] { gameObject().SetActive(false); });
}

}  // namespace airtime
