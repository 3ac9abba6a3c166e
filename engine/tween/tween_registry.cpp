/*
 * Holds the live tweens and ends them, with state shared by the system and the handles. Finish
 * marks a tween dead, then may land it through Apply; a dead entry stays in the list, hidden from
 * Find, until Compact erases it.
 */
#include "engine/tween/tween_registry.h"

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine::detail {

TweenState* TweenRegistry::Find(uint64_t id) const {
  for (const auto& t : tweens)
    if (t->id == id) return t->dead ? nullptr : t.get();
  return nullptr;
}

bool TweenRegistry::OwnerGone(const TweenState& t) {
  if (!t.owned) return false;
  // The owned flag separates a tween whose owner has gone from one that never had an owner, since
  // both handles read null.
  if (!t.owner.Get()) return true;
  // Destruction waits for the end of the frame; the tween stops at once.
  GameObject* o = t.ownerObject.Get();
  return o && o->destroyQueued();
}

void TweenRegistry::Apply(TweenState& t, float eased) {
  const bool begin = !t.started;
  t.started = true;
  if (t.apply) t.apply(eased, begin);
  if (t.onUpdate) Run(t, t.onUpdate, "OnUpdate");
}

void TweenRegistry::Finish(TweenState& t, bool complete) {
  if (t.dead) return;
  t.dead = true;  // first, so a callback that kills it again does nothing
  // A vanished owner also cancels completion, so neither the final write nor OnComplete runs.
  if (!complete || OwnerGone(t)) return;
  Apply(t, 1.0f);
  if (t.onComplete) Run(t, t.onComplete, "OnComplete");
}

void TweenRegistry::Compact() {
  std::erase_if(tweens, [](const std::unique_ptr<TweenState>& t) { return t->dead; });
}

// Exceptions stop here and are logged, so a throwing callback cannot break off the loop that is
// walking the list.
void TweenRegistry::Run(TweenState& t, const std::function<void()>& call, const char* hook) {
  try {
    call();
  } catch (const std::exception& e) {
    LogError("{} of a {} tween on {} threw: {}", hook, t.kind, OwnerName(t), e.what());
  } catch (...) {
    LogError("{} of a {} tween on {} threw an unknown exception", hook, t.kind, OwnerName(t));
  }
}

std::string OwnerName(const TweenState& t) {
  Object* o = t.owner.Get();
  if (auto* go = dynamic_cast<GameObject*>(o)) return "'" + go->name() + "'";
  if (auto* c = dynamic_cast<Component*>(o)) return c->TypeName() + " on '" + c->name() + "'";
  return t.owned ? "a destroyed object" : "no object";
}

}  // namespace engine::detail
