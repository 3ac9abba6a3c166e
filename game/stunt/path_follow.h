#pragma once
// Moves its object along a path of points; at the end it hands over to the
// bike camera (the manager's SkipBtn) and switches itself off.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace airtime {

class IngameManager;

class pathFollow : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> path;
  engine::Handle<engine::GameObject> PathGroup;
  int currentPathObject = 0;
  float movingSpeed = 1;        // units per second
  float damping = 1;            // turning rate factor
  float DistanceFrompoint = 1;  // reach radius in the horizontal plane
  bool LastPoint = false;
  engine::Handle<IngameManager> managerScript;

  void Start() override;
  void Update() override { Move(); }
  // One frame of following.
  void Move();
};

}  // namespace airtime
