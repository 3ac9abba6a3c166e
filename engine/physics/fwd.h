#pragma once

namespace engine {
class PhysicsWorld;
class RigidBody;
class Collider;
class BoxCollider;
class SphereCollider;
class CapsuleCollider;
class MeshCollider;
struct RaycastHit;

// Bullet-side records; only the physics layer sees their definitions.
namespace physics_detail {
class Backend;
class ContactTracker;
struct BodyRec;
struct ColliderRec;
struct StepBody;
}  // namespace physics_detail
}  // namespace engine
