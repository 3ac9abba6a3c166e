/*
 * Holds a sphere's radius, refuses invalid values and describes the shape unscaled to its collider
 * base.
 */
#include "engine/physics/sphere_collider.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
  // The negated comparison refuses NaN as well; zero is accepted.
  if (!(radius >= 0) || !std::isfinite(radius)) {
    LogError("SphereCollider on '{}': radius {} refused (finite, at least 0), keeping {}", name(), radius, radius_);
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

Collider::Shape SphereCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Sphere;
  s.radius = radius_;
  return s;
}

}  // namespace engine
