#pragma once
// A simulated body. Colliders on its object and on child objects (without a
// rigid body of their own) make up its shape. The object's world pose follows
// the body after each step; setting the transform from code teleports the
// body (velocities kept), and a kinematic body follows its transform or
// MovePosition/MoveRotation. Needs a PhysicsWorld in the object's world.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/fwd.h"

namespace engine {

enum class ForceMode {
  Force,           // newtons, over the step
  Acceleration,    // m/s², over the step, whatever the mass
  Impulse,         // N·s, at once
  VelocityChange,  // m/s, at once, whatever the mass
};

// World axes. Velocities set by code are masked by these too.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints flags) { return (set & flags) == flags; }

enum class CollisionDetectionMode {
  Discrete,
  Continuous,  // swept against fast motion, for thin ramps
};

class RigidBody final : public Component {
 public:
  RigidBody() = default;
  ~RigidBody() override;

  float mass() const { return mass_; }
  // Kilograms, above 0.
  void SetMass(float mass);
  // Share of velocity lost per second: v *= exp(-drag * dt).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // Kinematic bodies are moved by code, push dynamic ones and ignore forces.
  // Switching either way zeroes the velocities.
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);
  CollisionDetectionMode collisionDetectionMode() const { return detection_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode);

  Vec3 velocity() const;
  void SetVelocity(Vec3 velocity);
  // Radians per second about world axes.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 velocity);
  // Velocity of a world point carried by the body.
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  // The simulated pose of the object (equal to its transform after a step).
  Vec3 position() const;
  Quat rotation() const;

  // Centre of mass in the object's axes (unscaled metres from its origin);
  // by default the volume-weighted centre of its colliders.
  Vec3 centerOfMass() const;
  void SetCenterOfMass(Vec3 local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;
  // Principal moments (kg·m²) about the object's X, Y, Z axes through the
  // centre of mass; by default derived from the shape and the mass.
  Vec3 inertiaTensor() const;
  void SetInertiaTensor(Vec3 principal);
  void ResetInertiaTensor();

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // `force` in the body's own axes.
  void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // Also turns the body; VelocityChange gives an instant push at a point.
  void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
  // Acceleration and VelocityChange are angular (rad/s², rad/s), whatever the inertia.
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  // Kinematic: moves there during the next step, pushing what is in the way.
  // Dynamic: a teleport.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  void WakeUp();
  void Sleep();
  bool IsSleeping() const;

  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class PhysicsWorld;
  friend class physics_detail::Backend;

  physics_detail::Backend* backend() const;
  // Applies pending structural changes, so that poses and inertia are current.
  void Settle() const;

  physics_detail::BodyRec* rec_ = nullptr;
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool centerOfMassSet_ = false;
  bool inertiaSet_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
  Vec3 centerOfMass_;
  Vec3 inertia_;
  // Kept while the body is outside the simulation.
  Vec3 velocity_;
  Vec3 angularVelocity_;
};

}  // namespace engine
