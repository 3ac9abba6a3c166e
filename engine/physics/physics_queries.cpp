#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_backend.h"

namespace engine::physics_detail {

namespace {

RaycastHit MakeHit(const btCollisionObject* object, int childIndex, const btVector3& point, const btVector3& normal,
                   float distance) {
  RaycastHit hit;
  hit.point = FromBt(point);
  hit.normal = FromBt(normal).Normalized();
  hit.distance = distance;
  if (ColliderRec* c = ResolveCollider(object, childIndex)) {
    hit.collider = c->collider;
    if (c->body) hit.rigidbody = c->body->rb;
  }
  return hit;
}

bool CheckDirection(Vec3 direction, float maxDistance, const char* what) {
  const bool ok = std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z) &&
                  direction.SqrLength() > 1e-12f && std::isfinite(maxDistance) && maxDistance >= 0;
  if (!ok)
    LogError("{} refused: direction {} must be finite and non-zero, max distance {} finite and >= 0", what,
             ToString(direction), maxDistance);
  return ok;
}

// Whether the segment from `from` to `to` touches the box from `lo` to `hi`.
bool SegmentTouches(const btVector3& lo, const btVector3& hi, const btVector3& from, const btVector3& to) {
  btScalar enter = 0, leave = 1;
  for (int a = 0; a < 3; ++a) {
    const btScalar d = to[a] - from[a];
    if (std::fabs(d) < btScalar(1e-12)) {
      if (from[a] < lo[a] || from[a] > hi[a]) return false;
      continue;
    }
    const btScalar t0 = (lo[a] - from[a]) / d, t1 = (hi[a] - from[a]) / d;
    enter = std::max(enter, std::min(t0, t1));
    leave = std::min(leave, std::max(t0, t1));
  }
  return enter <= leave;
}

// Where the segment from `from` to `to` enters the box of half extents `half`
// at `pose`: the fraction of the way and the face's world normal. A segment
// starting inside does not enter it: a wheel ray that starts in another
// vehicle's body must not find a fully pressed spring there.
bool RayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal) {
  const btMatrix3x3 toLocal = pose.getBasis().transpose();
  const btVector3 o = toLocal * (from - pose.getOrigin());
  const btVector3 d = toLocal * (to - from);
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int axis = -1;
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < btScalar(1e-12)) {
      if (std::fabs(o[a]) > half[a]) return false;
      continue;
    }
    const btScalar t0 = (-half[a] - o[a]) / d[a], t1 = (half[a] - o[a]) / d[a];
    const btScalar near = std::min(t0, t1), far = std::max(t0, t1);
    if (near > enter) {
      enter = near;
      axis = a;
    }
    leave = std::min(leave, far);
  }
  if (axis < 0 || enter < 0 || enter > leave || enter > 1) return false;
  btVector3 n(0, 0, 0);
  n[axis] = d[axis] > 0 ? -1 : 1;
  fraction = enter;
  normal = pose.getBasis() * n;
  return true;
}

// The objects the broadphase finds along a segment, each tested as Bullet's
// own ray test would, except boxes (alone or in a compound): exactly.
struct RayWalk final : btBroadphaseRayCallback {
  RayWalk(const btVector3& a, const btVector3& b, btCollisionWorld::RayResultCallback& r)
      : from(a), to(b), fromPose(btQuaternion::getIdentity(), a), toPose(btQuaternion::getIdentity(), b), result(r) {
    const btVector3 dir = (b - a).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(b - a);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == 0) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (result.needsCollision(object->getBroadphaseHandle())) Test(*object);
    return true;
  }

  void Test(btCollisionObject& object) {
    const btCollisionShape* shape = object.getCollisionShape();
    const btTransform& pose = object.getWorldTransform();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      Box(object, static_cast<const btBoxShape&>(*shape), pose, -1);
    } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto& compound = static_cast<const btCompoundShape&>(*shape);
      for (int i = 0; i < compound.getNumChildShapes() && result.m_closestHitFraction > 0; ++i) {
        const btCollisionShape* child = compound.getChildShape(i);
        const btTransform childPose = pose * compound.getChildTransform(i);
        if (child->getShapeType() == BOX_SHAPE_PROXYTYPE)
          Box(object, static_cast<const btBoxShape&>(*child), childPose, i);
        else
          Other(object, *child, childPose, i);
      }
    } else {
      btCollisionWorld::rayTestSingle(fromPose, toPose, &object, shape, pose, result);
    }
  }

  void Box(const btCollisionObject& object, const btBoxShape& box, const btTransform& pose, int child) {
    btScalar fraction;
    btVector3 normal;
    if (!RayBox(pose, box.getHalfExtentsWithMargin(), from, to, fraction, normal) ||
        fraction >= result.m_closestHitFraction)
      return;
    btCollisionWorld::LocalShapeInfo info{-1, child};
    btCollisionWorld::LocalRayResult hit(&object, child >= 0 ? &info : nullptr, normal, fraction);
    result.addSingleResult(hit, true);
  }

  // A compound's other child, by Bullet's test, reporting which child it hit.
  void Other(btCollisionObject& object, const btCollisionShape& shape, const btTransform& pose, int child) {
    btVector3 lo, hi;
    shape.getAabb(pose, lo, hi);
    if (!SegmentTouches(lo, hi, from, to)) return;
    struct Child final : btCollisionWorld::RayResultCallback {
      Child(btCollisionWorld::RayResultCallback& o, int i) : outer(o), index(i) {
        m_closestHitFraction = o.m_closestHitFraction;
        m_flags = o.m_flags;
      }
      btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btCollisionWorld::LocalShapeInfo info{-1, index};
        r.m_localShapeInfo = &info;
        const btScalar out = outer.addSingleResult(r, normalInWorldSpace);
        m_closestHitFraction = outer.m_closestHitFraction;
        return out;
      }
      btCollisionWorld::RayResultCallback& outer;
      int index;
    } forward(result, child);
    btCollisionWorld::rayTestSingle(fromPose, toPose, &object, &shape, pose, forward);
  }

  btVector3 from, to;
  btTransform fromPose, toPose;
  btCollisionWorld::RayResultCallback& result;
};

// A sweep of a convex shape along a segment, each object the grids find
// tested as Bullet's own sweep tests it.
struct SweepWalk final : btBroadphaseRayCallback {
  SweepWalk(const btConvexShape& s, const btTransform& a, const btTransform& b,
            btCollisionWorld::ConvexResultCallback& r)
      : shape(s), fromPose(a), toPose(b), result(r) {
    const btVector3 along = b.getOrigin() - a.getOrigin();
    const btVector3 dir = along.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(along);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == 0) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (result.needsCollision(object->getBroadphaseHandle()))
      btCollisionWorld::objectQuerySingle(&shape, fromPose, toPose, object, object->getCollisionShape(),
                                          object->getWorldTransform(), result, 0);
    return true;
  }

  const btConvexShape& shape;
  btTransform fromPose, toPose;
  btCollisionWorld::ConvexResultCallback& result;
};

}  // namespace

void Backend::RefreshRayGrids() {
  // The bounds the broadphase's walk tests: a static collider's own, and for
  // the rest the tree's leaf, which a moving object's bounds may have left
  // behind by a little.
  auto rebuild = [this](RayGrid& grid, bool statics) {
    std::vector<RayGrid::Entry>& entries = grid.Begin();
    const btCollisionObjectArray& objects = dynamics_.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
      btCollisionObject* o = objects[i];
      const auto* proxy = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
      if (!proxy || InStaticRaySet(*o) != statics) continue;
      if (statics)
        entries.push_back({o, proxy->m_aabbMin, proxy->m_aabbMax});
      else
        entries.push_back({o, proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs()});
    }
    grid.Build();
  };
  if (staticRaysAt_ != broadphase_.staticChanges) {
    rebuild(staticRays_, true);
    staticRaysAt_ = broadphase_.staticChanges;
  }
  if (movingRaysAt_ != broadphase_.movingChanges) {
    // The moving set changes its bounds every step but its members seldom.
    if (movingMembersAt_ != broadphase_.membershipChanges) {
      rebuild(movingRays_, false);
      movingMembersAt_ = broadphase_.membershipChanges;
    } else {
      for (RayGrid::Entry& e : movingRays_.entries()) {
        const auto* proxy = static_cast<const btDbvtProxy*>(e.object->getBroadphaseHandle());
        e.lo = proxy->leaf->volume.Mins();
        e.hi = proxy->leaf->volume.Maxs();
      }
      movingRays_.Build();
    }
    movingRaysAt_ = broadphase_.movingChanges;
  }
}

std::optional<RaycastHit> Backend::Raycast(Vec3 origin, Vec3 direction, float maxDistance, const Filter& filter) {
  if (!CheckDirection(direction, maxDistance, "Raycast")) return std::nullopt;
  Flush();
  maxDistance = std::min(maxDistance, kMaxQueryDistance);
  const btVector3 from = ToBt(origin), to = ToBt(origin + direction.Normalized() * maxDistance);
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& a, const btVector3& b, const Filter& f) : ClosestRayResultCallback(a, b), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      const btScalar out = ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
      childIndex = index;
      return out;
    }
    const Filter& filter;
    int childIndex = -1;
  } cb(from, to, filter);
  // Bullet's default ray against a convex shape is approximate: on a long road
  // box its hits wander by centimetres, and wheel rays bounce a bike along it.
  // Boxes get an exact test; the other convex shapes the iterative sweep.
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  RayWalk walk(from, to, cb);
  if (rayGrids_) {
    RefreshRayGrids();
    auto visit = [&walk](btCollisionObject* object) { return walk.process(object->getBroadphaseHandle()); };
    if (staticRays_.Walk(walk, from, to, visit)) movingRays_.Walk(walk, from, to, visit);
  } else {
    broadphase_.rayTest(from, to, walk);
  }
  if (!cb.hasHit()) return std::nullopt;
  return MakeHit(cb.m_collisionObject, cb.childIndex, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 cb.m_closestHitFraction * maxDistance);
}

std::optional<RaycastHit> Backend::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                              const Filter& filter) {
  if (!CheckDirection(direction, maxDistance, "SphereCast")) return std::nullopt;
  if (!(radius > 0) || !std::isfinite(radius)) {
    LogError("SphereCast refused: radius {} must be above 0", radius);
    return std::nullopt;
  }
  Flush();
  maxDistance = std::min(maxDistance, kMaxQueryDistance);
  const btVector3 from = ToBt(origin), to = ToBt(origin + direction.Normalized() * maxDistance);
  struct Callback : btCollisionWorld::ClosestConvexResultCallback {
    Callback(const btVector3& a, const btVector3& b, const Filter& f) : ClosestConvexResultCallback(a, b), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      const btScalar out = ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
      childIndex = index;
      return out;
    }
    const Filter& filter;
    int childIndex = -1;
  } cb(from, to, filter);
  btSphereShape sphere(radius);
  const btTransform fromPose(btQuaternion::getIdentity(), from), toPose(btQuaternion::getIdentity(), to);
  if (rayGrids_ && (to - from).length2() > btScalar(1e-8)) {
    SweepWalk walk(sphere, fromPose, toPose, cb);
    btVector3 lo, hi;
    sphere.calculateTemporalAabb(btTransform::getIdentity(), btVector3(0, 0, 0), btVector3(0, 0, 0), 1, lo, hi);
    RefreshRayGrids();
    auto visit = [&walk](btCollisionObject* object) { return walk.process(object->getBroadphaseHandle()); };
    if (staticRays_.Walk(walk, from, to, lo, hi, visit)) movingRays_.Walk(walk, from, to, lo, hi, visit);
  } else {
    dynamics_.convexSweepTest(&sphere, fromPose, toPose, cb);
  }
  if (!cb.hasHit()) return std::nullopt;
  return MakeHit(cb.m_hitCollisionObject, cb.childIndex, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                 cb.m_closestHitFraction * maxDistance);
}

std::vector<Handle<Collider>> Backend::OverlapSphere(Vec3 center, float radius, const Filter& filter) {
  std::vector<Handle<Collider>> out;
  if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y) ||
      !std::isfinite(center.z)) {
    LogError("OverlapSphere refused: centre {} must be finite, radius {} above 0", ToString(center), radius);
    return out;
  }
  Flush();
  btSphereShape sphere(radius);
  btCollisionObject query;
  query.setCollisionShape(&sphere);
  query.setWorldTransform(Offset(center));
  struct Callback : btCollisionWorld::ContactResultCallback {
    Callback(const btCollisionObject* q, const Filter& f) : query(q), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
      if (cp.getDistance() > 0) return 0;
      const bool queryFirst = w0->getCollisionObject() == query;
      const btCollisionObject* other = queryFirst ? w1->getCollisionObject() : w0->getCollisionObject();
      if (ColliderRec* c = ResolveCollider(other, queryFirst ? i1 : i0)) found.push_back(c);
      return 0;
    }
    const btCollisionObject* query;
    const Filter& filter;
    std::vector<ColliderRec*> found;
  } cb(&query, filter);
  if (rayGrids_) {
    // The candidates Bullet's own test would find, each met as it meets them.
    btVector3 lo, hi;
    sphere.getAabb(query.getWorldTransform(), lo, hi);
    RefreshRayGrids();
    auto visit = [this, &query, &cb](btCollisionObject* object) {
      if (cb.needsCollision(object->getBroadphaseHandle())) dynamics_.contactPairTest(&query, object, cb);
    };
    staticRays_.Overlap(lo, hi, visit);
    movingRays_.Overlap(lo, hi, visit);
  } else {
    dynamics_.contactTest(&query, cb);
  }
  std::sort(cb.found.begin(), cb.found.end(), [](ColliderRec* a, ColliderRec* b) { return a->id < b->id; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  for (ColliderRec* c : cb.found) out.emplace_back(c->collider);
  return out;
}

}  // namespace engine::physics_detail