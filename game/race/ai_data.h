#pragma once
// On every opponent bike: its body materials, and back onto its route when
// it falls into an opponent out-of-bounds trigger.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/physics/fwd.h"
#include "engine/ui/material.h"
#include "engine/vehicles/ai_driver.h"

namespace airtime {

class AiData : public engine::Component {
 public:
  static constexpr const char* kOutOfBoundsTag = "aicollider";

  std::vector<engine::MaterialRef> carMaterials;

  // At standstill on the waypoint its driver heads for, facing along it.
  void Respawn();

  void Start() override;
  void OnTriggerEnter(engine::Component& otherCollider) override;

 private:
  engine::Handle<engine::AIDriver> AIControllerScript;
  engine::Handle<engine::RigidBody> RB;
};

}  // namespace airtime
