#pragma once

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);
  // End to end, caps included; never shorter than the diameter.
  float height() const { return height_; }
  void SetHeight(float height);
  // Axis of the capsule: 0 X, 1 Y, 2 Z.
  int direction() const { return direction_; }
  void SetDirection(int axis);
  Shape Describe() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
