#pragma once
// The rider on every player bike of the race: follows the level's
// checkpoints one at a time and puts the bike back on the last one reached
// when it falls into an out-of-bounds trigger or the player asks.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/physics/fwd.h"
#include "engine/vehicles/bike_controller.h"

namespace airtime {

class RaceModeIGM;

class PlayerRaceScript : public engine::Component {
 public:
  static constexpr const char* kOutOfBoundsTag = "collider";

  std::vector<engine::Handle<engine::GameObject>> path;
  engine::Handle<engine::GameObject> PathGroup;
  // The next checkpoint: always entry `counter` of `path`.
  engine::Handle<engine::GameObject> Target;
  bool smooth = true;
  float damping = 6;
  int counter = 0;
  float DstanceFromPoint = 1;

  // Back to the last checkpoint reached, facing the next; nothing once the race is won.
  void Respawn();
  // Every checkpoint passed since the last frame, up to the furthest, counts.
  void NextPoint();
  void GetPathPoints();

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Component& otherCollider) override;

 private:
  engine::Handle<engine::BikeController> riderController;
  engine::Handle<RaceModeIGM> managerScript;
  engine::Handle<engine::RigidBody> RB;
  engine::Vec3 lastPosition_;
};

}  // namespace airtime
