/*
 * A Tween is a handle holding an id and a non-owning link to the registry, where the real state
 * lives. Each call looks the state up afresh, so once the tween or registry is gone, setters do
 * nothing and getters return zero or false.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/tween/tween_registry.h"

namespace engine {

detail::TweenState* Tween::State() const {
  auto registry = registry_.lock();
  return registry ? registry->Find(id_) : nullptr;
}

Tween& Tween::SetDelay(float seconds) {
  detail::TweenState* t = State();
  if (!t) return *this;
  // The negated comparison also catches NaN, which fails every ordering test.
  if (!(seconds >= 0) || !std::isfinite(seconds)) {
    LogError("A {} tween on {} given delay {}; using 0", t->kind, detail::OwnerName(*t), seconds);
    seconds = 0;
  }
  if (t->started) {
    LogError("A {} tween on {} has started; its delay cannot change", t->kind, detail::OwnerName(*t));
    return *this;
  }
  t->delay = seconds;
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (detail::TweenState* t = State()) t->ease = ease;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> call) {
  if (detail::TweenState* t = State()) t->onComplete = std::move(call);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> call) {
  if (detail::TweenState* t = State()) t->onUpdate = std::move(call);
  return *this;
}

void Tween::Kill(bool complete) {
  auto registry = registry_.lock();
  if (!registry) return;
  // The local registry pointer keeps the registry alive while Finish runs.
  if (detail::TweenState* t = registry->Find(id_)) registry->Finish(*t, complete);
}

bool Tween::IsPlaying() const {
  detail::TweenState* t = State();
  // State can still be found after its owner has gone, so both are checked.
  return t && !detail::TweenRegistry::OwnerGone(*t);
}

float Tween::duration() const {
  detail::TweenState* t = State();
  return t ? t->duration : 0;
}

float Tween::delay() const {
  detail::TweenState* t = State();
  return t ? t->delay : 0;
}

float Tween::Elapsed() const {
  detail::TweenState* t = State();
  if (!t) return 0;
  // The stored time includes the delay: with a delay of 2 and a duration of 3, 1 reads as 0, 4 as
  // 2 and 9 as 3.
  return static_cast<float>(std::clamp(t->elapsed - t->delay, 0.0, static_cast<double>(t->duration)));
}

}  // namespace engine
