/*
 * Looks waypoints up through handles, so a destroyed object reads as null and is logged
 * differently from a bad index.
 */
#include "engine/vehicles/waypoint_container.h"

#include "engine/core/log.h"

namespace engine {

GameObject* WaypointContainer::WaypointAt(int index) const {
  if (index < 0 || index >= Count()) {
    LogError("WaypointContainer '{}': waypoint {} asked for, but it has {} (0 to {})", name(), index, Count(),
             Count() - 1);
    return nullptr;
  }
  GameObject* w = waypoints[static_cast<size_t>(index)].Get();
  if (!w) LogError("WaypointContainer '{}': waypoint {} has been destroyed", name(), index);
  return w;
}

void WaypointContainer::CollectChildren() {
  // The old route is dropped first; an object without children leaves it empty, and then each
  // index is out of range.
  waypoints.clear();
  for (GameObject* child : gameObject().children()) waypoints.emplace_back(child);
}

}  // namespace engine
