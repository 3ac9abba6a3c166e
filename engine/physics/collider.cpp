/*
 * Connects collider components to the physics backend of their world. Enabling, disabling and
 * destroying are forwarded as they happen, and accepted property changes go through ShapeChanged.
 * Without a PhysicsWorld the collider still keeps its settings but takes no part in the
 * simulation.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_backend.h"

namespace engine {

Collider::~Collider() = default;

void Collider::OnEnable() {
  PhysicsWorld* physics = PhysicsWorld::Of(world());
  if (!physics) {
    LogError("{} on '{}' is inert: its world has no PhysicsWorld", TypeName(), name());
    return;
  }
  physics->backend().AddCollider(*this);
}

void Collider::OnDisable() {
  if (PhysicsWorld* physics = PhysicsWorld::Of(world())) physics->backend().RemoveCollider(*this);
}

void Collider::OnDestroy() {
  if (PhysicsWorld* physics = PhysicsWorld::Of(world())) physics->backend().ColliderDestroyed(*this);
}

void Collider::ShapeChanged() {
  // With no backend record there is nothing to update; the new value simply stays in its field.
  if (!rec_) return;
  if (PhysicsWorld* physics = PhysicsWorld::Of(world())) physics->backend().ColliderChanged(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  // Setting the same value again causes no backend update.
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(Vec3 center) {
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
    LogError("{} on '{}': centre {} refused, keeping {}", TypeName(), name(), ToString(center), ToString(center_));
    return;
  }
  center_ = center;
  ShapeChanged();
}

void Collider::SetFriction(float friction) {
  if (!(friction >= 0) || !std::isfinite(friction)) {
    LogError("{} on '{}': friction {} refused (at least 0), keeping {}", TypeName(), name(), friction, friction_);
    return;
  }
  friction_ = friction;
  ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
  // The upper bound rules out infinity and NaN fails the comparison, so no finite test is needed.
  if (!(bounciness >= 0 && bounciness <= 1)) {
    LogError("{} on '{}': bounciness {} refused (0 to 1), keeping {}", TypeName(), name(), bounciness, bounciness_);
    return;
  }
  bounciness_ = bounciness;
  ShapeChanged();
}

// Uses the body cached in the record while that is current. Otherwise it searches from this object
// up through its parents and returns the nearest active, enabled body, passing over disabled ones.
RigidBody* Collider::attachedRigidbody() const {
  if (rec_ && !rec_->attachDirty) return rec_->body ? rec_->body->rb : nullptr;
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    for (auto& c : o->components())
      if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

}  // namespace engine
