/*
 * Moves an object from point to point and gives control back to the manager at the end. Start
 * gathers the points; Move, run each frame, steps towards the current one and advances on reaching
 * it. LastPoint is set in one frame and acted on at the start of the next.
 */
#include "game/stunt/path_follow.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/stunt/ingame_manager.h"

namespace airtime {

namespace {

// Parents come before their children, and an inactive object leaves out everything below it.
void CollectActive(const engine::GameObject& parent, std::vector<engine::Handle<engine::GameObject>>& out) {
  for (engine::GameObject* child : parent.children()) {
    if (!child->activeInHierarchy()) continue;
    out.emplace_back(child);
    CollectActive(*child, out);
  }
}

float HorizontalDistance(engine::Vec3 a, engine::Vec3 b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

engine::Vec3 MoveTowards(engine::Vec3 from, engine::Vec3 to, float maxStep) {
  const engine::Vec3 delta = to - from;
  const float length = delta.Length();
  // Arrives exactly instead of overshooting: 0.3 units left with a step of 0.5 gives `to`. The
  // zero test keeps the division below defined.
  if (length <= maxStep || length == 0) return to;
  return from + delta / length * maxStep;
}

}  // namespace

void pathFollow::Start() {
  path.clear();
  if (engine::GameObject* group = PathGroup.Get()) CollectActive(*group, path);
  managerScript = world().FindObjectOfType<IngameManager>();
  if (path.empty()) {
    engine::LogError("pathFollow on '{}': no path points below {}; handing over at once", gameObject().name(),
                     PathGroup ? "'" + PathGroup->name() + "'" : std::string("an empty PathGroup"));
    // Set here so that the first Move calls SkipBtn even though there is nothing to follow.
    LastPoint = true;
  }
}

void pathFollow::Move() {
  if (LastPoint) {
    if (managerScript) managerScript->SkipBtn();
    gameObject().SetActive(false);
  }
  if (path.empty()) return;
  // An index set from outside the path's range restarts at the first point.
  if (currentPathObject < 0 || static_cast<size_t>(currentPathObject) >= path.size()) currentPathObject = 0;
  engine::Transform& self = transform();
  if (!LastPoint) {
    engine::GameObject* point = path[static_cast<size_t>(currentPathObject)].Get();
    // Height is ignored, so a point above or below the object still counts as reached.
    if (point && HorizontalDistance(self.position(), point->transform().position()) <= DistanceFrompoint) {
      if (static_cast<size_t>(currentPathObject) + 1 < path.size())
        ++currentPathObject;
      else
        LastPoint = true;
    }
  }
  engine::GameObject* point = path[static_cast<size_t>(currentPathObject)].Get();
  if (!point) return;
  const engine::Vec3 target = point->transform().position();
  const float dt = time().deltaTime;
  self.SetPosition(MoveTowards(self.position(), target, movingSpeed * dt));
  engine::Vec3 flat = target - self.position();
  flat.y = 0;
  // A target straight above or below gives no heading to turn to.
  if (flat.SqrLength() < 1e-12f) return;
  // With damping 1 and a 0.02 s frame, the turn covers 2% of the remaining angle.
  self.SetRotation(engine::Slerp(self.rotation(), engine::Quat::LookRotation(flat), dt * damping));
}

}  // namespace airtime
