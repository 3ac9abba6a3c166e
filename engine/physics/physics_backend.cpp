#include "engine/physics/physics_backend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine::physics_detail {
namespace {

// Bullet's defaults (0.8 m/s) put slow bodies to sleep mid-roll.
constexpr btScalar kSleepLinear = 0.05f;
constexpr btScalar kSleepAngular = 0.05f;

// v *= exp(-drag dt), as Bullet's v *= (1 - damping)^dt.
btScalar DampingFromDrag(float drag) { return 1.0f - std::exp(-std::max(0.0f, drag)); }

// What the filters need to know of a Bullet object. `dynamic` stays false for a collider's own
// object, even when it rides on a dynamic body.
struct ObjectInfo {
  const BodyRec* body = nullptr;
  bool trigger = false;
  bool dynamic = false;
  bool valid = false;
};

// The user index says which record the user pointer leads to; the casts below depend on it.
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

// Finds the collider behind a contact or hit. A body that carries several keeps them in slots, in
// the same order as the children of its compound.
ColliderRec* ResolveCollider(const btCollisionObject* object, int childIndex) {
  if (object->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(object->getUserPointer());
  if (object->getUserIndex() != kBodyObject) return nullptr;
  auto* b = static_cast<const BodyRec*>(object->getUserPointer());
  // Without a compound the body has at most one collider, so the child index is ignored.
  if (!b->compound) return b->slots.empty() ? nullptr : b->slots[0];
  // An index of -1 means Bullet named no child. A valid slot may also hold null, after Detach and
  // until the body is rebuilt.
  if (childIndex < 0 || static_cast<size_t>(childIndex) >= b->slots.size()) return nullptr;
  return b->slots[static_cast<size_t>(childIndex)];
}

void DynamicsWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    if (o->isActive() && !InStaticSet(*o)) updateSingleAabb(o);
  }
}

// --- filters ------------------------------------------------------------------

bool Backend::OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Both layers must accept each other. A body without colliders has group and mask 0 and fails
  // here.
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  ObjectInfo a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  ObjectInfo b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a.valid || !b.valid) return false;
  if (a.trigger && b.trigger) return false;
  // Neither side belongs to a body, so neither is moved by the simulation.
  if (!a.body && !b.body) return false;
  // Parts of one body, such as its own trigger and its solid shape, never meet.
  if (a.body && a.body == b.body) return false;
  // Two solids need a dynamic one among them, as Bullet can push neither of two kinematic or
  // static ones. A trigger also meets kinematic bodies.
  if (!a.trigger && !b.trigger) return a.dynamic || b.dynamic;
  return true;
}

bool Backend::Filter::Accept(const btBroadphaseProxy* proxy) const {
  // Only the object's layer is asked, not the layer matrix, so ignored layer pairs do not affect
  // queries.
  if (!(static_cast<uint32_t>(proxy->m_collisionFilterGroup) & layerMask)) return false;
  ObjectInfo info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  if (!info.valid) return false;
  if (info.trigger && !hitTriggers) return false;
  // A body's triggers carry its record too, so they are ignored together with it. A null `ignore`
  // leaves nothing out.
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
  // The `true` asks for the call before the tick instead of after it; `this` becomes the user info
  // that PreTick casts back.
  dynamics_.setInternalTickCallback(&Backend::PreTick, this, true);
  world_.SetTransformObserver(this);
}

Backend::~Backend() {
  // The observer goes first, so that no transform reports to a backend being taken apart. Objects
  // then leave the Bullet world before their records are freed, since Bullet holds plain pointers
  // to them.
  world_.SetTransformObserver(nullptr);
  for (auto& c : colliders_) {
    if (c->object && c->inWorld) dynamics_.removeCollisionObject(c->object.get());
    // The component may outlive the backend; a null record makes later calls about it return
    // early.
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
  // Empty shape and inertia 1 are placeholders. RebuildBody puts in the real ones and adds the
  // body to the world.
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, rec->empty.get(), btVector3(1, 1, 1));
  rec->body = std::make_unique<btRigidBody>(info);
  rec->body->setUserPointer(rec.get());
  rec->body->setUserIndex(kBodyObject);
  rec->body->setSleepingThresholds(kSleepLinear, kSleepAngular);
  rb.rec_ = rec.get();
  ApplyFactors(*rec);
  if (!rb.isKinematic_) {
    // Bullet does not apply the factors to a velocity that is set directly. With Y frozen, (3, -2,
    // 0) becomes (3, 0, 0).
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
  // Saves the velocities in the component, from where AddBody takes them if the body is added
  // again. A kinematic body keeps the values it has.
  if (!rb.isKinematic_) {
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
  }
  if (b->inWorld) dynamics_.removeRigidBody(b->body.get());
  // The next Flush looks for another body further up for these colliders, or leaves them without
  // one.
  for (ColliderRec* m : b->members) {
    m->body = nullptr;
    m->attachDirty = true;
  }
  for (ColliderRec* t : b->triggers) {
    t->body = nullptr;
    t->attachDirty = true;
  }
  // FindBody passes over bodies without a record, so this one can no longer be found by the Flush
  // to come.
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
  // Ids rise and a collider added again gets a new one. The order of slots, contact pairs and
  // overlap results comes from them.
  rec->id = ++nextColliderId_;
  rec->collider = &c;
  c.rec_ = rec.get();
  colliders_.push_back(std::move(rec));
  dirty_ = true;
}

void Backend::RemoveCollider(Collider& c) {
  ColliderRec* r = c.rec_;
  if (!r) return;
  // First, while the record still knows its body and its pairs.
  contacts_.ColliderRemoved(*r);
  Detach(*r);
  // A compound may still point to this shape until its body is rebuilt, so it is kept until Flush
  // has finished.
  graveyard_.push_back(std::move(r->shape));
  c.rec_ = nullptr;
  std::erase_if(colliders_, [r](const std::unique_ptr<ColliderRec>& p) { return p.get() == r; });
  dirty_ = true;
}

void Backend::ColliderDestroyed(Collider& c) { contacts_.ColliderDestroyed(c); }

void Backend::ColliderChanged(Collider& c) {
  if (!c.rec_) return;
  // ResolveAttachment picks up a new centre or trigger flag, and RebuildShape a new size.
  c.rec_->attachDirty = true;
  c.rec_->shapeDirty = true;
  dirty_ = true;
}

// The nearest registered body wins, starting with the object itself, so a child with its own body
// does not belong to its parent's.
BodyRec* Backend::FindBody(const GameObject& object) const {
  for (const GameObject* o = &object; o; o = o->parent())
    for (auto& comp : o->components())
      if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->rec_) return rb->rec_;
  return nullptr;
}

// --- per-body settings -------------------------------------------------------------

void Backend::ApplyMass(BodyRec& b) const {
  RigidBody& rb = *b.rb;
  btRigidBody& body = *b.body;
  int flags = body.getCollisionFlags();
  if (rb.isKinematic_) {
    // Mass 0 tells Bullet that nothing can push the body.
    body.setMassProps(0, btVector3(0, 0, 0));
    // setMassProps(0) marks the body static; a kinematic one is not.
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // A unit inertia of 1/6 and a mass of 12 give 2.
    const btVector3 inertia = rb.inertiaSet_ ? ToBt(rb.inertia_) : ToBt(b.unitInertia) * rb.mass_;
    body.setMassProps(rb.mass_, inertia);
    // The body was kinematic before and would otherwise never sleep again. The forced call is
    // needed because setActivationState does not leave this state.
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
  }
  // setMassProps changes the local inertia only; this brings the world one up to date.
  body.updateInertiaTensor();
}

void Backend::ApplyDamping(BodyRec& b) const {
  // A drag of 0.5 becomes a damping of 1 - exp(-0.5), about 0.39. Negative drag counts as 0.
  b.body->setDamping(DampingFromDrag(b.rb->drag_), DampingFromDrag(b.rb->angularDrag_));
}

void Backend::ApplyGravity(BodyRec& b) const {
  btRigidBody& body = *b.body;
  if (b.rb->useGravity_ && !b.rb->isKinematic_) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(gravity_));
  } else {
    // The flag keeps Bullet from handing the world's gravity to the body when it is added again or
    // the world's gravity changes.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
}

void Backend::ApplyFactors(BodyRec& b) const {
  const RigidbodyConstraints c = b.rb->constraints_;
  // A frozen axis gets factor 0, a free one 1.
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
    // A threshold of 0 turns Bullet's continuous detection off.
    body.setCcdMotionThreshold(0);
    body.setCcdSweptSphereRadius(0);
    return;
  }
  btVector3 lo, hi;
  body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 d = hi - lo;
  // Half the thinnest side of the bounds. A box of 2 by 1 by 0.4 gives 0.2: moving further than
  // that in one tick starts a sweep with a sphere of radius 0.16, which fits inside the box.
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
  // Both rows change, so the matrix stays symmetric. Ignoring 3 and 5 clears bit 5 in row 3 and
  // bit 3 in row 5.
  if (ignore) {
    rows_[ua] &= ~(1u << b);
    rows_[ub] &= ~(1u << a);
  } else {
    rows_[ua] |= 1u << b;
    rows_[ub] |= 1u << a;
  }
  // The proxies get the new masks in the next SyncIn.
  filtersDirty_ = true;
}

bool Backend::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    LogError("GetIgnoreLayerCollision({}, {}) refused: layers run 0 to 31", a, b);
    return false;
  }
  // One row is enough, as the matrix is symmetric.
  return !(rows_[static_cast<size_t>(a)] & (1u << b));
}

}  // namespace engine::physics_detail
