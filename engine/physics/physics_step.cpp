#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_backend.h"

namespace engine::physics_detail {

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

}  // namespace engine::physics_detail
