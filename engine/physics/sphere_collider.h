#pragma once

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  // At least 0; scaled by the largest axis of the object's scale.
  void SetRadius(float radius);
  Shape Describe() const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
