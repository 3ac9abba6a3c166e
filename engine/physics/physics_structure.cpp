#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/physics_shapes.h"

namespace engine::physics_detail {
namespace {

// Bullet multiplies the two objects' values; square roots make that a geometric mean.
btScalar CombinedRoot(float value, float hi) { return std::sqrt(std::clamp(value, 0.0f, hi)); }

}  // namespace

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

}  // namespace engine::physics_detail
