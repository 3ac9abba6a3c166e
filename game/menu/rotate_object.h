#pragma once
// A decoration that spins about one of its own axes.

#include "engine/core/component.h"

namespace airtime {

enum class RotateAxis { x = 0, y = 1, z = 2 };

class RotateObject : public engine::Component {
 public:
  RotateAxis RotateOn = RotateAxis::y;
  float RotationSpeed = 10.0f;  // degrees per second

  // Turns RotationSpeed x frame time degrees about the chosen own axis; any other axis value does nothing.
  void Update() override;
};

}  // namespace airtime
