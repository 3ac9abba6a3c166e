#pragma once
// The world: every scene object, the frame loop, time, scheduled calls,
// waiting routines, scenes and the services other layers plug in.
//
// One frame (Frame), on the main thread:
//   1. run actions posted from other threads; pending Starts
//   2. fixed steps (scaled time): FixedUpdate of every live component, then
//      each system's FixedStep (physics steps and collects contacts), then
//      each system's AfterFixedStep (the contact messages go out)
//   3. pending Starts, then Update of every live component; systems' Update
//   4. scheduled calls that are due, then waiting routines that are due
//   5. LateUpdate, then systems' LateUpdate (the audio listener takes the
//      camera where the late updates left it)
//   6. deferred destruction, then a requested scene load
// Nothing is destroyed while a list is being walked.
// While suspended (the app in the background, a full-screen ad over it) the
// scaled clock stands still and steps 2 and 4 are skipped; updates still run.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/contact.h"
#include "engine/core/game_object.h"
#include "engine/core/input_state.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_registry.h"
#include "engine/core/time_state.h"

namespace engine {

// A service with frame hooks (physics, tweens, audio mixing...).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void FixedStep(float /*dt*/) {}
  // After every system's FixedStep: messages about the step just taken, sent
  // from outside any system's step.
  virtual void AfterFixedStep() {}
  virtual void Update(float /*dt*/) {}
  // After every component's LateUpdate: the frame's poses are final.
  virtual void LateUpdate(float /*dt*/) {}
  // Before a scene's objects are destroyed, and after the next one is built.
  virtual void BeforeSceneUnload() {}
  virtual void AfterSceneLoad() {}
};

struct WorldOptions {
  float fixedDeltaTime = 1.0f / 60.0f;
  uint64_t seed = 1;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- frame -------------------------------------------------------------
  // Runs one frame that covers `realDt` seconds of real time.
  void Frame(double realDt);
  // Headless: one frame of exactly one fixed step of real time.
  void Step() { Frame(time_.fixedDeltaTime); }
  const TimeState& time() const { return time_; }
  float timeScale() const { return time_.timeScale; }
  // Negative scales are logged and treated as 0.
  void SetTimeScale(float scale);

  // --- objects -----------------------------------------------------------
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Deferred to the end of the frame; children go with their parent.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  // Schedules destruction after `delay` seconds of scaled time.
  void Destroy(GameObject& object, float delay);
  // Keeps a root object (and its children) across scene loads.
  void DontDestroyOnLoad(GameObject& object);

  // Active objects only: an inactive object, or one under an inactive parent, is not found.
  GameObject* Find(std::string_view name) const;
  // Any live object with that name, inactive ones too.
  GameObject* FindIncludingInactive(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (!o || o->destroyQueued_ || (!includeInactive && !o->activeInHierarchy_)) continue;
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
      if (!o || o->destroyQueued_ || (!includeInactive && !o->activeInHierarchy_)) continue;
      for (auto* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
  }
  std::vector<GameObject*> RootObjects() const;
  size_t ObjectCount() const;

  // --- scenes and templates ----------------------------------------------
  SceneRegistry& scenes() { return scenes_; }
  TemplateRegistry& templates() { return templates_; }
  const ActiveScene& activeScene() const { return activeScene_; }
  // Loads at the end of this frame. False (and an error logged) if unknown.
  bool LoadScene(int buildIndex);
  bool LoadScene(std::string_view name);
  // Loads at the end of the next frame; null if the scene is unknown.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  // Builds a scene at once, outside any frame (start-up and tests).
  bool LoadSceneNow(int buildIndex);
  bool LoadSceneNow(std::string_view name);
  bool sceneLoadPending() const { return pendingLoad_.scene != nullptr; }

  // Builds a template and places it; null (and an error logged) if unknown.
  GameObject* Instantiate(std::string_view templateName, Vec3 position, Quat rotation, GameObject* parent = nullptr);

  // --- application -------------------------------------------------------
  // The application going to the background (true) and back (false); it is
  // suspended (kBackground) while away.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return appPaused_; }

  // What holds the game still, as the phone's platform does: fixed steps, the
  // scaled clock, scheduled calls and routines wait while any reason holds.
  // Apart from the time scale: setting the scale lifts none of them.
  enum class SuspendReason : uint8_t { kBackground = 1, kFullScreenAd = 2 };
  void SetSuspended(SuspendReason reason, bool on);
  bool suspended() const { return suspendReasons_ != 0; }
  bool suspendedBy(SuspendReason reason) const { return (suspendReasons_ & static_cast<uint8_t>(reason)) != 0; }
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  InputState& input() { return input_; }
  // Called at the start of every fixed game step, before any FixedUpdate reads the inputs: a replay
  // records or plays them back here, so a suspended frame (no steps) records nothing.
  void SetBeforeFixedStep(std::function<void()> hook) { beforeFixedStep_ = std::move(hook); }
  Random& random() { return random_; }
  const std::shared_ptr<MainThreadQueue>& mainThread() const { return mainThread_; }

  // --- services ----------------------------------------------------------
  // Owned by the world, destroyed after every object. Systems also get frame hooks.
  template <class T>
  T& AddService(std::unique_ptr<T> service) {
    T& ref = *service;
    if constexpr (std::is_base_of_v<WorldSystem, T>) systems_.push_back(&ref);
    auto erased = std::shared_ptr<void>(service.release(), [](void* p) { delete static_cast<T*>(p); });
    services_[std::type_index(typeid(T))] = erased;
    IndexService(typeid(T), erased.get());
    serviceOrder_.push_back(std::move(erased));
    return ref;
  }
  // A service the world does not own (it must outlive the world).
  template <class T>
  void SetExternalService(T* service) {
    services_[std::type_index(typeid(T))] = std::shared_ptr<void>(service, [](void*) {});
    IndexService(typeid(T), service);
    if constexpr (std::is_base_of_v<WorldSystem, T>) systems_.push_back(service);
  }
  template <class T>
  T* GetService() const {
    // Components ask every frame: the type's own typeid object is found by
    // address before its name is hashed (another library's copy is found by name).
    const std::type_info& id = typeid(T);
    for (const auto& [type, service] : serviceIndex_)
      if (type == &id) return static_cast<T*>(service);
    auto it = services_.find(std::type_index(id));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // At most one; it must outlive the world or be taken off (null) first.
  void SetTransformObserver(TransformObserver* observer) { transformObserver_ = observer; }
  void NotifyTransformChanged(GameObject& object, uint32_t tag) {
    if (transformObserver_) transformObserver_->TransformChanged(object, tag);
  }

  // Changes whenever a component joins or leaves any object, so a reader can
  // keep what it found among an object's components until this moves.
  uint64_t componentsEpoch() const { return componentsEpoch_; }

  // --- messages from the physics layer -----------------------------------
  void SendTriggerEnter(GameObject& target, Component& otherCollider);
  void SendTriggerExit(GameObject& target, Component& otherCollider);
  void SendCollisionEnter(GameObject& target, const Collision& collision);
  void SendCollisionStay(GameObject& target, const Collision& collision);
  void SendCollisionExit(GameObject& target, const Collision& collision);

  // --- used by Component and GameObject ----------------------------------
  void ScheduleCall(Component& owner, std::string name, float delay, std::function<void()> call);
  void CancelScheduled(const Component& owner, std::string_view name);
  void CancelAllScheduled(const Component& owner);
  bool IsScheduled(const Component& owner, std::string_view name) const;
  // Scaled seconds until the named call runs; negative when none is scheduled.
  double ScheduledTimeLeft(const Component& owner, std::string_view name) const;
  uint64_t StartRoutine(Component& owner, Routine routine);
  void StopRoutine(uint64_t id);
  void StopRoutines(const Component& owner);
  size_t RoutineCount() const;

  // Runs a hook, logging (not propagating) whatever it throws.
  template <class F>
  void Guarded(Component& c, const char* hook, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      ReportHookFailure(c, hook, e.what());
    } catch (...) {
      ReportHookFailure(c, hook, "unknown exception");
    }
  }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  struct ScheduledCall {
    Handle<Component> owner;
    std::string name;
    double due;
    uint64_t seq;
    std::function<void()> call;
  };
  struct RoutineEntry {
    uint64_t id;
    Handle<Component> owner;
    Routine::HandleType frame;
    double due = 0;               // for second waits
    uint64_t suspendedFrame = 0;  // waits resume on a later frame only
    bool lastWaitWasSeconds = false;
    bool running = false;
    bool stopped = false;
  };
  // One place on a frame hook's list; a null component is a hole left by a
  // removal, closed before the next walk.
  struct HookEntry {
    uint64_t seq;
    Component* component;
  };
  struct PendingLoad {
    const SceneInfo* scene = nullptr;
    uint64_t dueFrame = 0;
    std::vector<std::shared_ptr<AsyncOperation>> operations;
  };

  void Attach(GameObject& object, std::unique_ptr<Component> c);
  void OnActiveChanged(GameObject& object);
  void RefreshComponent(Component& c);
  // Puts `c` on (or takes it off) each hook list it belongs on: live, started
  // and overriding the hook.
  void RelistComponent(Component& c);
  void WalkHook(int index, const char* hook, void (Component::*method)());
  void DeactivateRoutines(GameObject& object);
  void RunPendingStarts();
  void RunScheduled();
  void RunRoutines();
  void ArmRoutine(RoutineEntry& e);
  void ResumeRoutine(RoutineEntry& e);
  void FlushDestroyed();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& c);
  void RequestLoad(const SceneInfo* scene, uint64_t dueFrame, std::shared_ptr<AsyncOperation> op);
  void PerformLoad(const SceneInfo& scene);
  uint64_t AsyncDueFrame() const;
  void BeginBatch() { ++batchDepth_; }
  void EndBatch();
  void ReportHookFailure(Component& c, const char* hook, const char* what);
  void ForEachAwakeOnActive(GameObject& target, const std::function<void(Component&)>& f);
  bool ReportUnknownScene(std::string_view asked) const;

  TimeState time_;
  FixedStepClock fixedClock_;
  std::function<void()> beforeFixedStep_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order; null once destroyed
  std::vector<Handle<Component>> pendingStart_;
  uint64_t nextComponentSeq_ = 1;
  uint64_t componentsEpoch_ = 0;
  // Live, started components per frame hook, in creation order.
  std::vector<HookEntry> hookLists_[3];
  bool hookHoles_[3] = {false, false, false};
  int walkingHook_ = -1;
  size_t walkCursor_ = 0;
  size_t walkEnd_ = 0;
  std::vector<Handle<GameObject>> destroyQueue_;
  std::vector<Handle<Component>> componentDestroyQueue_;
  std::vector<Handle<GameObject>> batchObjects_;
  int batchDepth_ = 0;
  bool inFrame_ = false;

  std::vector<ScheduledCall> scheduled_;
  uint64_t nextScheduleSeq_ = 1;
  std::vector<RoutineEntry> routines_;
  uint64_t nextRoutineId_ = 1;

  SceneRegistry scenes_;
  TemplateRegistry templates_;
  ActiveScene activeScene_;
  PendingLoad pendingLoad_;

  bool appPaused_ = false;
  uint8_t suspendReasons_ = 0;
  bool quitRequested_ = false;
  InputState input_;
  Random random_;
  std::shared_ptr<MainThreadQueue> mainThread_ = std::make_shared<MainThreadQueue>();

  void IndexService(const std::type_info& type, void* service);

  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  std::vector<std::pair<const std::type_info*, void*>> serviceIndex_;
  std::vector<std::shared_ptr<void>> serviceOrder_;
  std::vector<WorldSystem*> systems_;
  TransformObserver* transformObserver_ = nullptr;
};

}  // namespace engine
