/*
 * Opponent crossings raise a running count, and a player crossing hands that count to the race
 * manager. An opponent's own call passes the count before it is raised, so it reports only what
 * was counted ahead of it.
 */
#include "game/race/finish_line.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/race/race_mode_igm.h"

namespace airtime {

void FinishLine::Start() { GameMAnager = world().FindObjectOfType<RaceModeIGM>(); }

void FinishLine::OnTriggerEnter(engine::Component& otherCollider) {
  engine::GameObject& car = otherCollider.gameObject();
  RaceModeIGM* manager = GameMAnager.Get();
  if (car.CompareTag(kPlayerTag)) {
    if (manager)
      manager->CheckPosition(position, 0, &car);
    else
      engine::LogError("FinishLine '{}': the player crossed, but the scene has no RaceModeIGM", name());
  } else if (car.CompareTag(kOpponentTag)) {
    if (manager) manager->CheckPosition(position, 1, &car);
    ++position;
  }
}

}  // namespace airtime
