/*
 * Checks and stores the settings of a simulated body and passes them to its Bullet body through
 * the world's Backend. While rec_ is null the body is outside the simulation: settings are only
 * kept, and forces are dropped. With a record, mass, damping, gravity and constraints go to Bullet
 * at once, while a change of kind, centre of mass or collision detection is reported through
 * BodyChanged and waits for a flush. Getters and forces that depend on pose, centre of mass or
 * inertia call Settle first, so that they see such waiting changes.
 */
#include "engine/physics/rigid_body.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_backend.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// World inertia times a world vector, for mass-free angular modes.
btVector3 WorldInertiaTimes(const btRigidBody& body, const btVector3& v) {
  // Bullet keeps inverse moments in the body's own axes, so the vector is turned into them,
  // divided, and turned back. With no rotation and an inverse moment of 0.5 about X, (3, 0, 0)
  // becomes (6, 0, 0), which Bullet's own multiplication by 0.5 brings back to 3. An inverse of 0
  // marks an axis that cannot turn and yields 0 instead of a division by zero.
  const btMatrix3x3& r = body.getWorldTransform().getBasis();
  btVector3 local = r.transpose() * v;
  const btVector3& inv = body.getInvInertiaDiagLocal();
  for (int i = 0; i < 3; ++i) local[i] = inv[i] != 0 ? local[i] / inv[i] : 0;
  return r * local;
}

}  // namespace

RigidBody::~RigidBody() = default;

physics_detail::Backend* RigidBody::backend() const {
  PhysicsWorld* p = PhysicsWorld::Of(world());
  return p ? &p->backend() : nullptr;
}

void RigidBody::Settle() const {
  // A record exists only with a backend, so the pointer needs no check here. The flush covers the
  // whole world's pending changes, not just this body's.
  if (rec_) backend()->Flush();
}

void RigidBody::OnEnable() {
  physics_detail::Backend* b = backend();
  if (!b) {
    LogError("RigidBody on '{}' is inert: its world has no PhysicsWorld", name());
    return;
  }
  b->AddBody(*this);
}

void RigidBody::OnDisable() {
  if (physics_detail::Backend* b = backend()) b->RemoveBody(*this);
}

void RigidBody::SetMass(float mass) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(mass > 0) || !std::isfinite(mass)) {
    LogError("RigidBody on '{}': mass {} refused (above 0), keeping {}", name(), mass, mass_);
    return;
  }
  mass_ = mass;
  if (rec_) backend()->ApplyMass(*rec_);
}

void RigidBody::SetDrag(float drag) {
  if (!(drag >= 0) || !std::isfinite(drag)) {
    LogError("RigidBody on '{}': drag {} refused (at least 0), keeping {}", name(), drag, drag_);
    return;
  }
  drag_ = drag;
  if (rec_) backend()->ApplyDamping(*rec_);
}

void RigidBody::SetAngularDrag(float drag) {
  if (!(drag >= 0) || !std::isfinite(drag)) {
    LogError("RigidBody on '{}': angular drag {} refused (at least 0), keeping {}", name(), drag, angularDrag_);
    return;
  }
  angularDrag_ = drag;
  if (rec_) backend()->ApplyDamping(*rec_);
}

void RigidBody::SetUseGravity(bool use) {
  useGravity_ = use;
  if (rec_) {
    backend()->ApplyGravity(*rec_);
    // A sleeping body would otherwise stay at rest and not feel the change.
    rec_->body->activate(true);
  }
}

void RigidBody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  // Clears the stored values as well, so a switch made outside the simulation also starts from
  // rest.
  velocity_ = angularVelocity_ = {};
  if (!rec_) return;
  rec_->body->setLinearVelocity(btVector3(0, 0, 0));
  rec_->body->setAngularVelocity(btVector3(0, 0, 0));
  rec_->body->clearForces();
  // Drops targets queued for the old kinematic state, so they cannot take effect after a later
  // switch back.
  rec_->hasMovePosition = rec_->hasMoveRotation = false;
  // Bullet needs the body out of the world to change its kind.
  backend()->BodyChanged(*rec_);
}

void RigidBody::SetConstraints(RigidbodyConstraints constraints) {
  constraints_ = constraints;
  if (rec_) {
    backend()->ApplyFactors(*rec_);
    rec_->body->activate(true);
  }
}

void RigidBody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  // Setting the same mode again must not cost a structural change.
  if (mode == detection_) return;
  detection_ = mode;
  if (rec_) backend()->BodyChanged(*rec_);
}

Vec3 RigidBody::velocity() const { return rec_ ? FromBt(rec_->body->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(Vec3 v) {
  if (!Finite(v)) {
    LogError("RigidBody on '{}': velocity {} refused", name(), ToString(v));
    return;
  }
  if (isKinematic_) return;  // a kinematic body's velocity comes from its motion
  if (!rec_) {
    velocity_ = v;
    return;
  }
  // The factor masks each axis: with (1, 0, 1), a velocity of (2, 5, 3) becomes (2, 0, 3).
  rec_->body->setLinearVelocity(ToBt(v) * rec_->body->getLinearFactor());
  rec_->body->activate(true);
}

Vec3 RigidBody::angularVelocity() const { return rec_ ? FromBt(rec_->body->getAngularVelocity()) : angularVelocity_; }

void RigidBody::SetAngularVelocity(Vec3 w) {
  if (!Finite(w)) {
    LogError("RigidBody on '{}': angular velocity {} refused", name(), ToString(w));
    return;
  }
  if (isKinematic_) return;
  if (!rec_) {
    angularVelocity_ = w;
    return;
  }
  rec_->body->setAngularVelocity(ToBt(w) * rec_->body->getAngularFactor());
  rec_->body->activate(true);
}

Vec3 RigidBody::GetPointVelocity(Vec3 worldPoint) const {
  Settle();
  if (!rec_) return velocity_ + Cross(angularVelocity_, worldPoint - worldCenterOfMass());
  const btRigidBody& b = *rec_->body;
  // Despite its name, the Bullet call takes a world-axes offset from the centre of mass, not a
  // point in body space.
  return FromBt(b.getVelocityInLocalPoint(ToBt(worldPoint) - b.getCenterOfMassPosition()));
}

Vec3 RigidBody::position() const {
  Settle();
  // Bullet's body frame sits at the centre of mass, so ObjectTransform takes that offset out again
  // to give the object's origin.
  return rec_ ? FromBt(rec_->ObjectTransform().getOrigin()) : transform().position();
}

Quat RigidBody::rotation() const {
  Settle();
  return rec_ ? FromBt(rec_->ObjectTransform().getRotation()) : transform().rotation();
}

Vec3 RigidBody::centerOfMass() const {
  Settle();
  if (centerOfMassSet_) return centerOfMass_;
  return rec_ ? rec_->com : Vec3{};
}

void RigidBody::SetCenterOfMass(Vec3 local) {
  if (!Finite(local)) {
    LogError("RigidBody on '{}': centre of mass {} refused", name(), ToString(local));
    return;
  }
  centerOfMass_ = local;
  centerOfMassSet_ = true;
  if (rec_) backend()->BodyChanged(*rec_);
}

void RigidBody::ResetCenterOfMass() {
  centerOfMassSet_ = false;
  if (rec_) backend()->BodyChanged(*rec_);
}

Vec3 RigidBody::worldCenterOfMass() const {
  Settle();
  if (rec_) return FromBt(rec_->body->getCenterOfMassPosition());
  // Rotates the centre but leaves out the object's scale, because the centre is in unscaled
  // metres.
  return transform().position() + transform().rotation() * centerOfMass();
}

Vec3 RigidBody::inertiaTensor() const {
  Settle();
  if (inertiaSet_) return inertia_;
  // Automatic inertia is stored for 1 kg: a unit moment of 0.4 at 5 kg reads as 2.
  return rec_ ? rec_->unitInertia * mass_ : Vec3{};
}

void RigidBody::SetInertiaTensor(Vec3 principal) {
  if (!Finite(principal) || !(principal.x > 0 && principal.y > 0 && principal.z > 0)) {
    LogError("RigidBody on '{}': inertia tensor {} refused (each moment above 0)", name(), ToString(principal));
    return;
  }
  inertia_ = principal;
  inertiaSet_ = true;
  if (rec_) backend()->ApplyMass(*rec_);
}

void RigidBody::ResetInertiaTensor() {
  inertiaSet_ = false;
  if (rec_) backend()->ApplyMass(*rec_);
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
  // This test comes first, so a kinematic or absent body ignores even a non-finite force without
  // logging.
  if (!rec_ || isKinematic_) return;
  if (!Finite(force)) {
    LogError("RigidBody on '{}': force {} refused", name(), ToString(force));
    return;
  }
  btRigidBody& b = *rec_->body;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by mass later, so multiplying here cancels it: 3 m/s² on 2 kg is applied as
      // 6 N and comes out as 3 again.
      b.applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      b.applyCentralImpulse(f * mass_);
      break;
  }
  b.activate(true);
}

void RigidBody::AddRelativeForce(Vec3 force, ForceMode mode) { AddForce(rotation() * force, mode); }

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
  if (!rec_ || isKinematic_) return;
  if (!Finite(force) || !Finite(worldPosition)) {
    LogError("RigidBody on '{}': force {} at {} refused", name(), ToString(force), ToString(worldPosition));
    return;
  }
  // The lever arm below is measured from the centre of mass, which a pending collider change may
  // still move; AddForce needs no such offset and skips this.
  Settle();
  btRigidBody& b = *rec_->body;
  const btVector3 f = ToBt(force);
  // Bullet wants the point as a world-space offset from the centre of mass.
  const btVector3 rel = ToBt(worldPosition) - b.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      b.applyForce(f, rel);
      break;
    case ForceMode::Acceleration:
      // The mass factor cancels for the linear part only; the turn this causes still depends on
      // the body's inertia.
      b.applyForce(f * mass_, rel);
      break;
    case ForceMode::Impulse:
      b.applyImpulse(f, rel);
      break;
    case ForceMode::VelocityChange:
      b.applyImpulse(f * mass_, rel);
      break;
  }
  b.activate(true);
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!rec_ || isKinematic_) return;
  if (!Finite(torque)) {
    LogError("RigidBody on '{}': torque {} refused", name(), ToString(torque));
    return;
  }
  Settle();
  btRigidBody& b = *rec_->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // Scaling by the inertia cancels Bullet's later multiplication by its inverse, as mass does
      // for AddForce.
      b.applyTorque(WorldInertiaTimes(b, t));
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b.applyTorqueImpulse(WorldInertiaTimes(b, t));
      break;
  }
  b.activate(true);
}

void RigidBody::AddRelativeTorque(Vec3 torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void RigidBody::MovePosition(Vec3 p) {
  if (!Finite(p)) {
    LogError("RigidBody on '{}': MovePosition {} refused", name(), ToString(p));
    return;
  }
  if (rec_ && isKinematic_) {
    // Only the target is recorded, so the last call before a step wins; other bodies go through
    // the transform below.
    rec_->movePosition = p;
    rec_->hasMovePosition = true;
    return;
  }
  transform().SetPosition(p);
}

void RigidBody::MoveRotation(Quat q) {
  // A squared length under 1e-12, meaning a length under 1e-6, is too near zero to normalise into
  // a direction.
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w) || Dot(q, q) < 1e-12f) {
    LogError("RigidBody on '{}': MoveRotation refused (not a finite rotation)", name());
    return;
  }
  if (rec_ && isKinematic_) {
    rec_->moveRotation = q.Normalized();
    rec_->hasMoveRotation = true;
    return;
  }
  transform().SetRotation(q);
}

void RigidBody::WakeUp() {
  if (rec_) rec_->body->activate(true);
}

void RigidBody::Sleep() {
  if (!rec_ || isKinematic_) return;
  // Zeroed before sleeping so that the body does not resume its old motion when it wakes.
  rec_->body->setLinearVelocity(btVector3(0, 0, 0));
  rec_->body->setAngularVelocity(btVector3(0, 0, 0));
  rec_->body->setActivationState(ISLAND_SLEEPING);
}

// A body outside the simulation reports false, not asleep.
bool RigidBody::IsSleeping() const { return rec_ && rec_->body->getActivationState() == ISLAND_SLEEPING; }

}  // namespace engine
