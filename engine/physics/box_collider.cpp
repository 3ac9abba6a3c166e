/*
 * Keeps a box's edge lengths and reports them as a shape; a refused size leaves the old one in
 * place.
 */
#include "engine/physics/box_collider.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

void BoxCollider::SetSize(Vec3 size) {
  // Positive infinity passes the comparisons, hence the finite tests. An edge of 0 is accepted.
  if (!(size.x >= 0 && size.y >= 0 && size.z >= 0) || !std::isfinite(size.x) || !std::isfinite(size.y) ||
      !std::isfinite(size.z)) {
    LogError("BoxCollider on '{}': size {} refused (each edge finite and at least 0), keeping {}", name(),
             ToString(size), ToString(size_));
    return;
  }
  size_ = size;
  ShapeChanged();
}

Collider::Shape BoxCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Box;
  s.size = size_;
  return s;
}

}  // namespace engine
