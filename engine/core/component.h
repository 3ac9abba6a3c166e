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

#include "engine/core/fwd.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

struct TimeState;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  const TimeState& time() const;
  // The object's name, as the design reads `name` on a component.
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

  // Takes over a routine; it ends when this component is destroyed or its
  // object is deactivated. Returns an id for StopRoutine (0 if it already ended).
  uint64_t StartRoutine(Routine routine);
  void StopRoutine(uint64_t id);
  void StopAllRoutines();

  // Demangled C++ type name, for log lines.
  std::string TypeName() const;

 private:
  friend class World;
  friend class GameObject;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable delivered without a matching OnDisable
  bool destroyQueued_ = false;
  size_t worldIndex_ = 0;
};

}  // namespace engine
