#pragma once
// Inside the physics layer only. Derives enter / stay / exit per collider
// pair by comparing each step's touching pairs with the last step's. The step
// only collects the messages; they are delivered once the step has returned,
// so hooks see a settled world and never run inside the backend.

#ifndef AIRTIME_PHYSICS_INTERNALS
#error "contact_tracker.h is the physics layer's own: elsewhere include engine/physics/physics_world.h"
#endif

#include <cstdint>
#include <vector>

#include "engine/core/contact.h"
#include "engine/core/fwd.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/fwd.h"

class btDispatcher;
class btCollisionObject;
class btPersistentManifold;

namespace engine::physics_detail {

class ContactTracker {
 public:
  explicit ContactTracker(World& world) : world_(world) {}

  // Reads this step's touching pairs and collects the messages. `attachEpoch`
  // changes whenever any collider is attached anew; `steps` holds the bodies'
  // pre-step velocities; `woke` says a body woke since the last step (or the
  // bodies were listed anew), so resting pairs need a look; without `awake`
  // nothing in the world is awake, so every contact rests.
  void Collect(btDispatcher& dispatcher, uint64_t attachEpoch, const StepBody* steps, bool woke, bool awake);
  // Sends what the last Collect gathered, and the exits of colliders that left
  // since. Hooks may move, add and remove anything: a pair whose side left
  // meanwhile is skipped, and what they move reaches Bullet at the next step.
  void Deliver();
  // The collider leaves the simulation: its pairs end, and the other sides
  // hear of it at the next delivery.
  void ColliderRemoved(ColliderRec& collider);
  // The collider is about to be deleted: exits naming it go out now, while
  // it still exists.
  void ColliderDestroyed(Collider& collider);
  // Everything ends without messages until Resume (scene unload).
  void Silence();
  void Resume() { silent_ = false; }

  size_t pairCount() const { return pairs_.size() + resting_.size(); }

 private:
  enum class Kind : uint8_t { Enter, Stay, Exit };
  struct Sample {
    uint64_t key;
    ColliderRec* a;  // the lower id
    ColliderRec* b;
    uint32_t begin;  // manifolds in manifolds_
    uint32_t count;
    bool trigger;
  };
  // A manifold of a sample, read for its points only when a message needs them.
  struct Touch {
    const btPersistentManifold* manifold;
    int first;  // its first touching point
    bool swap;  // its body 0 is the sample's b
  };
  struct Pair {
    uint64_t key;
    ColliderRec* a;
    ColliderRec* b;
    bool entered;  // its enter has been delivered
    bool trigger;
    // The Bullet objects of both sides, as of the sides' attachment counts.
    const btCollisionObject* objectA = nullptr;
    const btCollisionObject* objectB = nullptr;
    uint32_t attachA = 0, attachB = 0;
    uint64_t epoch = ~uint64_t{0};  // the attach epoch the objects were looked up in
    bool hasBody = false;           // a side is a body's solid collider
    // Both sides' hooks, as of a components epoch and an attach epoch.
    uint8_t hooks = 0;
    uint64_t hooksComponents = ~uint64_t{0}, hooksAttach = ~uint64_t{0};
  };
  // What one side of a pair receives.
  struct Side {
    Handle<Collider> self;
    Handle<Collider> other;
    Handle<GameObject> targets[2];
    Handle<GameObject> otherObject;
    bool flip = false;  // self is b: normals and velocity turn round
  };
  struct Event {
    uint64_t key = 0;
    uint32_t idA = 0, idB = 0;
    Handle<Collider> a, b;
    Kind kind = Kind::Enter;
    bool trigger = false;
    uint8_t sideCount = 0;
    Side sides[2];
    Vec3 relativeVelocity;
    uint32_t begin = 0, count = 0;
  };

  static bool Registered(const Handle<Collider>& collider, uint32_t id);
  void Gather(btDispatcher& dispatcher, bool awake);
  // What `c`'s targets listen to, looked up again after components or its
  // attachment changed.
  uint8_t Hooks(ColliderRec& c) const;
  uint8_t Hooks(Pair& p) const;
  bool MakeSide(Side& side, ColliderRec& self, ColliderRec& other, bool flip, uint8_t hook) const;
  // Builds the message if anyone hears it; the contact points are read here.
  bool MakeEvent(Event& e, Kind kind, const Sample& s);
  Pair* Find(uint64_t key);
  // The pair's objects, looked up again when a side was attached anew.
  void Refresh(Pair& p) const;
  // Puts the resting pairs back among the others.
  void Unpark();
  void DeliverPending();
  void Send(const Event& e, Collision& scratch);

  World& world_;
  bool silent_ = false;
  uint64_t epoch_ = 0;
  std::vector<Sample> samples_;
  std::vector<Touch> manifolds_;
  std::vector<ContactPoint> points_;
  const StepBody* steps_ = nullptr;
  std::vector<Pair> pairs_;  // sorted by key
  std::vector<Pair> nextPairs_;
  // Pairs of two resting objects, sorted by key, apart from the others: they
  // cannot change until a side wakes or a collider is attached anew.
  std::vector<Pair> resting_;
  std::vector<Pair> nextResting_;
  uint64_t restingEpoch_ = 0;
  std::vector<Event> events_;
  std::vector<Event> pending_;  // exits caused by colliders leaving between deliveries
  Collision collision_;
};

}  // namespace engine::physics_detail
