#pragma once
// Settings of an "Animate" zone: the spline the bike rides and how the ride ends.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace airtime {

class animationHandler : public engine::Component {
 public:
  // Holds the spline: its active direct children are the control points, in order.
  engine::Handle<engine::GameObject> spineController;
  // Spline speed in world units per second.
  float Speed = 20;
  // Stop the bike when the ride ends.
  bool freeze = false;
  // Push the bike forward when the ride ends.
  bool UseVelocity = false;
};

}  // namespace airtime
