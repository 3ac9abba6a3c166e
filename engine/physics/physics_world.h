#pragma once
// The physics service of a world: gravity, the layer collision matrix, scene
// queries, and one simulation step per fixed step. The step collects trigger
// and contact messages; they go out after it (AfterFixedStep), so a hook sees
// the step's settled poses, and what it moves reaches the simulation at the
// next step (see world.h for the frame). Bullet stays behind this header.
//
// Messages: a pair of colliders enters once, stays each step while touching
// (collisions only, not while both sides sleep) and exits once, also when one
// side is deactivated, disabled or destroyed (the exit then goes to the other
// side only). A collision needs a non-kinematic rigid body on one side, a
// trigger a rigid body (kinematic or not) on one side; two triggers never
// meet. Messages go to the object with the rigid body and to the collider's
// own object if that is another one. A Collision's relativeVelocity is the
// other body's velocity minus the receiver's, sampled before the solver;
// contact normals point toward the receiver.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/fwd.h"

namespace engine {

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr int kLayerCount = 32;
// Queries longer than this are cut to it (float precision far away).
inline constexpr float kMaxQueryDistance = 1.0e5f;

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Handle<Collider> collider;
  Handle<RigidBody> rigidbody;  // empty for a static collider
};

class PhysicsWorld final : public WorldSystem {
 public:
  // Adds the service to `world`; a second call returns the one already there.
  static PhysicsWorld& Install(World& world);
  // The world's physics, or null if none was installed.
  static PhysicsWorld* Of(const World& world);

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec3 gravity() const;
  void SetGravity(Vec3 gravity);

  // Layers a and b (0 to 31) stop colliding and triggering (or start again);
  // both directions at once. Kept across scene loads, like a project setting.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  // Closest hit along a ray from `origin` (direction need not be unit) on the
  // layers of `layerMask`; triggers only when asked; `ignore` skips one body.
  // Boxes are met exactly on their faces; a box the ray starts inside is not hit.
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kMaxQueryDistance,
                                    uint32_t layerMask = kAllLayers, bool hitTriggers = false,
                                    const RigidBody* ignore = nullptr);
  // Rays find what they may meet in grids kept of the objects' bounds (the
  // default), or by walking the broadphase's trees: the same hits either way,
  // the second there to show it.
  void SetRayGrids(bool on);
  // Closest hit of a sphere swept from `origin`; shapes it starts inside are not hit.
  std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance = kMaxQueryDistance,
                                       uint32_t layerMask = kAllLayers, bool hitTriggers = false,
                                       const RigidBody* ignore = nullptr);
  // Every collider overlapping the sphere, in a stable order.
  std::vector<Handle<Collider>> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                              bool hitTriggers = false);

  // Rigid bodies and colliders taking part in the simulation now.
  size_t bodyCount() const;
  size_t colliderCount() const;

  void FixedStep(float dt) override;
  void AfterFixedStep() override;
  void BeforeSceneUnload() override;
  void AfterSceneLoad() override;

 private:
  friend class RigidBody;
  friend class Collider;
  physics_detail::Backend& backend() const { return *backend_; }

  std::unique_ptr<physics_detail::Backend> backend_;
};

}  // namespace engine
