#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

World::World(WorldOptions options) : fixedClock_(options.fixedDeltaTime), random_(options.seed) {
  time_.fixedDeltaTime = options.fixedDeltaTime;
}

// Teardown order matters: hooks run while services still exist, then leftover coroutine frames and
// queued calls go with whatever they captured, and services go last.
World::~World() {
  // Like a scene unload: systems go quiet first, so no exit message reaches an
  // object of a later root while the world is being taken apart.
  for (WorldSystem* sys : systems_) sys->BeforeSceneUnload();
  for (GameObject* root : RootObjects()) DestroyNow(*root);
  FlushDestroyed();
  // A coroutine handle does not own its frame, so routines that are still waiting have to be
  // destroyed by hand.
  for (auto& r : routines_)
    if (r.frame) r.frame.destroy();
  routines_.clear();
  scheduled_.clear();
  // services_ shares ownership with serviceOrder_. Emptying it first leaves serviceOrder_ as the
  // holder, so the pop_back loop below really deletes services, newest first.
  services_.clear();
  serviceIndex_.clear();
  systems_.clear();
  while (!serviceOrder_.empty()) serviceOrder_.pop_back();
}

// Keeps one entry per type for the fast path of GetService. Types are compared by value, since
// another library may have its own type_info object for the same type; the entry then takes the
// newest address and service pointer.
void World::IndexService(const std::type_info& type, void* service) {
  for (auto& [known, pointer] : serviceIndex_)
    if (*known == type) {
      known = &type;
      pointer = service;
      return;
    }
  serviceIndex_.emplace_back(&type, service);
}

void World::SetTimeScale(float scale) {
  // Written as a negated >= so that NaN, which fails every comparison, is refused together with
  // negative values.
  if (!(scale >= 0) || !std::isfinite(scale)) {
    LogError("Time scale {} refused; using 0", scale);
    scale = 0;
  }
  time_.timeScale = scale;
}

// --- frame ------------------------------------------------------------------

void World::Frame(double realDt) {
  realDt = std::max(0.0, realDt);
  time_.frameCount++;
  inFrame_ = true;
  time_.suspended = suspended();
  const double scaledDt = time_.suspended ? 0.0 : realDt * time_.timeScale;
  time_.unscaledDeltaTime = static_cast<float>(realDt);
  time_.deltaTime = static_cast<float>(scaledDt);
  time_.unscaledTime += realDt;
  time_.time += scaledDt;

  try {
    mainThread_->Drain();
  } catch (const std::exception& e) {
    LogError("A posted main-thread action threw: {}", e.what());
  }
  RunPendingStarts();

  // A suspension begun by a posted action (an ad shown) holds this frame's steps too.
  FixedStepClock::Advance steps = fixedClock_.advance(suspended() ? 0.0 : scaledDt);
  for (int s = 0; s < steps.steps && !suspended(); ++s) {
    time_.inFixedStep = true;
    const float frameDelta = time_.deltaTime;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    if (beforeFixedStep_) beforeFixedStep_();
    WalkHook(0, "FixedUpdate", &Component::FixedUpdate);
    for (WorldSystem* sys : systems_) sys->FixedStep(time_.fixedDeltaTime);
    for (WorldSystem* sys : systems_) sys->AfterFixedStep();
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
  }

  RunPendingStarts();
  WalkHook(1, "Update", &Component::Update);
  for (WorldSystem* sys : systems_) sys->Update(time_.deltaTime);

  // Suspended from inside this frame's updates: nothing due may run under the ad.
  if (!suspended()) {
    RunScheduled();
    RunRoutines();
  }

  WalkHook(2, "LateUpdate", &Component::LateUpdate);
  for (WorldSystem* sys : systems_) sys->LateUpdate(time_.deltaTime);

  FlushDestroyed();
  if (pendingLoad_.scene && pendingLoad_.dueFrame <= time_.frameCount) {
    const SceneInfo* scene = pendingLoad_.scene;
    auto ops = std::move(pendingLoad_.operations);
    pendingLoad_ = {};
    PerformLoad(*scene);
    for (auto& op : ops) {
      op->progress_ = 1;
      op->done_ = true;
    }
  } else if (pendingLoad_.scene) {
    for (auto& op : pendingLoad_.operations) op->progress_ = 0.9f;
  }
  inFrame_ = false;
}

// Calls one hook on each listed component in seq order. The cursor and end are members, not
// locals, because RelistComponent shifts them when a hook causes an insertion into the list being
// walked.
void World::WalkHook(int index, const char* hook, void (Component::*method)()) {
  auto& list = hookLists_[index];
  if (hookHoles_[index]) {
    std::erase_if(list, [](const HookEntry& e) { return e.component == nullptr; });
    hookHoles_[index] = false;
  }
  // The list may grow under the walk: a component enabled again by an earlier
  // one still runs this frame if it comes later, as in a walk of every component.
  walkingHook_ = index;
  walkEnd_ = list.size();
  for (walkCursor_ = 0; walkCursor_ < walkEnd_; ++walkCursor_) {
    Component* c = list[walkCursor_].component;
    // Checked again at the moment of the call, since an earlier hook in this walk may have
    // disabled the component or left a hole in its place.
    if (c && c->live_ && c->started_) Guarded(*c, hook, [c, method] { (c->*method)(); });
  }
  walkingHook_ = -1;
}

// Brings the three hook lists in line with the component's state. Bit 0 of the mask is
// FixedUpdate, bit 1 Update and bit 2 LateUpdate, so frameHooks_ of 5 means lists 0 and 2. It must
// be called after each change of live_ or started_, or the lists go stale.
void World::RelistComponent(Component& c) {
  const uint8_t want = c.live_ && c.started_ ? c.frameHooks_ : 0;
  if (want == c.listed_) return;
  for (int index = 0; index < 3; ++index) {
    const uint8_t bit = static_cast<uint8_t>(1u << index);
    if ((want & bit) == (c.listed_ & bit)) continue;
    auto& list = hookLists_[index];
    // Lists stay sorted by seq, holes included, because a hole keeps its seq. A component that is
    // disabled and enabled again before the next compaction therefore gets its old slot back.
    auto it = std::lower_bound(list.begin(), list.end(), c.seq_,
                               [](const HookEntry& e, uint64_t seq) { return e.seq < seq; });
    const bool found = it != list.end() && it->seq == c.seq_;
    if (want & bit) {
      if (found) {
        it->component = &c;
        continue;
      }
      const size_t at = static_cast<size_t>(it - list.begin());
      list.insert(it, HookEntry{c.seq_, &c});
      if (walkingHook_ == index) {
        // Inserting at or before the cursor pushes the current entry one place right. With the
        // cursor at 2 and an insertion at 1, the running component moves to 3; without this step
        // the loop would call it a second time.
        if (at <= walkCursor_) ++walkCursor_;
        ++walkEnd_;
      }
    } else if (found) {
      // Only nulled, because erasing could shift entries under a running walk. WalkHook removes
      // the holes before it starts.
      it->component = nullptr;
      hookHoles_[index] = true;
    }
  }
  c.listed_ = want;
}

void World::RunPendingStarts() {
  std::vector<Handle<Component>> batch;
  // The queue is taken whole, so components enabled by a Start in this batch wait for the next
  // call of this method.
  batch.swap(pendingStart_);
  for (auto& h : batch) {
    // A component may be queued twice if it was disabled and enabled before starting; the started_
    // test makes the second entry do nothing.
    Component* c = h.Get();
    // Deactivated before its Start: it is queued again when it comes back.
    if (!c || !c->live_ || c->started_) continue;
    // Set before the call, so a Start that throws is not tried again and a Start that disables its
    // own component finds it already listed and takes it off.
    c->started_ = true;
    RelistComponent(*c);
    Guarded(*c, "Start", [c] { c->Start(); });
  }
}

void World::ReportHookFailure(Component& c, const char* hook, const char* what) {
  LogError("{} of {} on '{}' threw: {}", hook, c.TypeName(), c.gameObject().name(), what);
}

// --- objects ----------------------------------------------------------------

GameObject& World::CreateObject(std::string name, GameObject* parent) {
  auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& o = *object;
  o.worldIndex_ = objects_.size();
  objects_.push_back(std::move(object));
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  // No hooks are needed for this first value, as the object has no components yet.
  o.activeInHierarchy_ = o.activeSelf_ && (!parent || parent->activeInHierarchy_);
  return o;
}

// Takes ownership and registers the component fully before RefreshComponent, because that call may
// run Awake at once, and Awake may look up its own object or siblings. The rising seq_ fixes its
// place in the hook lists for life.
void World::Attach(GameObject& object, std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.owner_ = &object;
  ref.seq_ = nextComponentSeq_++;
  ref.worldIndex_ = components_.size();
  object.components_.push_back(std::move(c));
  ++componentsEpoch_;
  components_.push_back(&ref);
  RefreshComponent(ref);
}

// Recomputes the effective active state and passes a change down the tree. The descent ends at a
// child whose own result stays the same, for example one with activeSelf_ false under a parent
// that was just activated.
void World::OnActiveChanged(GameObject& o) {
  bool now = o.activeSelf_ && (!o.parent_ || o.parent_->activeInHierarchy_);
  if (now == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = now;
  // Routines stop when the object goes inactive, before any OnDisable runs. Disabling just one
  // component does not come through here and leaves its routines running.
  if (!now) DeactivateRoutines(o);
  std::vector<Handle<Component>> comps;
  for (auto& c : o.components_) comps.emplace_back(c.get());
  for (auto& h : comps)
    if (Component* c = h.Get()) RefreshComponent(*c);
  std::vector<Handle<GameObject>> kids(o.children_.begin(), o.children_.end());
  // A hook may have moved the child to another parent meanwhile; its state then no longer depends
  // on this object.
  for (auto& h : kids)
    if (GameObject* child = h.Get(); child && child->parent_ == &o) OnActiveChanged(*child);
}

// Moves a component to the state its flags call for. Awake needs only an active object, so a
// disabled component still gets it; OnEnable also needs enabled_. Calling it again without a
// change does nothing, which EndBatch relies on.
void World::RefreshComponent(Component& c) {
  if (batchDepth_ > 0) {
    // During a batch just the object is noted, once per component, and no hook runs until the
    // outermost EndBatch.
    batchObjects_.emplace_back(c.owner_);
    return;
  }
  Handle<Component> self(&c);
  const bool active = c.owner_->activeInHierarchy_;
  if (active && !c.awoken_) {
    c.awoken_ = true;
    Guarded(c, "Awake", [&c] { c.Awake(); });
    if (!self) return;
  }
  // Read afresh instead of reusing `active`, because Awake may have switched off the object or the
  // component.
  const bool shouldLive = c.owner_->activeInHierarchy_ && c.enabled_ && c.awoken_;
  if (shouldLive && !c.live_) {
    c.live_ = true;
    RelistComponent(c);
    Guarded(c, "OnEnable", [&c] { c.OnEnable(); });
    if (self && !c.started_) pendingStart_.push_back(self);
  } else if (!shouldLive && c.live_) {
    c.live_ = false;
    RelistComponent(c);
    Guarded(c, "OnDisable", [&c] { c.OnDisable(); });
  }
}

void World::EndBatch() {
  // Batches nest: an Instantiate inside a scene build leaves its hooks to the batch of the whole
  // scene.
  if (--batchDepth_ > 0) return;
  std::vector<Handle<GameObject>> objects;
  // Swapped out first, since hooks below may open batches of their own and refill the queue. An
  // object listed several times is simply refreshed again with no effect.
  objects.swap(batchObjects_);
  for (auto& h : objects) {
    GameObject* o = h.Get();
    if (!o) continue;
    std::vector<Handle<Component>> comps;
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& hc : comps)
      if (Component* c = hc.Get()) RefreshComponent(*c);
  }
}

// Marks the whole subtree at once, so the Find methods skip it from now on, but queues just the
// top object. The deletion happens in FlushDestroyed.
void World::Destroy(GameObject& object) {
  if (object.destroyQueued_) return;
  std::function<void(GameObject&)> mark = [&](GameObject& o) {
    o.destroyQueued_ = true;
    for (auto* child : o.children_) mark(*child);
  };
  mark(object);
  destroyQueue_.emplace_back(&object);
}

void World::Destroy(Component& component) {
  if (component.destroyQueued_) return;
  component.destroyQueued_ = true;
  componentDestroyQueue_.emplace_back(&component);
}

void World::Destroy(GameObject& object, float delay) {
  // Has no owner component, so RunScheduled recognises it by the empty handle together with the
  // name. The captured Handle turns it into a no-op if the object is gone by then.
  ScheduledCall call{Handle<Component>{}, "__destroy", time_.time + std::max(0.0f, delay), nextScheduleSeq_++,
                     [this, h = Handle<GameObject>(&object)] {
                       if (GameObject* o = h.Get()) Destroy(*o);
                     }};
  scheduled_.push_back(std::move(call));
}

// PerformLoad tests persistent_ on roots only, which is why a child is detached before the flag is
// set.
void World::DontDestroyOnLoad(GameObject& object) {
  if (object.parent_) {
    LogError("DontDestroyOnLoad only keeps root objects; '{}' is moved to the root", object.name());
    object.transform().SetParent(nullptr, true);
  }
  object.persistent_ = true;
}

// Repeats until both queues stay empty, because OnDisable and OnDestroy hooks can queue more.
// Components go before objects in each round. Slots are compacted only afterwards, when no
// deletion still depends on a worldIndex_.
void World::FlushDestroyed() {
  bool any = false;
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    any = true;
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& h : comps)
      if (Component* c = h.Get()) DestroyComponentNow(*c);
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& h : objects)
      if (GameObject* o = h.Get()) DestroyNow(*o);
  }
  if (!any) return;
  std::erase(components_, nullptr);
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->worldIndex_ = i;
  std::erase(objects_, nullptr);
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
  std::erase_if(routines_, [](RoutineEntry& r) {
    // A routine whose body is executing right now must keep its frame, and its entry, which
    // ResumeRoutine looks up again after the body returns.
    if (!r.stopped || r.running) return false;
    if (r.frame) r.frame.destroy();
    return true;
  });
}

void World::DestroyNow(GameObject& root) {
  std::vector<Handle<GameObject>> subtree;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    o.destroyQueued_ = true;
    subtree.emplace_back(&o);
    for (auto* child : o.children_) collect(*child);
  };
  collect(root);

  for (auto& h : subtree) {
    GameObject* o = h.Get();
    if (!o) continue;
    DeactivateRoutines(*o);
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->live_) {
        c->live_ = false;
        RelistComponent(*c);
        Guarded(*c, "OnDisable", [c] { c->OnDisable(); });
      }
    }
  }
  for (auto& h : subtree) {
    GameObject* o = h.Get();
    if (!o) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      CancelAllScheduled(*c);
      StopRoutines(*c);
      if (c->awoken_) {
        c->awoken_ = false;
        Guarded(*c, "OnDestroy", [c] { c->OnDestroy(); });
      }
    }
  }

  Handle<GameObject> rootHandle(&root);
  if (!rootHandle) return;
  if (root.parent_) std::erase(root.parent_->children_, &root);
  root.parent_ = nullptr;
  // No parent lists a child deleted before it: a move of the parent from a
  // destructor marks its kept descendants' poses stale through that list.
  for (auto& h : subtree)
    if (GameObject* o = h.Get()) o->children_.clear();
  // Children are deleted before parents so no child points at a dead parent.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* o = it->Get();
    if (!o) continue;
    for (auto& c : o->components_) {
      // A hook above may have woken it again: no list keeps a deleted component.
      c->live_ = false;
      RelistComponent(*c);
      components_[c->worldIndex_] = nullptr;
    }
    o->components_.clear();
    ++componentsEpoch_;
    objects_[o->worldIndex_].reset();
  }
}

// Same hook order as DestroyNow for a single component, with the handle tested after each hook.
// The erase near the end deletes `c`, so nothing may touch it after that.
void World::DestroyComponentNow(Component& c) {
  Handle<Component> self(&c);
  if (c.live_) {
    c.live_ = false;
    RelistComponent(c);
    Guarded(c, "OnDisable", [&c] { c.OnDisable(); });
  }
  if (!self) return;
  CancelAllScheduled(c);
  StopRoutines(c);
  if (c.awoken_) {
    c.awoken_ = false;
    Guarded(c, "OnDestroy", [&c] { c.OnDestroy(); });
  }
  if (!self) return;
  c.live_ = false;
  RelistComponent(c);
  components_[c.worldIndex_] = nullptr;
  auto& list = c.owner_->components_;
  std::erase_if(list, [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
  ++componentsEpoch_;
}

// Returns the first match in creation order. The null test matters because slots stay empty
// between a deletion and the next compaction.
GameObject* World::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (o && o->activeInHierarchy_ && !o->destroyQueued_ && o->name_ == name) return o.get();
  return nullptr;
}

GameObject* World::FindIncludingInactive(std::string_view name) const {
  for (auto& o : objects_)
    if (o && !o->destroyQueued_ && o->name_ == name) return o.get();
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o && o->activeInHierarchy_ && !o->destroyQueued_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::FindObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && o->activeInHierarchy_ && !o->destroyQueued_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && !o->parent_) out.push_back(o.get());
  return out;
}

size_t World::ObjectCount() const {
  return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(), [](auto& o) { return o != nullptr; }));
}

// --- application and messages -------------------------------------------------

void World::SetSuspended(SuspendReason reason, bool on) {
  const auto bit = static_cast<uint8_t>(reason);
  suspendReasons_ = on ? (suspendReasons_ | bit) : (suspendReasons_ & ~bit);
}

void World::SetApplicationPaused(bool paused) {
  if (appPaused_ == paused) return;
  appPaused_ = paused;
  SetSuspended(SuspendReason::kBackground, paused);
  std::vector<Handle<Component>> comps;
  for (Component* c : components_)
    if (c && c->awoken_ && c->owner_->activeInHierarchy_) comps.emplace_back(c);
  for (auto& h : comps)
    if (Component* c = h.Get()) Guarded(*c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
}

// Collects the receivers before calling any, so components added by a callback miss this message
// and destroyed ones are skipped. enabled_ plays no part, so disabled components still receive
// contacts.
void World::ForEachAwakeOnActive(GameObject& target, const std::function<void(Component&)>& f) {
  if (!target.activeInHierarchy_) return;
  std::vector<Handle<Component>> comps;
  for (auto& c : target.components_)
    if (c->awoken_) comps.emplace_back(c.get());
  for (auto& h : comps)
    if (Component* c = h.Get()) f(*c);
}

void World::SendTriggerEnter(GameObject& target, Component& other) {
  // A receiver may cause the other component to be deleted, so the handle is tested again before
  // each delivery.
  Handle<Component> o(&other);
  ForEachAwakeOnActive(target, [&](Component& c) {
    if (o) Guarded(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(*o); });
  });
}

void World::SendTriggerExit(GameObject& target, Component& other) {
  Handle<Component> o(&other);
  ForEachAwakeOnActive(target, [&](Component& c) {
    if (o) Guarded(c, "OnTriggerExit", [&] { c.OnTriggerExit(*o); });
  });
}

void World::SendCollisionEnter(GameObject& target, const Collision& collision) {
  ForEachAwakeOnActive(target,
                       [&](Component& c) { Guarded(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(collision); }); });
}

void World::SendCollisionStay(GameObject& target, const Collision& collision) {
  ForEachAwakeOnActive(target,
                       [&](Component& c) { Guarded(c, "OnCollisionStay", [&] { c.OnCollisionStay(collision); }); });
}

void World::SendCollisionExit(GameObject& target, const Collision& collision) {
  ForEachAwakeOnActive(target,
                       [&](Component& c) { Guarded(c, "OnCollisionExit", [&] { c.OnCollisionExit(collision); }); });
}

}  // namespace engine
