#pragma once
// A decoration that spins about its own z axis, opposite to RotateObject's z.

#include "engine/core/component.h"

namespace airtime {

class RoateObject : public engine::Component {
 public:
  float RotationSpeed = 10.0f;  // degrees per second

  // Turns -RotationSpeed x frame time degrees about the own z axis.
  void Update() override;
};

}  // namespace airtime
