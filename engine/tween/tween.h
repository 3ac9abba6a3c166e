#pragma once
// A handle to one running tween or delayed call. Copies refer to the same
// tween; a handle whose tween has ended (or whose world is gone) does nothing.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/tween/ease.h"

namespace engine {

namespace detail {
class TweenRegistry;
struct TweenState;
}  // namespace detail

class Tween {
 public:
  Tween() = default;

  // Seconds of scaled time before it starts; start values are read when it starts. Only before it starts.
  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  // Runs once, when the tween reaches its end (or on Kill(true)); never when killed otherwise.
  Tween& OnComplete(std::function<void()> call);
  // Runs each frame right after the tween wrote its new value.
  Tween& OnUpdate(std::function<void()> call);

  // Ends it; with `complete` it first lands on its target and runs OnComplete.
  void Kill(bool complete = false);
  // True until it completes or is killed, its delay included.
  bool IsPlaying() const;
  float duration() const;
  float delay() const;
  // Scaled seconds run since the delay ended, at most the duration.
  float Elapsed() const;

 private:
  friend class TweenSystem;
  Tween(std::weak_ptr<detail::TweenRegistry> registry, uint64_t id) : registry_(std::move(registry)), id_(id) {}
  detail::TweenState* State() const;

  std::weak_ptr<detail::TweenRegistry> registry_;
  uint64_t id_ = 0;
};

}  // namespace engine
