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

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct WaitSeconds {
  float seconds = 0;
};
struct NextFrame {};
struct WaitUntil {
  std::function<bool()> condition;
};

class Routine {
 public:
  enum class WaitKind { kNone, kSeconds, kNextFrame, kUntil };

  struct promise_type {
    WaitKind waitKind = WaitKind::kNone;
    float waitSeconds = 0;
    std::function<bool()> waitCondition;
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
      waitCondition = std::move(w.condition);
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
