#pragma once
// Waiting routines: C++20 coroutines owned by a component.
//
//   engine::Routine ShowLoadingThenPlay() {
//     co_await engine::WaitSeconds{1.0f};   // scaled game time
//     co_await engine::NextFrame{};
//     co_await engine::WaitUntil{[this] { return ready; }};
//   }
//   StartRoutine(ShowLoadingThenPlay());
//
// The body runs at once up to its first wait. Make routines member functions
// or take parameters by value: a lambda coroutine's captures dangle.
//
// g++ 12 destroys a temporary with a destructor twice when it sits in a
// co_await expression. Every awaitable here is therefore trivially
// destructible, and a WaitUntil condition may capture only pointers and plain
// values (`[this]`, `[op = op.get()]`): keep owning objects in members.

#include <coroutine>
#include <cstddef>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

struct WaitSeconds {
  float seconds = 0;
};
struct NextFrame {};
class WaitUntil {
 public:
  static constexpr size_t kMaxCaptureBytes = 32;

  WaitUntil() = default;
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, WaitUntil>) WaitUntil(F condition) {  // NOLINT(google-explicit-constructor)
    static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                  "WaitUntil conditions may capture only pointers and plain values (see routine.h)");
    static_assert(sizeof(F) <= kMaxCaptureBytes, "WaitUntil condition captures too much");
    static_assert(std::is_invocable_r_v<bool, const F&>, "WaitUntil condition must return bool");
    ::new (static_cast<void*>(storage_)) F(condition);
    call_ = [](const unsigned char* s) { return static_cast<bool>((*std::launder(reinterpret_cast<const F*>(s)))()); };
  }
  bool operator()() const { return call_ ? call_(storage_) : true; }

 private:
  alignas(std::max_align_t) unsigned char storage_[kMaxCaptureBytes] = {};
  bool (*call_)(const unsigned char*) = nullptr;
};

class Routine {
 public:
  enum class WaitKind { kNone, kSeconds, kNextFrame, kUntil };

  struct promise_type {
    WaitKind waitKind = WaitKind::kNone;
    float waitSeconds = 0;
    WaitUntil waitCondition;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(WaitSeconds w) {
      waitKind = WaitKind::kSeconds;
      waitSeconds = w.seconds;
      return {};
    }
    std::suspend_always await_transform(NextFrame) {
      waitKind = WaitKind::kNextFrame;
      return {};
    }
    std::suspend_always await_transform(WaitUntil w) {
      waitKind = WaitKind::kUntil;
      waitCondition = w;
      return {};
    }
  };
  using HandleType = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  // Hands the frame over to the routine runner.
  HandleType Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(HandleType h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  HandleType handle_;
};

}  // namespace engine
