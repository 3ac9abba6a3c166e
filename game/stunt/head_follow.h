#pragma once
// A collider that follows the rider's head and crashes the bike when the
// head hits the street. On the bike templates it sits on the head itself,
// whose sphere is a trigger on the bike's body: a second solid would make
// every course zone fire twice.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/vehicles/bike_controller.h"

namespace airtime {

class IngameManager;

class HeadFollow : public engine::Component {
 public:
  static constexpr float kFindDelay = 1.5f;

  engine::Handle<engine::GameObject> target;
  engine::Handle<IngameManager> GM;
  engine::Handle<engine::BikeController> bike;

  void Start() override;
  // Finds the object tagged "head" and the spawned bike's controller.
  void FindTarget();
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  // The head's trigger meeting the street counts as the same hit.
  void OnTriggerEnter(engine::Component& other) override;
};

}  // namespace airtime
