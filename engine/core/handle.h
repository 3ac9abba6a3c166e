#pragma once
// Generation-checked references to scene objects and components. A handle
// reads as empty once its target is deleted, whichever world it lived in,
// so class-wide references never dangle across scene loads.

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

// Base of everything a handle can point at. Each instance owns one slot of a
// process-wide table; deleting the instance bumps the slot's generation.
// The table is touched on the main thread only, like all game state.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  uint32_t SlotIndex() const { return slot_; }
  uint32_t SlotGeneration() const { return generation_; }

  // The live object in a slot, or null if that generation has gone.
  static Object* Resolve(uint32_t slot, uint32_t generation);

 protected:
  Object();

 private:
  uint32_t slot_;
  uint32_t generation_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): an empty handle from nullptr
  Handle(std::nullptr_t) {}
  Handle(T* target) {  // NOLINT(google-explicit-constructor): handles stand in for pointers
    if (target) {
      slot_ = target->SlotIndex();
      generation_ = target->SlotGeneration();
    }
  }
  Handle(T& target) : Handle(&target) {}  // NOLINT(google-explicit-constructor)
  // Version 14 of clang-format runs a requires clause into the declaration.
  // clang-format off
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Handle(const Handle<U>& other) : Handle(other.Get()) {}  // NOLINT(google-explicit-constructor)
  // clang-format on

  // The target, or null once it has been destroyed.
  T* Get() const { return generation_ ? static_cast<T*>(Object::Resolve(slot_, generation_)) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  void Reset() { slot_ = generation_ = 0; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// Checked downcast: empty unless the target really is a U.
template <class U, class T>
Handle<U> HandleCast(const Handle<T>& h) {
  return Handle<U>(dynamic_cast<U*>(h.Get()));
}

}  // namespace engine
