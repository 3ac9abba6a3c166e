#pragma once
// Base of every behaviour on a scene object. Hooks are overrides with empty
// defaults; the world calls them in this order (see world.h for the frame):
//   Awake       once, when the object is first active in the hierarchy (for a
//               loaded scene or template: after every object of it exists)
//   OnEnable    each time the component becomes active and enabled
//   Start       once, before the component's first FixedUpdate or Update
//   FixedUpdate each fixed step; Update each frame; LateUpdate after all Updates
//   OnDisable   each time it stops being active and enabled
//   OnDestroy   once, when destroyed, if Awake ran
// Physics messages and OnApplicationPause reach every awake component on an
// active object, enabled or not, so a disabled behaviour can react to them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/fwd.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

struct TimeState;

// The per-frame hooks a world keeps lists of live, started components for.
enum FrameHook : uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };
// The physics messages; the physics layer builds a message only for an object
// with a component that overrides its hook.
enum MessageHook : uint8_t {
  kTriggerEnterHook = 1,
  kTriggerExitHook = 2,
  kCollisionEnterHook = 4,
  kCollisionStayHook = 8,
  kCollisionExitHook = 16,
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  const TimeState& time() const;
  // The name of the object it sits on (a component has no name of its own).
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return live_; }

  template <class T>
  T* GetComponent() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnTriggerEnter(Component& /*otherCollider*/) {}
  virtual void OnTriggerExit(Component& /*otherCollider*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}

  // Runs `call` after `delay` seconds of scaled game time, under `name`.
  // Calls run even while the component is disabled or its object inactive;
  // they end when the component is destroyed or cancelled by name.
  void Schedule(std::string name, float delay, std::function<void()> call);
  void CancelScheduled(std::string_view name);
  void CancelAllScheduled();
  bool IsScheduled(std::string_view name) const;
  // Scaled seconds until the named call runs; negative when none is scheduled.
  double ScheduledTimeLeft(std::string_view name) const;

  // Takes over a routine; it ends when this component is destroyed or its
  // object is deactivated. Returns an id for StopRoutine (0 if it already ended).
  uint64_t StartRoutine(Routine routine);
  void StopRoutine(uint64_t id);
  void StopAllRoutines();

  // Demangled C++ type name, for log lines.
  std::string TypeName() const;
  // The MessageHook bits this component's type overrides (all for a type the
  // world did not create through AddComponent).
  uint8_t messageHooks() const { return messageHooks_; }

 private:
  friend class World;
  friend class GameObject;

  GameObject* owner_ = nullptr;
  uint64_t seq_ = 0;           // creation order, the order the frame walks
  uint8_t frameHooks_ = 0xff;  // FrameHook bits this type overrides
  uint8_t listed_ = 0;         // FrameHook lists it is on
  uint8_t messageHooks_ = 0xff;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable delivered without a matching OnDisable
  bool destroyQueued_ = false;
  size_t worldIndex_ = 0;
};

// The frame hooks `T` overrides, known from its type: a hook no class between
// Component and T declares is the empty default, and T is never put on its list.
// An overload set that makes the name ambiguous counts as an override.
template <class T>
concept InheritsFixedUpdate = requires {
  requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
};
template <class T>
concept InheritsUpdate = requires {
  requires std::is_same_v<decltype(&T::Update), void (Component::*)()>;
};
template <class T>
concept InheritsLateUpdate = requires {
  requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
};

template <class T>
concept InheritsTriggerEnter = requires {
  requires std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Component&)>;
};
template <class T>
concept InheritsTriggerExit = requires {
  requires std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Component&)>;
};
template <class T>
concept InheritsCollisionEnter = requires {
  requires std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>;
};
template <class T>
concept InheritsCollisionStay = requires {
  requires std::is_same_v<decltype(&T::OnCollisionStay), void (Component::*)(const Collision&)>;
};
template <class T>
concept InheritsCollisionExit = requires {
  requires std::is_same_v<decltype(&T::OnCollisionExit), void (Component::*)(const Collision&)>;
};

template <class T>
constexpr uint8_t MessageHooksOf() {
  return static_cast<uint8_t>(
      (InheritsTriggerEnter<T> ? 0 : kTriggerEnterHook) | (InheritsTriggerExit<T> ? 0 : kTriggerExitHook) |
      (InheritsCollisionEnter<T> ? 0 : kCollisionEnterHook) | (InheritsCollisionStay<T> ? 0 : kCollisionStayHook) |
      (InheritsCollisionExit<T> ? 0 : kCollisionExitHook));
}

template <class T>
constexpr uint8_t FrameHooksOf() {
  return static_cast<uint8_t>((InheritsFixedUpdate<T> ? 0 : kFixedUpdateHook) | (InheritsUpdate<T> ? 0 : kUpdateHook) |
                              (InheritsLateUpdate<T> ? 0 : kLateUpdateHook));
}

}  // namespace engine
