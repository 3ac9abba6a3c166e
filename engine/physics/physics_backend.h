#pragma once
// Inside the physics layer only (it includes Bullet): the Bullet world behind
// PhysicsWorld and the records tying components to Bullet objects.
//
// Each rigid body is one btRigidBody whose shape is its one collider, or a
// compound of its non-trigger colliders, or empty. Static colliders and all
// triggers are collision objects of their own; a trigger on a body follows
// it. Structural changes (colliders or bodies coming and going, shapes,
// kinematic switches) are batched and applied by Flush before the next step
// or query.

#ifndef AIRTIME_PHYSICS_INTERNALS
#error "physics_backend.h is the physics layer's own: elsewhere include engine/physics/physics_world.h"
#endif

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact_tracker.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray_grid.h"
#include "engine/physics/rigid_body.h"

namespace engine::physics_detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }
inline btTransform Offset(Vec3 p) { return btTransform(btQuaternion::getIdentity(), ToBt(p)); }
inline Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// What a Bullet object's user pointer is.
enum ObjectKind : int { kBodyObject = 1, kColliderObject = 2 };

struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;  // the triangles a mesh shape points into
  bool concave = false;
  float volume = 0;
};

// One object of the parent chain that places a collider, as last seen.
struct ChainLink {
  const GameObject* object;
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

// The fields the contact pass reads come first, on one cache line.
struct ColliderRec {
  uint32_t id = 0;
  Collider* collider = nullptr;
  BodyRec* body = nullptr;  // null: static
  bool trigger = false;
  uint32_t pairCount = 0;
  uint32_t attachCount = 0;  // counts changes of body or trigger flag, and placements
  // The message hooks its message targets' components override, as of a
  // components epoch and an attachment count.
  uint8_t hooks = 0;
  uint32_t hooksAttach = 0;
  uint64_t hooksEpoch = ~uint64_t{0};
  BuiltShape shape;
  Vec3 bakedScale{-1, -1, -1};
  // The shape's frame in the body object's frame, or in the world if static.
  Vec3 localPosition;
  Quat localRotation;
  std::unique_ptr<btCollisionObject> object;  // own object: static colliders and triggers
  bool inWorld = false;
  int layer = 0;
  std::vector<ChainLink> chain;  // from the collider's object up to the body's (or the root)
  bool attachDirty = true;
  bool shapeDirty = true;
  bool placeDirty = false;

  btTransform Local() const { return ToBt(localPosition, localRotation); }
};

struct BodyRec {
  RigidBody* rb = nullptr;
  std::unique_ptr<btEmptyShape> empty;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  uint32_t index = ~0u;               // place in the backend's body list, as of the last Flush
  std::vector<ColliderRec*> members;  // non-trigger colliders
  std::vector<ColliderRec*> slots;    // members as built into the shape; null once gone
  std::vector<ColliderRec*> triggers;
  Vec3 com;          // centre of mass in the object's frame
  Vec3 unitInertia;  // automatic inertia for 1 kg
  bool structuralDirty = true;
  bool inWorld = false;
  bool wasActive = true;
  int layer = 0;
  // Dynamic: the transform as written after the last step. Kinematic: as last followed.
  Vec3 lastLocalPosition;
  Quat lastLocalRotation;
  Vec3 lastWorldPosition;
  Quat lastWorldRotation;
  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  Vec3 movePosition;
  Quat moveRotation;
  bool kinematic = false;  // as of the last Flush

  // The object's frame (the body's frame moved back from the centre of mass).
  btTransform ObjectTransform() const { return body->getWorldTransform() * Offset(-com); }
};

// A body as the per-step passes see it, in the body list's order; rebuilt by
// Flush. Kept apart from BodyRec so that a pass over sleeping bodies touches
// this array and Bullet's bodies only.
struct StepBody {
  btRigidBody* body = nullptr;
  BodyRec* rec = nullptr;
  Transform* transform = nullptr;
  btVector3 preStepVelocity{0, 0, 0};
  bool inWorld = false;
  bool kinematic = false;
  bool wasActive = true;  // mirrors BodyRec::wasActive
  bool sawActive = true;  // awake at the last step's end
  bool quiet = false;     // its object places nothing else: its pose is written without a note
};

ColliderRec* ResolveCollider(const btCollisionObject* object, int childIndex);

// A static collider's own object: only the sync moves it, never a step.
inline bool InStaticSet(const btCollisionObject& o) {
  return o.getUserIndex() == kColliderObject && o.isStaticObject();
}

// Bullet's world, less the bounds of static colliders every step: they move
// only when the sync moves them, and it updates their bounds then.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;
};

// What the rays keep in their static grid: static solid colliders. A static
// trigger may be moved by a script every step.
inline bool InStaticRaySet(const btCollisionObject& o) {
  return InStaticSet(o) && !(o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// Bullet's broadphase, counting the changes to the bounds it keeps, apart for
// the static set and for the rest, so the rays' grids know when to rebuild.
class Broadphase final : public btDbvtBroadphase {
 public:
  btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user, int group,
                                 int mask, btDispatcher* dispatcher) override {
    ++staticChanges;
    ++movingChanges;
    ++membershipChanges;
    return btDbvtBroadphase::createProxy(lo, hi, shapeType, user, group, mask, dispatcher);
  }
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    ++staticChanges;
    ++movingChanges;
    ++membershipChanges;
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
  }
  void setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi, btDispatcher* dispatcher) override {
    ++(InStaticRaySet(*static_cast<const btCollisionObject*>(proxy->m_clientObject)) ? staticChanges : movingChanges);
    btDbvtBroadphase::setAabb(proxy, lo, hi, dispatcher);
  }
  uint64_t staticChanges = 0, movingChanges = 0;
  uint64_t membershipChanges = 0;  // objects coming and going
};

class Backend final : public TransformObserver {
 public:
  explicit Backend(World& world);
  ~Backend() override;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  void AddBody(RigidBody& rb);
  void RemoveBody(RigidBody& rb);
  void BodyChanged(BodyRec& body);
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void ColliderDestroyed(Collider& c);
  void ColliderChanged(Collider& c);
  BodyRec* FindBody(const GameObject& object) const;

  // Notes an object whose pose or layer the next step must look at.
  void TransformChanged(GameObject& object, uint32_t tag) override;

  // Applies pending structural changes.
  void Flush();
  // One Bullet step; its contact messages wait for DeliverContacts.
  void Step(float dt);
  // Sends the last step's messages, once Step has returned.
  void DeliverContacts() { contacts_.Deliver(); }
  void BeforeSceneUnload();
  void AfterSceneLoad();

  Vec3 gravity() const { return gravity_; }
  void SetGravity(Vec3 g);
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;

  struct Filter {
    uint32_t layerMask = kAllLayers;
    bool hitTriggers = false;
    const BodyRec* ignore = nullptr;
    bool Accept(const btBroadphaseProxy* proxy) const;
  };
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, const Filter& filter);
  void SetRayGrids(bool on) { rayGrids_ = on; }
  std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                       const Filter& filter);
  std::vector<Handle<Collider>> OverlapSphere(Vec3 center, float radius, const Filter& filter);

  size_t bodyCount() const { return bodies_.size(); }
  size_t colliderCount() const { return colliders_.size(); }

  // Pushes a component field into Bullet at once.
  void ApplyMass(BodyRec& b) const;
  void ApplyDamping(BodyRec& b) const;
  void ApplyGravity(BodyRec& b) const;
  void ApplyFactors(BodyRec& b) const;

 private:
  struct OverlapFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };
  enum class ChainState { Same, Moved, Reparented };

  static void PreTick(btDynamicsWorld* world, btScalar dt);
  void ResolveAttachment(ColliderRec& c);
  void Detach(ColliderRec& c);
  void ComputeLocalPose(ColliderRec& c) const;
  void SnapshotChain(ColliderRec& c) const;
  ChainState CheckChain(const ColliderRec& c) const;
  void RebuildShape(ColliderRec& c);
  void RebuildBody(BodyRec& b);
  void PlaceObject(ColliderRec& c);
  std::pair<int, int> FilterFor(const btCollisionObject& object, int layer) const;
  void SetFilter(btCollisionObject& object, int layer);
  void ApplyCcd(BodyRec& b) const;
  void RebuildWatches();
  void GatherChanged();
  void SyncBodyIn(BodyRec& b);
  void SyncColliderIn(ColliderRec& c);
  void SyncIn();
  struct Wakefulness {
    bool woke = false;   // a body woke since the last step
    bool awake = false;  // a body is awake or kinematic
  };
  Wakefulness SyncOut();
  static btDefaultCollisionConstructionInfo SmallPools();
  // Brings the rays' grids up to the broadphase's bounds.
  void RefreshRayGrids();

  World& world_;
  btDefaultCollisionConfiguration config_{SmallPools()};
  btCollisionDispatcher dispatcher_{&config_};
  Broadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  OverlapFilter overlapFilter_;
  DynamicsWorld dynamics_{&dispatcher_, &broadphase_, &solver_, &config_};

  Vec3 gravity_{0, -9.81f, 0};
  std::array<uint32_t, kLayerCount> rows_;
  bool filtersDirty_ = false;
  uint64_t attachEpoch_ = 0;  // counts attachment changes of any collider
  bool dirty_ = false;
  uint32_t nextColliderId_ = 0;
  std::vector<std::unique_ptr<BodyRec>> bodies_;
  std::vector<StepBody> steps_;
  bool stepsRebuilt_ = true;  // since the last step: resting contact pairs are looked at again
  // Collider objects that never sleep (triggers, colliders riding on bodies),
  // as of the last Flush; static solid ones always rest.
  uint32_t wakefulObjects_ = 0;
  std::vector<std::unique_ptr<ColliderRec>> colliders_;
  // Colliders whose pose needs a look each step (static ones, triggers, child
  // colliders of bodies); rebuilt by Flush.
  std::vector<ColliderRec*> watched_;
  // What each observed object places: its body and the watched colliders
  // whose chain it is in. An object's observer tag is its place here, plus 1.
  struct Watch {
    int32_t body = -1;
    uint32_t begin = 0, count = 0;  // in watchColliders_
    bool noted = false;
  };
  std::vector<Watch> watches_;
  std::vector<uint32_t> watchColliders_;  // places in watched_
  std::vector<uint32_t> noted_;           // places in watches_ changed since the last step
  bool recheckAll_ = false;
  std::vector<uint32_t> alwaysColliders_;  // triggers on bodies follow them every step
  std::vector<uint32_t> alwaysBodies_;     // kinematic bodies follow their transforms every step
  std::vector<uint32_t> dueColliders_;
  std::vector<uint32_t> dueBodies_;
  // Shapes that a body's compound may still point at until the next Flush.
  std::vector<BuiltShape> graveyard_;
  ContactTracker contacts_;
  // Rays look up what they may meet here rather than walking the broadphase's
  // trees: the static colliders, rebuilt when one is placed or moved, and the
  // rest, rebuilt after each step.
  bool rayGrids_ = true;
  RayGrid staticRays_, movingRays_;
  uint64_t staticRaysAt_ = ~uint64_t{0}, movingRaysAt_ = ~uint64_t{0}, movingMembersAt_ = ~uint64_t{0};
};

}  // namespace engine::physics_detail
