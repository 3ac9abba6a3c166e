#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  Vec3 size() const { return size_; }
  // Edge lengths, each at least 0.
  void SetSize(Vec3 size);
  Shape Describe() const override;

 private:
  Vec3 size_ = Vec3::One();
};

}  // namespace engine
