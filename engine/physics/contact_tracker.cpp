#include "engine/physics/contact_tracker.h"

#include <algorithm>
#include <iterator>

#include "engine/physics/physics_backend.h"

namespace engine::physics_detail {
namespace {

// The lower id must come first, so that a pair has one key whichever way round Bullet reports it.
// Ids 3 and 7 give 0x0000000300000007, and sorting by key sorts by the lower id, then the higher.
uint64_t PairKey(uint32_t lo, uint32_t hi) { return (static_cast<uint64_t>(lo) << 32) | hi; }

// A touching pair has a point inside, or one the solver pushed on (a contact
// Bullet caught just before it closed).
bool Touching(const btManifoldPoint& p) { return p.getDistance() < 0 || p.getAppliedImpulse() > 0; }

// An object none of whose components overrides the message's hook cannot
// react: its side of the message is not built.
bool HasListener(const GameObject& object, uint8_t hook) {
  for (const auto& c : object.components())
    if (c->messageHooks() & hook) return true;
  return false;
}

// The index is a place in the step table, so `steps` must be the table built together with it. A
// collider without a body counts as standing still, and a body's spin is left out.
Vec3 PreStepVelocity(const StepBody* steps, const ColliderRec& c) {
  return c.body ? FromBt(steps[c.body->index].preStepVelocity) : Vec3{};
}

// The hooks a side's targets listen to: the body's object and the collider's own.
uint8_t TargetHooks(const ColliderRec& self) {
  uint8_t hooks = 0;
  const GameObject& own = self.collider->gameObject();
  const GameObject* bodyObject = self.body ? &self.body->rb->gameObject() : nullptr;
  // A collider on the body's own object lists that object twice, which changes nothing in an OR.
  for (const GameObject* o : {bodyObject, &own})
    if (o)
      for (const auto& c : o->components()) hooks |= c->messageHooks();
  return hooks;
}

bool ByKey(const auto& x, const auto& y) { return x.key < y.key; }

// Asks the body and not the collider's own object, so a static trigger, which is kept active in
// Bullet, does not count as awake.
bool Awake(const ColliderRec& c) { return c.body && c.body->body->isActive(); }

// The Bullet object a collider lives in.
const btCollisionObject* ObjectOf(const ColliderRec& c) {
  // A solid collider on a body is part of the body's shape. Triggers and colliders without a body
  // have an object of their own, which is null until it is first placed.
  if (c.body && !c.trigger) return c.body->body.get();
  return c.object.get();
}

// Bullet leaves a pair of resting objects alone, so their touching cannot change.
bool Resting(const btCollisionObject* a, const btCollisionObject* b) {
  // A null object counts as not resting, so a pair with an unplaced side is never parked.
  return a && b && !a->isActive() && !b->isActive();
}

}  // namespace

// The id is compared too: a collider that was removed and added again has a new id, and an event
// built for its earlier registration must not count for the new one.
bool ContactTracker::Registered(const Handle<Collider>& h, uint32_t id) {
  const Collider* c = h.Get();
  return c && c->rec_ && c->rec_->id == id;
}

void ContactTracker::Gather(btDispatcher& dispatcher, bool awake) {
  samples_.clear();
  manifolds_.clear();
  points_.clear();
  const int manifolds = awake ? dispatcher.getNumManifolds() : 0;
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (Resting(m->getBody0(), m->getBody1())) continue;  // kept as they were, see Collect
    const int n = m->getNumContacts();
    int first = 0;
    while (first < n && !Touching(m->getContactPoint(first))) ++first;
    if (first == n) continue;
    const btManifoldPoint& p0 = m->getContactPoint(first);
    ColliderRec* c0 = ResolveCollider(m->getBody0(), p0.m_index0);
    ColliderRec* c1 = ResolveCollider(m->getBody1(), p0.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    const bool swap = c1->id < c0->id;
    Sample s;
    s.a = swap ? c1 : c0;
    s.b = swap ? c0 : c1;
    s.key = PairKey(s.a->id, s.b->id);
    s.begin = static_cast<uint32_t>(manifolds_.size());
    s.count = 1;
    s.trigger = s.a->trigger || s.b->trigger;
    manifolds_.push_back({m, first, swap});
    samples_.push_back(s);
  }
  std::sort(samples_.begin(), samples_.end(),
            [](const Sample& x, const Sample& y) { return x.key != y.key ? x.key < y.key : x.begin < y.begin; });
  // Several manifolds for one pair (a mesh, a compound): one sample with all of them.
  size_t out = 0;
  for (size_t i = 0; i < samples_.size();) {
    size_t j = i + 1;
    while (j < samples_.size() && samples_[j].key == samples_[i].key) ++j;
    Sample merged = samples_[i];
    if (j - i > 1) {
      merged.begin = static_cast<uint32_t>(manifolds_.size());
      for (size_t k = i; k < j; ++k) manifolds_.push_back(manifolds_[samples_[k].begin]);
      merged.count = static_cast<uint32_t>(manifolds_.size()) - merged.begin;
    }
    samples_[out++] = merged;
    i = j;
  }
  samples_.resize(out);
}

// Fills in who hears the message: the body's object first, then the collider's own if it is a
// different one. Returns false when neither listens, leaving an empty side whose slot the caller
// can use again.
bool ContactTracker::MakeSide(Side& side, ColliderRec& self, ColliderRec& other, bool flip, uint8_t hook) const {
  side = Side{};
  GameObject& own = self.collider->gameObject();
  GameObject* bodyObject = self.body ? &self.body->rb->gameObject() : nullptr;
  int n = 0;
  if (bodyObject && HasListener(*bodyObject, hook)) side.targets[n++] = bodyObject;
  if (&own != bodyObject && HasListener(own, hook)) side.targets[n++] = &own;
  if (n == 0) return false;
  side.self = self.collider;
  side.other = other.collider;
  side.otherObject = other.body ? &other.body->rb->gameObject() : &other.collider->gameObject();
  side.flip = flip;
  return true;
}

bool ContactTracker::MakeEvent(Event& e, Kind kind, const Sample& s) {
  // Triggers have no stay message; hook 0 makes that case return false below.
  const uint8_t hook = s.trigger ? (kind == Kind::Enter  ? kTriggerEnterHook
                                    : kind == Kind::Exit ? kTriggerExitHook
                                                         : 0)
                                 : (kind == Kind::Enter  ? kCollisionEnterHook
                                    : kind == Kind::Exit ? kCollisionExitHook
                                                         : kCollisionStayHook);
  // The cached hooks spare the component walks in MakeSide. On a false return `e` may still hold
  // an earlier event, so callers use it only on true.
  if (hook == 0 || !((Hooks(*s.a) | Hooks(*s.b)) & hook)) return false;
  e.key = s.key;
  e.idA = s.a->id;
  e.idB = s.b->id;
  e.a = s.a->collider;
  e.b = s.b->collider;
  e.kind = kind;
  e.trigger = s.trigger;
  e.sideCount = 0;
  // The side goes to the next free slot: if a's side has no listener, b's side lands in slot 0.
  if (MakeSide(e.sides[e.sideCount], *s.a, *s.b, false, hook)) ++e.sideCount;
  if (MakeSide(e.sides[e.sideCount], *s.b, *s.a, true, hook)) ++e.sideCount;
  // An exit has no contact and no speed; a trigger's messages carry neither.
  const bool ended = kind == Kind::Exit;
  // Velocity of b as seen from a. If a moves at 5 along x and b stands still, this is -5; Send
  // negates it for b's side.
  e.relativeVelocity = ended ? Vec3{} : PreStepVelocity(steps_, *s.b) - PreStepVelocity(steps_, *s.a);
  e.begin = static_cast<uint32_t>(points_.size());
  if (!ended && !s.trigger)
    for (uint32_t t = s.begin; t < s.begin + s.count; ++t) {
      const Touch& touch = manifolds_[t];
      const btPersistentManifold& m = *touch.manifold;
      for (int k = touch.first; k < m.getNumContacts(); ++k) {
        const btManifoldPoint& p = m.getContactPoint(k);
        if (!Touching(p)) continue;
        // Bullet's normal points from body 1 toward body 0.
        Vec3 normal = FromBt(p.m_normalWorldOnB);
        // After this the normal points from b toward a, whichever of them was Bullet's body 0.
        if (touch.swap) normal = -normal;
        points_.push_back(
            {FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f), normal, p.getDistance()});
      }
    }
  // An exit ends with count 0, so it may wait in pending_ after points_ has been cleared.
  e.count = static_cast<uint32_t>(points_.size()) - e.begin;
  return e.sideCount > 0;
}

// The components epoch covers added or removed listeners, and attachCount covers a move to another
// body.
uint8_t ContactTracker::Hooks(ColliderRec& c) const {
  const uint64_t epoch = world_.componentsEpoch();
  if (c.hooksEpoch != epoch || c.hooksAttach != c.attachCount) {
    c.hooks = TargetHooks(c);
    c.hooksEpoch = epoch;
    c.hooksAttach = c.attachCount;
  }
  return c.hooks;
}

// A second cache above the colliders' own: while both epochs stand still, a pair costs two
// comparisons and does not touch its colliders.
uint8_t ContactTracker::Hooks(Pair& p) const {
  const uint64_t components = world_.componentsEpoch();
  if (p.hooksComponents != components || p.hooksAttach != epoch_) {
    p.hooks = Hooks(*p.a) | Hooks(*p.b);
    p.hooksComponents = components;
    p.hooksAttach = epoch_;
  }
  return p.hooks;
}

// Searches pairs_ only, by halving, so that list must stay sorted. The pointer holds until pairs_
// next changes.
ContactTracker::Pair* ContactTracker::Find(uint64_t key) {
  auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key, [](const Pair& p, uint64_t k) { return p.key < k; });
  return it != pairs_.end() && it->key == key ? &*it : nullptr;
}

void ContactTracker::Refresh(Pair& p) const {
  // Nothing was attached anew since the last look: the sides are as they were.
  if (p.epoch == epoch_) return;
  p.epoch = epoch_;
  // The epoch moves when any collider is attached; the counts tell whether it was one of these
  // two. A null objectA means they were never looked up.
  if (p.objectA && p.attachA == p.a->attachCount && p.attachB == p.b->attachCount) return;
  p.objectA = ObjectOf(*p.a);
  p.objectB = ObjectOf(*p.b);
  p.attachA = p.a->attachCount;
  p.attachB = p.b->attachCount;
  p.hasBody = (p.a->body && !p.a->trigger) || (p.b->body && !p.b->trigger);
}

// Uses nextPairs_ as scratch space, so it must not run inside Update's merge loop, which fills the
// same list.
void ContactTracker::Unpark() {
  if (resting_.empty()) return;
  nextPairs_.clear();
  std::merge(pairs_.begin(), pairs_.end(), resting_.begin(), resting_.end(), std::back_inserter(nextPairs_),
             ByKey<Pair, Pair>);
  pairs_.swap(nextPairs_);
  resting_.clear();
}

void ContactTracker::Collect(btDispatcher& dispatcher, uint64_t attachEpoch, const StepBody* steps, bool woke,
                             bool awake) {
  steps_ = steps;
  epoch_ = attachEpoch;
  // Resting pairs are looked at again only when a side may have woken or changed.
  if (woke || restingEpoch_ != epoch_) Unpark();
  Gather(dispatcher, awake);
  events_.clear();
  nextPairs_.clear();
  nextResting_.clear();
  std::vector<Event> exits;
  Event e;
  // Last step's pairs and this step's samples are both sorted: one merge finds
  // the pairs that ended, went on and began.
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < samples_.size()) {
    if (j == samples_.size() || (i < pairs_.size() && pairs_[i].key < samples_[j].key)) {
      Pair& p = pairs_[i++];
      Refresh(p);
      // A static pair is no pair: a side lost its body.
      if (p.hasBody && Resting(p.objectA, p.objectB)) {
        nextResting_.push_back(p);
        continue;
      }
      --p.a->pairCount;
      --p.b->pairCount;
      if (!p.entered) continue;
      Sample ended{p.key, p.a, p.b, 0, 0, p.trigger};
      if (MakeEvent(e, Kind::Exit, ended)) exits.push_back(e);
      continue;
    }
    const Sample& s = samples_[j++];
    Pair* went = i < pairs_.size() && pairs_[i].key == s.key ? &pairs_[i++] : nullptr;
    // A resting pair touches again only after a wake, which put it back above;
    // should one slip through, it goes on as it would have.
    auto rest = went || resting_.empty() ? resting_.end()
                                         : std::lower_bound(resting_.begin(), resting_.end(), s, ByKey<Pair, Sample>);
    if (rest != resting_.end() && rest->key == s.key) {
      nextPairs_.push_back(*rest);
      resting_.erase(rest);
      went = &nextPairs_.back();
    } else if (went) {
      nextPairs_.push_back(*went);
      went = &nextPairs_.back();
    }
    if (went) {
      if (!s.trigger && (Hooks(*went) & kCollisionStayHook) && (Awake(*s.a) || Awake(*s.b)) &&
          MakeEvent(e, Kind::Stay, s))
        events_.push_back(e);
      continue;
    }
    ++s.a->pairCount;
    ++s.b->pairCount;
    const bool listened = MakeEvent(e, Kind::Enter, s);
    // Nobody to tell: it counts as announced at once.
    nextPairs_.push_back({s.key, s.a, s.b, !listened, s.trigger});
    Refresh(nextPairs_.back());
    if (listened) events_.push_back(e);
  }
  pairs_.swap(nextPairs_);
  if (resting_.empty()) {
    resting_.swap(nextResting_);
  } else if (!nextResting_.empty()) {
    nextPairs_.clear();
    std::merge(resting_.begin(), resting_.end(), nextResting_.begin(), nextResting_.end(),
               std::back_inserter(nextPairs_), ByKey<Pair, Pair>);
    resting_.swap(nextPairs_);
  }
  restingEpoch_ = epoch_;
  for (Event& x : exits) pending_.push_back(std::move(x));
}

void ContactTracker::Deliver() {
  DeliverPending();
  for (size_t i = 0; i < events_.size() && !silent_; ++i) {
    const Event e = events_[i];
    Pair* p = Find(e.key);
    if (!p) continue;  // a side left during an earlier message
    if (e.kind == Kind::Enter) {
      if (p->entered || !Registered(e.a, e.idA) || !Registered(e.b, e.idB)) continue;
      p->entered = true;
    } else if (!p->entered) {
      continue;
    }
    Send(e, collision_);
  }
  events_.clear();
  DeliverPending();
}

void ContactTracker::DeliverPending() {
  while (!pending_.empty() && !silent_) {
    std::vector<Event> batch;
    // Handlers can add to pending_ while the batch is sent, so the list is emptied first and the
    // loop runs until nothing new arrives.
    batch.swap(pending_);
    for (const Event& e : batch) {
      if (silent_) break;
      Send(e, collision_);
    }
  }
}

void ContactTracker::Send(const Event& e, Collision& c) {
  for (uint8_t s = 0; s < e.sideCount; ++s) {
    const Side& side = e.sides[s];
    for (const Handle<GameObject>& target : side.targets) {
      GameObject* t = target.Get();
      // Handles are looked up again for every target, since the message before may have destroyed
      // this one. The unused second slot is skipped here too.
      if (!t || t->destroyQueued() || silent_) continue;
      if (e.trigger) {
        Collider* other = side.other.Get();
        // A trigger message passes the collider itself and is dropped when that is gone; a
        // collision message still goes out with an empty name.
        if (!other) continue;
        if (e.kind == Kind::Enter)
          world_.SendTriggerEnter(*t, *other);
        else if (e.kind == Kind::Exit)
          world_.SendTriggerExit(*t, *other);
        continue;
      }
      const GameObject* otherObject = side.otherObject.Get();
      const Collider* other = side.other.Get();
      c.gameObject = side.otherObject;
      c.tag = otherObject ? otherObject->tag() : std::string();
      c.collider = Handle<Component>(side.other);
      c.colliderName = other ? other->gameObject().name() : std::string();
      c.relativeVelocity = side.flip ? -e.relativeVelocity : e.relativeVelocity;
      c.contacts.clear();
      for (uint32_t k = 0; k < e.count; ++k) {
        ContactPoint cp = points_[e.begin + k];
        if (side.flip) cp.normal = -cp.normal;
        c.contacts.push_back(cp);
      }
      if (e.kind == Kind::Enter)
        world_.SendCollisionEnter(*t, c);
      else if (e.kind == Kind::Stay)
        world_.SendCollisionStay(*t, c);
      else
        world_.SendCollisionExit(*t, c);
    }
  }
}

// Must run before the record is detached, because the other side's message and waking need the
// pairs as they were.
void ContactTracker::ColliderRemoved(ColliderRec& leaving) {
  if (leaving.pairCount == 0) return;
  // In key order, resting pairs among the others, as the exits always went.
  Unpark();
  Event e;
  for (size_t i = 0; i < pairs_.size();) {
    Pair& p = pairs_[i];
    if (p.a != &leaving && p.b != &leaving) {
      ++i;
      continue;
    }
    --p.a->pairCount;
    --p.b->pairCount;
    ColliderRec& other = p.a == &leaving ? *p.b : *p.a;
    // What rested on it must not sleep on in the air.
    if (other.body) other.body->body->activate(true);
    if (p.entered && !silent_) {
      e = Event{};
      e.key = p.key;
      e.kind = Kind::Exit;
      e.trigger = p.trigger;
      // Only the side that stays is told. It goes into sides[0], which is the slot
      // ColliderDestroyed looks at.
      if (MakeSide(e.sides[0], other, leaving, &other == p.b, p.trigger ? kTriggerExitHook : kCollisionExitHook)) {
        e.sideCount = 1;
        pending_.push_back(e);
      }
    }
    // Erasing in place keeps pairs_ sorted, and `i` stays put because the next pair has moved into
    // its place.
    pairs_.erase(pairs_.begin() + static_cast<ptrdiff_t>(i));
  }
}

void ContactTracker::ColliderDestroyed(Collider& dying) {
  if (silent_) return;
  std::vector<Event> now;
  // Takes out the exits that name the dying collider and drops those addressed to it. Sending
  // waits until the erase is done, since handlers may change pending_.
  std::erase_if(pending_, [&](const Event& e) {
    if (e.sides[0].other.Get() == &dying) {
      now.push_back(e);
      return true;
    }
    return e.sides[0].self.Get() == &dying;
  });
  // Not collision_: this can run inside a handler that is still reading it.
  Collision scratch;
  for (const Event& e : now) Send(e, scratch);
}

void ContactTracker::Silence() {
  silent_ = true;
  // Pairs hold plain pointers to collider records, so they are counted down and dropped while
  // those records still exist.
  for (Pair& p : pairs_) {
    --p.a->pairCount;
    --p.b->pairCount;
  }
  for (Pair& p : resting_) {
    --p.a->pairCount;
    --p.b->pairCount;
  }
  pairs_.clear();
  resting_.clear();
  pending_.clear();
  events_.clear();
}

}  // namespace engine::physics_detail
