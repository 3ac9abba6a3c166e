#pragma once
// An ordered route of waypoint transforms for AI drivers; a loop, so the
// waypoint after the last is the first.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace engine {

class WaypointContainer : public Component {
 public:
  std::vector<Handle<GameObject>> waypoints;

  int Count() const { return static_cast<int>(waypoints.size()); }
  // Waypoint `index`, or null (an error logged, naming what exists) when out of range or gone.
  GameObject* WaypointAt(int index) const;
  // The waypoints become the container's children, in hierarchy order.
  void CollectChildren();
};

}  // namespace engine
