/*
 * Keeps a capsule's radius, height and axis, each checked on its own, and passes them on through
 * Describe. Height and radius are not compared here, so they can be set in either order.
 */
#include "engine/physics/capsule_collider.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

void CapsuleCollider::SetRadius(float radius) {
  // Written as a negated comparison because NaN fails every comparison and so lands in the
  // refusal.
  if (!(radius >= 0) || !std::isfinite(radius)) {
    LogError("CapsuleCollider on '{}': radius {} refused (finite, at least 0), keeping {}", name(), radius, radius_);
    return;
  }
  // Stored before ShapeChanged, so that Describe already gives the new value.
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!(height >= 0) || !std::isfinite(height)) {
    LogError("CapsuleCollider on '{}': height {} refused (finite, at least 0), keeping {}", name(), height, height_);
    return;
  }
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    LogError("CapsuleCollider on '{}': direction {} refused (0 X, 1 Y, 2 Z), keeping {}", name(), axis, direction_);
    return;
  }
  direction_ = axis;
  ShapeChanged();
}

Collider::Shape CapsuleCollider::Describe() const {
  Shape s;
  s.kind = Shape::Kind::Capsule;
  s.radius = radius_;
  s.height = height_;
  s.direction = direction_;
  return s;
}

}  // namespace engine
