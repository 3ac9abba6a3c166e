#include "engine/physics/physics_backend.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine::physics_detail {
namespace {

// Bullet's defaults (0.8 m/s) put slow bodies to sleep mid-roll.
constexpr btScalar kSleepLinear = 0.05f;
constexpr btScalar kSleepAngular = 0.05f;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// Bullet multiplies the two objects' values; square roots make that a geometric mean.
btScalar CombinedRoot(float value, float hi) { return std::sqrt(std::clamp(value, 0.0f, hi)); }

// v *= exp(-drag dt), as Bullet's v *= (1 - damping)^dt.
btScalar DampingFromDrag(float drag) { return 1.0f - std::exp(-std::max(0.0f, drag)); }

float AabbVolume(const btCollisionShape& shape) {
  btVector3 lo, hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 d = hi - lo;
  return std::max(0.0f, d.x() * d.y() * d.z());
}

BuiltShape EmptyShape() {
  BuiltShape out;
  out.shape = std::make_unique<btEmptyShape>();
  return out;
}

BuiltShape HullShape(const std::vector<Vec3>& points, Vec3 scale, const std::string& owner) {
  if (points.empty()) {
    LogError("MeshCollider on '{}' has no points; it collides with nothing", owner);
    return EmptyShape();
  }
  auto hull = std::make_unique<btConvexHullShape>();
  for (const Vec3& p : points) hull->addPoint(ToBt(Scale(p, scale)), false);
  hull->recalcLocalAabb();
  BuiltShape out;
  out.volume = AabbVolume(*hull);
  out.shape = std::move(hull);
  return out;
}

BuiltShape BuildShape(const Collider::Shape& d, Vec3 scale, bool allowConcave, const std::string& owner) {
  BuiltShape out;
  switch (d.kind) {
    case Collider::Shape::Kind::Box: {
      Vec3 half = Abs(Scale(d.size, scale)) * 0.5f;
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // The default margin sits inside the box; thin boxes need a thinner one.
      box->setMargin(std::min(0.04f, 0.5f * std::min(half.x, std::min(half.y, half.z))));
      out.volume = 8 * half.x * half.y * half.z;
      out.shape = std::move(box);
      return out;
    }
    case Collider::Shape::Kind::Sphere: {
      float r = d.radius * MaxOf(scale);
      out.shape = std::make_unique<btSphereShape>(r);
      out.volume = 4.0f / 3.0f * kPi * r * r * r;
      return out;
    }
    case Collider::Shape::Kind::Capsule: {
      const int axis = std::clamp(d.direction, 0, 2);
      const float along[3] = {scale.x, scale.y, scale.z};
      const float across = axis == 0   ? std::max(scale.y, scale.z)
                           : axis == 1 ? std::max(scale.x, scale.z)
                                       : std::max(scale.x, scale.y);
      float r = d.radius * across;
      float cylinder = std::max(0.0f, d.height * along[axis] - 2 * r);
      if (axis == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (axis == 1) out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      if (axis == 2) out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      out.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
      return out;
    }
    case Collider::Shape::Kind::ConvexHull:
      return HullShape(d.points ? *d.points : std::vector<Vec3>{}, scale, owner);
    case Collider::Shape::Kind::TriangleMesh: {
      static const std::vector<Vec3> kNone;
      const std::vector<Vec3>& v = d.points ? *d.points : kNone;
      if (!allowConcave) {
        LogError("MeshCollider on '{}' is a triangle mesh on a dynamic body; using the hull of its vertices", owner);
        return HullShape(v, scale, owner);
      }
      auto mesh = std::make_unique<btTriangleMesh>();
      if (d.indices) {
        const auto& idx = *d.indices;
        for (size_t i = 0; i + 2 < idx.size(); i += 3)
          mesh->addTriangle(ToBt(Scale(v[idx[i]], scale)), ToBt(Scale(v[idx[i + 1]], scale)),
                            ToBt(Scale(v[idx[i + 2]], scale)));
      }
      if (mesh->getNumTriangles() == 0) {
        LogError("MeshCollider on '{}' has no triangles; it collides with nothing", owner);
        return EmptyShape();
      }
      out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      out.mesh = std::move(mesh);
      out.concave = true;
      out.volume = AabbVolume(*out.shape);
      return out;
    }
  }
  return EmptyShape();
}

struct ObjectInfo {
  const BodyRec* body = nullptr;
  bool trigger = false;
  bool dynamic = false;
  bool valid = false;
};

ObjectInfo InfoOf(const btCollisionObject* o) {
  ObjectInfo info;
  if (o->getUserIndex() == kBodyObject) {
    info.body = static_cast<const BodyRec*>(o->getUserPointer());
    info.dynamic = !o->isStaticOrKinematicObject();
    info.valid = true;
  } else if (o->getUserIndex() == kColliderObject) {
    auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
    info.body = c->body;
    info.trigger = c->trigger;
    info.valid = true;
  }
  return info;
}

}  // namespace

ColliderRec* ResolveCollider(const btCollisionObject* object, int childIndex) {
  if (object->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(object->getUserPointer());
  if (object->getUserIndex() != kBodyObject) return nullptr;
  auto* b = static_cast<const BodyRec*>(object->getUserPointer());
  if (!b->compound) return b->slots.empty() ? nullptr : b->slots[0];
  if (childIndex < 0 || static_cast<size_t>(childIndex) >= b->slots.size()) return nullptr;
  return b->slots[static_cast<size_t>(childIndex)];
}

void DynamicsWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    if (o->isActive() && !(o->isStaticObject() && o->getUserIndex() == kColliderObject)) updateSingleAabb(o);
  }
}

// --- filters ------------------------------------------------------------------

bool Backend::OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  ObjectInfo a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  ObjectInfo b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a.valid || !b.valid) return false;
  if (a.trigger && b.trigger) return false;
  if (!a.body && !b.body) return false;
  if (a.body && a.body == b.body) return false;
  if (!a.trigger && !b.trigger) return a.dynamic || b.dynamic;
  return true;
}

bool Backend::Filter::Accept(const btBroadphaseProxy* proxy) const {
  if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & layerMask)) return false;
  ObjectInfo info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  if (!info.valid) return false;
  if (info.trigger && !hitTriggers) return false;
  return !(ignore && info.body == ignore);
}

// --- life cycle -----------------------------------------------------------------

// Bullet's default pools hold 4,096 manifolds and algorithms, megabytes that
// are written through when a world is made: every scene load and the process
// start paid for them. A scene needs a few hundred; past the pool Bullet
// allocates on the heap.
btDefaultCollisionConstructionInfo Backend::SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

Backend::Backend(World& world) : world_(world), contacts_(world) {
  rows_.fill(kAllLayers);
  broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&overlapFilter_);
  dynamics_.setGravity(ToBt(gravity_));
  // Only moving objects need new bounds; moved static ones are updated by hand.
  dynamics_.setForceUpdateAllAabbs(false);
  dynamics_.setInternalTickCallback(&Backend::PreTick, this, true);
  world_.SetTransformObserver(this);
}

Backend::~Backend() {
  world_.SetTransformObserver(nullptr);
  for (auto& c : colliders_) {
    if (c->object && c->inWorld) dynamics_.removeCollisionObject(c->object.get());
    c->collider->rec_ = nullptr;
  }
  for (auto& b : bodies_) {
    if (b->inWorld) dynamics_.removeRigidBody(b->body.get());
    b->rb->rec_ = nullptr;
  }
  colliders_.clear();
  bodies_.clear();
  graveyard_.clear();
}

void Backend::PreTick(btDynamicsWorld* world, btScalar) {
  // Impact rules read the speed before the solver changed it.
  auto* self = static_cast<Backend*>(world->getWorldUserInfo());
  for (StepBody& s : self->steps_)
    if (s.inWorld) s.preStepVelocity = s.body->getLinearVelocity();
}

void Backend::BeforeSceneUnload() { contacts_.Silence(); }

void Backend::AfterSceneLoad() { contacts_.Resume(); }

// --- registration ---------------------------------------------------------------

void Backend::AddBody(RigidBody& rb) {
  if (rb.rec_) return;
  auto rec = std::make_unique<BodyRec>();
  rec->rb = &rb;
  rec->empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, rec->empty.get(), btVector3(1, 1, 1));
  rec->body = std::make_unique<btRigidBody>(info);
  rec->body->setUserPointer(rec.get());
  rec->body->setUserIndex(kBodyObject);
  rec->body->setSleepingThresholds(kSleepLinear, kSleepAngular);
  rb.rec_ = rec.get();
  ApplyFactors(*rec);
  if (!rb.isKinematic_) {
    const btVector3 lin = rec->body->getLinearFactor(), ang = rec->body->getAngularFactor();
    rec->body->setLinearVelocity(ToBt(rb.velocity_) * lin);
    rec->body->setAngularVelocity(ToBt(rb.angularVelocity_) * ang);
  }
  bodies_.push_back(std::move(rec));
  // Colliders below may now belong to this body.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
    if (c->rec_) c->rec_->attachDirty = true;
  dirty_ = true;
}

void Backend::RemoveBody(RigidBody& rb) {
  BodyRec* b = rb.rec_;
  if (!b) return;
  if (!rb.isKinematic_) {
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
  }
  if (b->inWorld) dynamics_.removeRigidBody(b->body.get());
  for (ColliderRec* m : b->members) {
    m->body = nullptr;
    m->attachDirty = true;
  }
  for (ColliderRec* t : b->triggers) {
    t->body = nullptr;
    t->attachDirty = true;
  }
  rb.rec_ = nullptr;
  std::erase_if(bodies_, [b](const std::unique_ptr<BodyRec>& p) { return p.get() == b; });
  dirty_ = true;
}

void Backend::BodyChanged(BodyRec& body) {
  body.structuralDirty = true;
  dirty_ = true;
}

void Backend::AddCollider(Collider& c) {
  if (c.rec_) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->id = ++nextColliderId_;
  rec->collider = &c;
  c.rec_ = rec.get();
  colliders_.push_back(std::move(rec));
  dirty_ = true;
}

void Backend::RemoveCollider(Collider& c) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  contacts_.ColliderRemoved(*r);
  Detach(*r);
  graveyard_.push_back(std::move(r->shape));
  c.rec_ = nullptr;
  std::erase_if(colliders_, [r](const std::unique_ptr<ColliderRec>& p) { return p.get() == r; });
  dirty_ = true;
}

void Backend::ColliderDestroyed(Collider& c) { contacts_.ColliderDestroyed(c); }

void Backend::ColliderChanged(Collider& c) {
  if (!c.rec_) return;
  c.rec_->attachDirty = true;
  c.rec_->shapeDirty = true;
  dirty_ = true;
}

BodyRec* Backend::FindBody(const GameObject& object) const {
  for (const GameObject* o = &object; o; o = o->parent())
    for (auto& comp : o->components())
      if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->rec_) return rb->rec_;
  return nullptr;
}

// --- structure ------------------------------------------------------------------

void Backend::Flush() {
  if (!dirty_) return;
  // A pass may uncover more work (a mesh shape rebuilt on a kinematic switch).
  for (int pass = 0; pass < 8 && dirty_; ++pass) {
    dirty_ = false;
    for (auto& c : colliders_)
      if (c->attachDirty) ResolveAttachment(*c);
    for (auto& c : colliders_)
      if (c->shapeDirty) RebuildShape(*c);
    for (auto& b : bodies_)
      if (b->structuralDirty) RebuildBody(*b);
    for (auto& c : colliders_)
      if (c->placeDirty) PlaceObject(*c);
  }
  watched_.clear();
  for (auto& c : colliders_)
    if (!c->body || c->trigger || !c->chain.empty()) watched_.push_back(c.get());
  RebuildWatches();
  if (!dirty_) graveyard_.clear();
}

void Backend::RebuildWatches() {
  // Notes taken against the old table cannot be placed in the new one.
  if (!noted_.empty()) recheckAll_ = true;
  noted_.clear();
  watches_.clear();
  watchColliders_.clear();
  alwaysColliders_.clear();
  alwaysBodies_.clear();
  // (object, body place or collider place + bodies_.size()), grouped by object.
  std::vector<std::pair<GameObject*, uint32_t>> links;
  const auto bodyCount = static_cast<uint32_t>(bodies_.size());
  std::vector<StepBody> steps(bodyCount);
  for (uint32_t i = 0; i < bodyCount; ++i) {
    BodyRec& b = *bodies_[i];
    StepBody& s = steps[i];
    // A step with no tick (a zero dt) reads the velocities the last tick saw.
    if (b.index < steps_.size() && steps_[b.index].rec == &b) s.preStepVelocity = steps_[b.index].preStepVelocity;
    b.index = i;
    b.kinematic = b.rb->isKinematic_;
    s.body = b.body.get();
    s.rec = &b;
    s.transform = &b.rb->transform();
    s.inWorld = b.inWorld;
    s.kinematic = b.kinematic;
    s.wasActive = b.wasActive;
    links.emplace_back(&b.rb->gameObject(), i);
    if (b.kinematic) alwaysBodies_.push_back(i);
  }
  steps_ = std::move(steps);
  stepsRebuilt_ = true;
  wakefulObjects_ = 0;
  for (auto& c : colliders_)
    if (c->object && c->inWorld && (c->trigger || c->body)) ++wakefulObjects_;
  for (uint32_t i = 0; i < watched_.size(); ++i) {
    const ColliderRec& c = *watched_[i];
    for (const ChainLink& link : c.chain) links.emplace_back(const_cast<GameObject*>(link.object), bodyCount + i);
    if (c.trigger && c.body) alwaysColliders_.push_back(i);
  }
  std::sort(links.begin(), links.end());
  for (size_t i = 0; i < links.size();) {
    GameObject* object = links[i].first;
    Watch w;
    w.begin = static_cast<uint32_t>(watchColliders_.size());
    for (; i < links.size() && links[i].first == object; ++i) {
      if (links[i].second < bodyCount)
        w.body = static_cast<int32_t>(links[i].second);
      else
        watchColliders_.push_back(links[i].second - bodyCount);
    }
    w.count = static_cast<uint32_t>(watchColliders_.size()) - w.begin;
    if (w.body >= 0) steps_[static_cast<size_t>(w.body)].quiet = w.count == 0;
    watches_.push_back(w);
    object->transform().SetObserverTag(static_cast<uint32_t>(watches_.size()));
  }
}

// An object that left the table may keep its tag; it then costs a look, nothing more.
void Backend::TransformChanged(GameObject&, uint32_t tag) {
  const uint32_t place = tag - 1;
  if (place >= watches_.size() || watches_[place].noted) return;
  watches_[place].noted = true;
  noted_.push_back(place);
}

void Backend::Detach(ColliderRec& c) {
  ++c.attachCount;
  ++attachEpoch_;
  if (c.object && c.inWorld) {
    dynamics_.removeCollisionObject(c.object.get());
    c.inWorld = false;
  }
  if (c.body) {
    if (c.trigger) {
      std::erase(c.body->triggers, &c);
    } else {
      std::erase(c.body->members, &c);
      std::replace(c.body->slots.begin(), c.body->slots.end(), &c, static_cast<ColliderRec*>(nullptr));
      c.body->structuralDirty = true;
    }
    c.body = nullptr;
  }
  dirty_ = true;
}

void Backend::ResolveAttachment(ColliderRec& c) {
  c.attachDirty = false;
  BodyRec* body = FindBody(c.collider->gameObject());
  const bool trigger = c.collider->isTrigger();
  if (body != c.body || trigger != c.trigger) {
    Detach(c);
    c.body = body;
    c.trigger = trigger;
    ++c.attachCount;
    ++attachEpoch_;
    if (body) (trigger ? body->triggers : body->members).push_back(&c);
  }
  if (c.body && !c.trigger)
    BodyChanged(*c.body);
  else
    c.placeDirty = true;
  const Vec3 scale = Abs(c.collider->transform().lossyScale());
  if (scale != c.bakedScale) c.shapeDirty = true;
  ComputeLocalPose(c);
  SnapshotChain(c);
  c.layer = c.collider->gameObject().layer();
}

void Backend::ComputeLocalPose(ColliderRec& c) const {
  const Transform& t = c.collider->transform();
  const Vec3 centerOffset = Scale(c.collider->center(), t.lossyScale());
  if (c.body && &c.body->rb->gameObject() == &c.collider->gameObject()) {
    // Same object: exact, so a lone centred collider needs no compound.
    c.localPosition = centerOffset;
    c.localRotation = Quat{};
    return;
  }
  const Quat q = t.rotation();
  const Vec3 worldCenter = t.position() + q * centerOffset;
  if (!c.body) {
    c.localPosition = worldCenter;
    c.localRotation = q;
    return;
  }
  const Transform& bt = c.body->rb->transform();
  const Quat inv = bt.rotation().Inverse();
  c.localPosition = inv * (worldCenter - bt.position());
  c.localRotation = (inv * q).Normalized();
}

void Backend::SnapshotChain(ColliderRec& c) const {
  c.chain.clear();
  const GameObject* stop = c.body ? &c.body->rb->gameObject() : nullptr;
  for (const GameObject* o = &c.collider->gameObject(); o && o != stop; o = o->parent()) {
    const Transform& t = o->transform();
    c.chain.push_back({o, t.localPosition(), t.localRotation(), t.localScale()});
  }
}

Backend::ChainState Backend::CheckChain(const ColliderRec& c) const {
  const GameObject* stop = c.body ? &c.body->rb->gameObject() : nullptr;
  const GameObject* o = &c.collider->gameObject();
  size_t i = 0;
  bool moved = false;
  for (; o && o != stop; o = o->parent(), ++i) {
    if (i >= c.chain.size() || c.chain[i].object != o) return ChainState::Reparented;
    const Transform& t = o->transform();
    const ChainLink& l = c.chain[i];
    if (t.localPosition() != l.position || t.localRotation() != l.rotation || t.localScale() != l.scale) moved = true;
  }
  if (o != stop || i != c.chain.size()) return ChainState::Reparented;
  return moved ? ChainState::Moved : ChainState::Same;
}

void Backend::RebuildShape(ColliderRec& c) {
  c.shapeDirty = false;
  const bool concaveAllowed = !(c.body && !c.trigger && !c.body->rb->isKinematic_);
  graveyard_.push_back(std::move(c.shape));
  c.bakedScale = Abs(c.collider->transform().lossyScale());
  c.shape = BuildShape(c.collider->Describe(), c.bakedScale, concaveAllowed, c.collider->name());
  if (c.body && !c.trigger)
    BodyChanged(*c.body);
  else
    c.placeDirty = true;
}

void Backend::RebuildBody(BodyRec& b) {
  b.structuralDirty = false;
  RigidBody& rb = *b.rb;
  btRigidBody& body = *b.body;
  if (b.inWorld) {
    dynamics_.removeRigidBody(&body);
    b.inWorld = false;
  }
  std::sort(b.members.begin(), b.members.end(), [](ColliderRec* x, ColliderRec* y) { return x->id < y->id; });
  for (ColliderRec* m : b.members) {
    // A triangle mesh stays one only on a kinematic body.
    const bool mesh = m->collider->Describe().kind == Collider::Shape::Kind::TriangleMesh;
    if (mesh && m->shape.concave != rb.isKinematic_) {
      m->shapeDirty = true;
      dirty_ = true;
    }
  }

  if (rb.centerOfMassSet_) {
    b.com = rb.centerOfMass_;
  } else if (b.members.size() == 1) {
    b.com = b.members[0]->localPosition;
  } else if (!b.members.empty()) {
    Vec3 sum;
    float total = 0;
    for (ColliderRec* m : b.members) {
      sum += m->localPosition * m->shape.volume;
      total += m->shape.volume;
    }
    if (total > 0) {
      b.com = sum / total;
    } else {
      sum = {};
      for (ColliderRec* m : b.members) sum += m->localPosition;
      b.com = sum / static_cast<float>(b.members.size());
    }
  } else {
    b.com = {};
  }

  b.slots = b.members;
  btCollisionShape* shape = b.empty.get();
  std::unique_ptr<btCompoundShape> compound;
  if (b.members.size() == 1 && b.members[0]->localRotation == Quat{} && b.members[0]->localPosition == b.com) {
    shape = b.members[0]->shape.shape.get();
  } else if (!b.members.empty()) {
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
    const btTransform toCom = Offset(-b.com);
    for (ColliderRec* m : b.members) compound->addChildShape(toCom * m->Local(), m->shape.shape.get());
    shape = compound.get();
  }
  body.setCollisionShape(shape);
  b.compound = std::move(compound);

  btVector3 unit(1.0f / 6, 1.0f / 6, 1.0f / 6);
  if (!b.members.empty()) shape->calculateLocalInertia(1, unit);
  b.unitInertia = FromBt(unit);
  ApplyMass(b);
  ApplyDamping(b);
  ApplyGravity(b);
  ApplyFactors(b);
  ApplyCcd(b);
  const Collider* first = b.members.empty() ? nullptr : b.members[0]->collider;
  body.setFriction(CombinedRoot(first ? first->friction() : 0.6f, 100));
  body.setRestitution(CombinedRoot(first ? first->bounciness() : 0, 1));

  const Transform& t = rb.transform();
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  const btTransform w = ToBt(p, q) * Offset(b.com);
  body.setWorldTransform(w);
  body.setInterpolationWorldTransform(w);
  b.lastLocalPosition = t.localPosition();
  b.lastLocalRotation = t.localRotation();
  b.lastWorldPosition = p;
  b.lastWorldRotation = q;
  b.layer = rb.gameObject().layer();
  const auto [group, mask] = FilterFor(body, b.layer);
  dynamics_.addRigidBody(&body, group, mask);
  b.inWorld = true;
  b.wasActive = true;
  if (!rb.isKinematic_) body.activate(true);
}

void Backend::PlaceObject(ColliderRec& c) {
  c.placeDirty = false;
  ++c.attachCount;
  ++attachEpoch_;
  if (!c.object) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setUserPointer(&c);
    c.object->setUserIndex(kColliderObject);
  }
  btCollisionObject& o = *c.object;
  if (c.inWorld) {
    dynamics_.removeCollisionObject(&o);
    c.inWorld = false;
  }
  o.setCollisionShape(c.shape.shape.get());
  int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  o.setCollisionFlags(flags);
  // A static trigger stays awake so that it also notices sleeping bodies it is moved onto.
  o.forceActivationState(c.body || c.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  o.setFriction(CombinedRoot(c.collider->friction(), 100));
  o.setRestitution(CombinedRoot(c.collider->bounciness(), 1));
  const btTransform w = c.body ? c.body->ObjectTransform() * c.Local() : c.Local();
  o.setWorldTransform(w);
  o.setInterpolationWorldTransform(w);
  const auto [group, mask] = FilterFor(o, c.layer);
  dynamics_.addCollisionObject(&o, group, mask);
  c.inWorld = true;
}

std::pair<int, int> Backend::FilterFor(const btCollisionObject& object, int layer) const {
  // A body without colliders meets nothing and no query.
  if (object.getUserIndex() == kBodyObject && static_cast<const BodyRec*>(object.getUserPointer())->members.empty())
    return {0, 0};
  return {static_cast<int>(1u << layer), static_cast<int>(rows_[static_cast<size_t>(layer)])};
}

void Backend::SetFilter(btCollisionObject& object, int layer) {
  btBroadphaseProxy* proxy = object.getBroadphaseHandle();
  if (!proxy) return;
  const auto [group, mask] = FilterFor(object, layer);
  if (proxy->m_collisionFilterGroup == group && proxy->m_collisionFilterMask == mask) return;
  proxy->m_collisionFilterGroup = group;
  proxy->m_collisionFilterMask = mask;
  // A new proxy drops the old pairs and finds the ones the new filter allows.
  dynamics_.refreshBroadphaseProxy(&object);
}

// --- per-body settings -------------------------------------------------------------

void Backend::ApplyMass(BodyRec& b) const {
  RigidBody& rb = *b.rb;
  btRigidBody& body = *b.body;
  int flags = body.getCollisionFlags();
  if (rb.isKinematic_) {
    body.setMassProps(0, btVector3(0, 0, 0));
    // setMassProps(0) marks the body static; a kinematic one is not.
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    const btVector3 inertia = rb.inertiaSet_ ? ToBt(rb.inertia_) : ToBt(b.unitInertia) * rb.mass_;
    body.setMassProps(rb.mass_, inertia);
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
  }
  body.updateInertiaTensor();
}

void Backend::ApplyDamping(BodyRec& b) const {
  b.body->setDamping(DampingFromDrag(b.rb->drag_), DampingFromDrag(b.rb->angularDrag_));
}

void Backend::ApplyGravity(BodyRec& b) const {
  btRigidBody& body = *b.body;
  if (b.rb->useGravity_ && !b.rb->isKinematic_) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(gravity_));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
}

void Backend::ApplyFactors(BodyRec& b) const {
  const RigidbodyConstraints c = b.rb->constraints_;
  auto on = [c](RigidbodyConstraints f) { return HasAll(c, f) ? 0.0f : 1.0f; };
  const btVector3 lin(on(RigidbodyConstraints::FreezePositionX), on(RigidbodyConstraints::FreezePositionY),
                      on(RigidbodyConstraints::FreezePositionZ));
  const btVector3 ang(on(RigidbodyConstraints::FreezeRotationX), on(RigidbodyConstraints::FreezeRotationY),
                      on(RigidbodyConstraints::FreezeRotationZ));
  btRigidBody& body = *b.body;
  body.setLinearFactor(lin);
  body.setAngularFactor(ang);
  // Bullet filters forces and impulses but not the velocity already there.
  body.setLinearVelocity(body.getLinearVelocity() * lin);
  body.setAngularVelocity(body.getAngularVelocity() * ang);
}

void Backend::ApplyCcd(BodyRec& b) const {
  btRigidBody& body = *b.body;
  if (b.rb->detection_ != CollisionDetectionMode::Continuous || b.members.empty()) {
    body.setCcdMotionThreshold(0);
    body.setCcdSweptSphereRadius(0);
    return;
  }
  btVector3 lo, hi;
  body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 d = hi - lo;
  const btScalar r = 0.5f * std::min(d.x(), std::min(d.y(), d.z()));
  body.setCcdMotionThreshold(r);
  body.setCcdSweptSphereRadius(0.8f * r);
}

void Backend::SetGravity(Vec3 g) {
  gravity_ = g;
  dynamics_.setGravity(ToBt(g));
  // Bullet only updates awake bodies.
  for (auto& b : bodies_) ApplyGravity(*b);
}

void Backend::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    LogError("IgnoreLayerCollision({}, {}) refused: layers run 0 to 31", a, b);
    return;
  }
  const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
  if (ignore) {
    rows_[ua] &= ~(1u << b);
    rows_[ub] &= ~(1u << a);
  } else {
    rows_[ua] |= 1u << b;
    rows_[ub] |= 1u << a;
  }
  filtersDirty_ = true;
}

bool Backend::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    LogError("GetIgnoreLayerCollision({}, {}) refused: layers run 0 to 31", a, b);
    return false;
  }
  return !(rows_[static_cast<size_t>(a)] & (1u << b));
}

// --- the step ---------------------------------------------------------------------

void Backend::Step(float dt) {
  Flush();
  SyncIn();
  Flush();
  dynamics_.stepSimulation(dt, 0);
  const Wakefulness w = SyncOut();
  contacts_.Collect(dispatcher_, attachEpoch_, steps_.data(), w.woke || stepsRebuilt_, w.awake || wakefulObjects_ > 0);
  stepsRebuilt_ = false;
}

// Only what changed since the last step is looked at: an object noted by its
// transform, the kinematic bodies and the triggers riding on bodies.
void Backend::GatherChanged() {
  dueBodies_ = alwaysBodies_;
  dueColliders_ = alwaysColliders_;
  for (uint32_t place : noted_) {
    Watch& w = watches_[place];
    w.noted = false;
    if (w.body >= 0) dueBodies_.push_back(static_cast<uint32_t>(w.body));
    dueColliders_.insert(dueColliders_.end(), watchColliders_.begin() + w.begin,
                         watchColliders_.begin() + w.begin + w.count);
  }
  noted_.clear();
  if (filtersDirty_ || recheckAll_) {
    recheckAll_ = false;
    dueBodies_.resize(bodies_.size());
    for (uint32_t i = 0; i < bodies_.size(); ++i) dueBodies_[i] = i;
    dueColliders_.resize(watched_.size());
    for (uint32_t i = 0; i < watched_.size(); ++i) dueColliders_[i] = i;
    return;
  }
  // In list order, as a walk of every body and collider would go.
  std::sort(dueBodies_.begin(), dueBodies_.end());
  dueBodies_.erase(std::unique(dueBodies_.begin(), dueBodies_.end()), dueBodies_.end());
  std::sort(dueColliders_.begin(), dueColliders_.end());
  dueColliders_.erase(std::unique(dueColliders_.begin(), dueColliders_.end()), dueColliders_.end());
}

void Backend::SyncIn() {
  GatherChanged();
  for (uint32_t i : dueBodies_)
    if (i < bodies_.size()) SyncBodyIn(*bodies_[i]);
  for (uint32_t i : dueColliders_)
    if (i < watched_.size()) SyncColliderIn(*watched_[i]);
  filtersDirty_ = false;
}

void Backend::SyncBodyIn(BodyRec& b) {
  if (!b.inWorld) return;
  RigidBody& rb = *b.rb;
  btRigidBody& body = *b.body;
  const Transform& t = rb.transform();
  if (rb.isKinematic_) {
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (p != b.lastWorldPosition || q != b.lastWorldRotation) {
      // Moved by its transform: a teleport, no velocity.
      const btTransform w = ToBt(p, q) * Offset(b.com);
      body.setWorldTransform(w);
      body.setInterpolationWorldTransform(w);
      b.lastWorldPosition = p;
      b.lastWorldRotation = q;
    }
    if (b.hasMovePosition || b.hasMoveRotation) {
      const Vec3 tp = b.hasMovePosition ? b.movePosition : p;
      const Quat tq = b.hasMoveRotation ? b.moveRotation : q;
      // The interpolation pose stays behind, so Bullet derives the velocity that pushes others.
      body.setWorldTransform(ToBt(tp, tq) * Offset(b.com));
    }
  } else if (t.localPosition() != b.lastLocalPosition || t.localRotation() != b.lastLocalRotation) {
    // Game code moved the object (a respawn): teleport, keeping the velocities it set.
    const btTransform w = ToBt(t.position(), t.rotation()) * Offset(b.com);
    body.setWorldTransform(w);
    body.setInterpolationWorldTransform(w);
    body.activate(true);
    b.lastLocalPosition = t.localPosition();
    b.lastLocalRotation = t.localRotation();
  }
  const int layer = rb.gameObject().layer();
  if (layer != b.layer || filtersDirty_) {
    b.layer = layer;
    SetFilter(body, layer);
  }
}

void Backend::SyncColliderIn(ColliderRec& c) {
  if (c.attachDirty) return;
  switch (CheckChain(c)) {
    case ChainState::Reparented:
      c.attachDirty = true;
      dirty_ = true;
      return;
    case ChainState::Moved: {
      if (Abs(c.collider->transform().lossyScale()) != c.bakedScale) {
        c.attachDirty = true;
        dirty_ = true;
        return;
      }
      ComputeLocalPose(c);
      SnapshotChain(c);
      if (c.body && !c.trigger) {
        BodyRec& b = *c.body;
        auto slot = std::find(b.slots.begin(), b.slots.end(), &c);
        if (b.compound && slot != b.slots.end()) {
          b.compound->updateChildTransform(static_cast<int>(slot - b.slots.begin()), Offset(-b.com) * c.Local(), true);
          b.body->activate(true);
        } else {
          BodyChanged(b);
        }
      } else if (!c.body && c.object && c.inWorld) {
        c.object->setWorldTransform(c.Local());
        dynamics_.updateSingleAabb(c.object.get());
      }
      break;
    }
    case ChainState::Same:
      break;
  }
  if (c.trigger && c.body && c.object && c.inWorld) c.object->setWorldTransform(c.body->ObjectTransform() * c.Local());
  if (c.object && c.inWorld) {
    const int layer = c.collider->gameObject().layer();
    if (layer != c.layer || filtersDirty_) {
      c.layer = layer;
      SetFilter(*c.object, layer);
    }
  }
}

namespace {

// Writes a pose the step produced. A transform whose only watcher is this body
// is written without a note: the next step would find it as it left it.
void WritePose(const StepBody& s, Transform& t, const btTransform& w) {
  const uint32_t tag = t.observerTag();
  if (s.quiet) t.SetObserverTag(0);
  t.SetPositionAndRotation(FromBt(w.getOrigin()), FromBt(w.getRotation()));
  if (s.quiet) t.SetObserverTag(tag);
}

}  // namespace

Backend::Wakefulness Backend::SyncOut() {
  Wakefulness out;
  for (StepBody& s : steps_) {
    if (!s.inWorld) continue;
    if (s.kinematic) {
      out.awake = true;
      BodyRec& b = *s.rec;
      if (!b.hasMovePosition && !b.hasMoveRotation) continue;
      Transform& t = *s.transform;
      WritePose(s, t, b.ObjectTransform());
      b.lastWorldPosition = t.position();
      b.lastWorldRotation = t.rotation();
      b.hasMovePosition = b.hasMoveRotation = false;
      continue;
    }
    const bool active = s.body->isActive();
    out.awake = out.awake || active;
    if (active != s.sawActive) {
      out.woke = out.woke || active;
      s.sawActive = active;
    }
    // One more write as a body falls asleep: its last integration moved it.
    if (!active && !s.wasActive) continue;
    BodyRec& b = *s.rec;
    Transform& t = *s.transform;
    const btTransform w = b.ObjectTransform();
    WritePose(s, t, w);
    b.lastLocalPosition = t.localPosition();
    b.lastLocalRotation = t.localRotation();
    // Queries between steps see its triggers where the body is now.
    for (ColliderRec* trigger : b.triggers)
      if (trigger->object && trigger->inWorld) trigger->object->setWorldTransform(w * trigger->Local());
    s.wasActive = b.wasActive = active;
  }
  return out;
}

// --- queries ----------------------------------------------------------------------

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

}  // namespace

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
  broadphase_.rayTest(from, to, walk);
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
  dynamics_.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), cb);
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
  dynamics_.contactTest(&query, cb);
  std::sort(cb.found.begin(), cb.found.end(), [](ColliderRec* a, ColliderRec* b) { return a->id < b->id; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  for (ColliderRec* c : cb.found) out.emplace_back(c->collider);
  return out;
}

}  // namespace engine::physics_detail
