#include "engine/tween/tween_system.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/tween/tween_registry.h"

namespace engine {

namespace {

// Absorbs float frame steps that sum to a hair under the duration.
constexpr double kEndSlack = 1e-6;

// Returns the target itself at the end, because a + (b - a) * t can round to a neighbour of b.
template <class T>
T LerpExact(T a, T b, float t) {
  return t >= 1 ? b : a + (b - a) * t;
}

}  // namespace

TweenSystem::TweenSystem(World& world) : world_(world), registry_(std::make_shared<detail::TweenRegistry>()) {}

TweenSystem::~TweenSystem() = default;

// Looks the service up before adding it, so repeated calls share one system per world.
TweenSystem& TweenSystem::Of(World& world) {
  if (auto* existing = world.GetService<TweenSystem>()) return *existing;
  return world.AddService(std::make_unique<TweenSystem>(world));
}

Tween TweenSystem::Add(const char* kind, Handle<Object> owner, float duration, std::function<void(float, bool)> apply) {
  auto t = std::make_unique<detail::TweenState>();
  t->id = registry_->nextId++;
  t->kind = kind;
  // Judged by the handle and not by the live object: a handle whose object is already gone still
  // counts as owned, so Update ends that tween instead of running it ownerless.
  t->owned = !(owner == Handle<Object>{});
  t->owner = owner;
  Object* o = owner.Get();
  if (auto* go = dynamic_cast<GameObject*>(o)) {
    t->ownerObject = go;
  } else if (auto* c = dynamic_cast<Component*>(o)) {
    // A component's tween also watches the object it sits on, so queuing that object for
    // destruction stops it.
    t->ownerObject = &c->gameObject();
  }
  // Update compares this with the current frame to skip a tween in the frame that made it.
  t->createdFrame = world_.time().frameCount;
  t->apply = std::move(apply);
  // Written as a negation so that NaN fails too; negative and infinite durations are also replaced
  // by 0.
  if (!(duration >= 0) || !std::isfinite(duration)) {
    LogError("A {} tween on {} given duration {}; using 0", kind, detail::OwnerName(*t), duration);
    duration = 0;
  }
  t->duration = duration;
  Tween handle(registry_, t->id);
  registry_->tweens.push_back(std::move(t));
  return handle;
}

Tween TweenSystem::Move(Transform& target, Vec3 to, float duration) {
  Handle<GameObject> go(&target.gameObject());
  // The closure keeps its own start value, filled on the first write, and looks the object up
  // through the handle each time because it may have been destroyed since.
  return Add("move", go, duration, [go, to, from = Vec3{}](float e, bool begin) mutable {
    GameObject* o = go.Get();
    if (!o) return;
    if (begin) from = o->transform().position();
    o->transform().SetPosition(LerpExact(from, to, e));
  });
}

Tween TweenSystem::LocalMove(Transform& target, Vec3 to, float duration) {
  Handle<GameObject> go(&target.gameObject());
  return Add("local move", go, duration, [go, to, from = Vec3{}](float e, bool begin) mutable {
    GameObject* o = go.Get();
    if (!o) return;
    if (begin) from = o->transform().localPosition();
    o->transform().SetLocalPosition(LerpExact(from, to, e));
  });
}

Tween TweenSystem::Rotate(Transform& target, Quat to, float duration) {
  Handle<GameObject> go(&target.gameObject());
  // Normalized once here, since the last step writes this value directly without going through
  // Slerp.
  to = to.Normalized();
  return Add("rotation", go, duration, [go, to, from = Quat{}](float e, bool begin) mutable {
    GameObject* o = go.Get();
    if (!o) return;
    if (begin) from = o->transform().rotation();
    o->transform().SetRotation(e >= 1 ? to : Slerp(from, to, e));
  });
}

Tween TweenSystem::LocalRotate(Transform& target, Quat to, float duration) {
  Handle<GameObject> go(&target.gameObject());
  to = to.Normalized();
  return Add("local rotation", go, duration, [go, to, from = Quat{}](float e, bool begin) mutable {
    GameObject* o = go.Get();
    if (!o) return;
    if (begin) from = o->transform().localRotation();
    o->transform().SetLocalRotation(e >= 1 ? to : Slerp(from, to, e));
  });
}

Tween TweenSystem::LocalRotateLiteral(Transform& target, Vec3 eulerTo, float duration, bool headingNearStart) {
  Handle<GameObject> go(&target.gameObject());
  return Add("literal rotation", go, duration,
             [go, eulerTo, headingNearStart, from = Vec3{}, to = eulerTo](float e, bool begin) mutable {
               GameObject* o = go.Get();
               if (!o) return;
               if (begin) {
                 from = o->transform().localEulerAngles();
                 to = eulerTo;
                 if (headingNearStart) to.y += 360.0f * std::round(from.y / 360.0f);
               }
               o->transform().SetLocalRotation(Quat::Euler(LerpExact(from, to, e)));
             });
}

Tween TweenSystem::DelayedCall(float seconds, std::function<void()> call, Handle<Object> owner) {
  // The wait is the tween's duration and not its delay, so SetDelay on the returned handle adds to
  // it. With no apply function, only the callbacks run.
  Tween t = Add("delayed call", owner, seconds, nullptr);
  t.OnComplete(std::move(call));
  return t;
}

Tween TweenSystem::Value(float duration, std::function<void(float eased)> onValue, Handle<Object> owner) {
  return Add("value", owner, duration, [onValue = std::move(onValue)](float e, bool) {
    if (onValue) onValue(e);
  });
}

int TweenSystem::Kill(const Object& owner, bool complete) {
  const Handle<Object> h(const_cast<Object*>(&owner));
  int killed = 0;
  // By index: completing one may start others, which this call leaves running.
  for (size_t i = 0, n = registry_->tweens.size(); i < n; ++i) {
    detail::TweenState& t = *registry_->tweens[i];
    if (t.dead || !t.owned || !(t.owner == h)) continue;
    registry_->Finish(t, complete);
    ++killed;
  }
  return killed;
}

void TweenSystem::KillAll(bool complete) {
  // Tweens already dead are passed over inside Finish, and those started by completion callbacks
  // lie beyond n and keep running.
  for (size_t i = 0, n = registry_->tweens.size(); i < n; ++i) registry_->Finish(*registry_->tweens[i], complete);
}

bool TweenSystem::IsTweening(const Object& owner) const {
  const Handle<Object> h(const_cast<Object*>(&owner));
  for (const auto& t : registry_->tweens)
    if (!t->dead && t->owned && t->owner == h) return true;
  return false;
}

size_t TweenSystem::PlayingCount() const {
  size_t n = 0;
  // Skips tweens whose owner has gone but which Update has not yet marked dead.
  for (const auto& t : registry_->tweens)
    if (!t->dead && !detail::TweenRegistry::OwnerGone(*t)) ++n;
  return n;
}

void TweenSystem::Update(float dt) {
  const uint64_t frame = world_.time().frameCount;
  // By index, since callbacks may add tweens; those wait for the next frame anyway.
  for (size_t i = 0; i < registry_->tweens.size(); ++i) {
    detail::TweenState& t = *registry_->tweens[i];
    if (t.dead) continue;
    // Checked before the time step, so a tween loses its vanished owner's slot even while time is
    // stopped.
    if (detail::TweenRegistry::OwnerGone(t)) {
      t.dead = true;
      continue;
    }
    if (t.createdFrame == frame || !(dt > 0)) continue;
    t.elapsed += dt;
    // With a delay of 0.5, a duration of 2 and 1.0 elapsed, active is 0.5 and the raw progress
    // 0.25. A negative result means the delay is still running.
    const double active = t.elapsed - t.delay;
    if (active < 0) continue;
    // A zero duration always ends here, which keeps the division below from ever seeing 0.
    if (active + kEndSlack >= t.duration) {
      registry_->Finish(t, true);
      continue;
    }
    registry_->Apply(t, ApplyEase(t.ease, static_cast<float>(active / t.duration)));
  }
  // Only now is the walk over and erasing entries harmless to the index.
  registry_->Compact();
}

void TweenSystem::BeforeSceneUnload() {
  // Marked without Finish, so no callback runs; the next Update erases them.
  for (auto& t : registry_->tweens)
    if (!t->owned) t->dead = true;
}

}  // namespace engine
