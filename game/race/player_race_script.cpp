#include "game/race/player_race_script.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "game/race/race_mode_igm.h"
#include "game/stunt/checkpoint_gate.h"

namespace airtime {

namespace {

// Parents come before their children in the list, and an inactive object hides its whole subtree,
// even descendants that are active themselves.
void CollectActive(engine::GameObject& parent, std::vector<engine::Handle<engine::GameObject>>& out) {
  for (engine::GameObject* child : parent.children()) {
    if (!child->activeSelf()) continue;
    out.emplace_back(child);
    CollectActive(*child, out);
  }
}

}  // namespace

void PlayerRaceScript::Start() {
  riderController = GetComponent<engine::BikeController>();
  RB = GetComponent<engine::RigidBody>();
  managerScript = world().FindObjectOfType<RaceModeIGM>();
  if (RaceModeIGM* manager = managerScript.Get())
    if (LevelDataRaceModeScript* record = manager->ActiveRecord()) PathGroup = record->checkpoints;
  GetPathPoints();
  if (counter >= 0 && static_cast<size_t>(counter) < path.size()) Target = path[static_cast<size_t>(counter)];
  lastPosition_ = transform().position();
}

void PlayerRaceScript::GetPathPoints() {
  path.clear();
  if (engine::GameObject* group = PathGroup.Get()) CollectActive(*group, path);
}

void PlayerRaceScript::Update() { NextPoint(); }

void PlayerRaceScript::NextPoint() {
  const engine::Vec3 now = transform().position();
  const engine::Vec3 before = std::exchange(lastPosition_, now);
  // A checkpoint passed wide or jumped counts once a later one is passed.
  const int count = static_cast<int>(path.size());
  for (int i = count - 2; i >= std::max(counter, 0); --i) {
    const engine::GameObject* point = path[static_cast<size_t>(i)].Get();
    if (!point || !PassesCheckpoint(*point, before, now, DstanceFromPoint)) continue;
    counter = i + 1;
    Target = path[static_cast<size_t>(counter)];
    return;
  }
}

void PlayerRaceScript::OnTriggerEnter(engine::Component& otherCollider) {
  if (!otherCollider.gameObject().CompareTag(kOutOfBoundsTag)) return;
  if (RaceModeIGM* manager = managerScript.Get(); manager && manager->GameFinished) return;
  Respawn();
}

void PlayerRaceScript::Respawn() {
  if (RaceModeIGM* manager = managerScript.Get(); manager && manager->GameFinished) return;
  if (engine::RigidBody* body = RB.Get()) body->SetVelocity(engine::Vec3::Zero());
  // Before the first checkpoint there is none behind: the bike goes back to its
  // start, facing the first checkpoint.
  engine::Vec3 at;
  if (counter >= 1 && static_cast<size_t>(counter) <= path.size() && path[static_cast<size_t>(counter - 1)]) {
    at = path[static_cast<size_t>(counter - 1)]->transform().position();
  } else if (RaceModeIGM* manager = managerScript.Get(); manager && manager->ActiveRecord() &&
                                                         !manager->ActiveRecord()->spawnPoint.empty() &&
                                                         manager->ActiveRecord()->spawnPoint.front()) {
    at = manager->ActiveRecord()->spawnPoint.front()->transform().position();
  } else {
    engine::LogError("PlayerRaceScript: no checkpoint reached and no spawn point to go back to; the bike stays");
    at = transform().position();
  }
  transform().SetPosition(at);
  lastPosition_ = at;
  if (RaceModeIGM* manager = managerScript.Get(); manager && manager->cameraRig)
    manager->cameraRig->transform().SetPosition(at);
  if (static_cast<size_t>(counter) < path.size() && path[static_cast<size_t>(counter)]) {
    const engine::Vec3 next = path[static_cast<size_t>(counter)]->transform().position();
    if (engine::Distance(next, at) > 1e-3f) transform().LookAt(next, engine::Vec3::Up());
  }
}

}  // namespace airtime
