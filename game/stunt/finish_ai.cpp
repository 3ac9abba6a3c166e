/*
 * Keeps a handle to the scene's IngameManager and calls its missionFailPanelActie when something
 * tagged "opponent" enters the trigger.
 */
#include "game/stunt/finish_ai.h"

#include "engine/core/world.h"
#include "game/stunt/ingame_manager.h"

namespace airtime {

void FinishAI::Start() { manager = world().FindObjectOfType<IngameManager>(); }

void FinishAI::OnTriggerEnter(engine::Component& otherCollider) {
  if (otherCollider.gameObject().CompareTag("opponent") && manager) manager->missionFailPanelActie();
}

}  // namespace airtime
