/*
 * Caches which components are brains, so an unchanged component list costs a handle check per call
 * instead of a cast per component.
 */
#include "engine/vehicles/drive_command.h"

#include "engine/core/game_object.h"

namespace engine {

bool BrainList::Decide(const GameObject& object, const VehicleView& vehicle, DriveCommand& out) {
  const auto& components = object.components();
  // seen_ starts at the largest size_t, so the first call rebuilds. An empty handle also forces a
  // rebuild before its raw brain pointer is used.
  bool stale = components.size() != seen_;
  for (const auto& [handle, brain] : brains_) stale = stale || !handle;
  if (stale) {
    brains_.clear();
    for (const auto& c : components)
      if (auto* brain = dynamic_cast<DriveBrain*>(c.get())) brains_.emplace_back(c.get(), brain);
    seen_ = components.size();
  }
  for (const auto& [handle, brain] : brains_) {
    const Component* c = handle.Get();
    if (c && c->isActiveAndEnabled() && brain->Decide(vehicle, out)) return true;
  }
  return false;
}

}  // namespace engine
