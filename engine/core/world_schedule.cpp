#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void World::ScheduleCall(Component& owner, std::string name, float delay, std::function<void()> call) {
  if (!std::isfinite(delay)) {
    LogError("Call '{}' on '{}' scheduled with delay {}; running it next frame", name, owner.name(), delay);
    delay = 0;
  }
  scheduled_.push_back(ScheduledCall{Handle<Component>(&owner), std::move(name), time_.time + std::max(0.0f, delay),
                                     nextScheduleSeq_++, std::move(call)});
}

void World::CancelScheduled(const Component& owner, std::string_view name) {
  Handle<Component> h(const_cast<Component*>(&owner));
  std::erase_if(scheduled_, [&](const ScheduledCall& s) { return s.owner == h && s.name == name; });
}

void World::CancelAllScheduled(const Component& owner) {
  Handle<Component> h(const_cast<Component*>(&owner));
  std::erase_if(scheduled_, [&](const ScheduledCall& s) { return s.owner == h; });
}

bool World::IsScheduled(const Component& owner, std::string_view name) const {
  Handle<Component> h(const_cast<Component*>(&owner));
  return std::any_of(scheduled_.begin(), scheduled_.end(),
                     [&](const ScheduledCall& s) { return s.owner == h && s.name == name; });
}

double World::ScheduledTimeLeft(const Component& owner, std::string_view name) const {
  Handle<Component> h(const_cast<Component*>(&owner));
  double left = -1;
  for (const ScheduledCall& s : scheduled_) {
    if (s.owner != h || s.name != name) continue;
    const double l = std::max(0.0, s.due - time_.time);
    if (left < 0 || l < left) left = l;
  }
  return left;
}

void World::RunScheduled() {
  // Only calls that existed when this pass began; new zero-delay calls wait a frame.
  const uint64_t passStart = nextScheduleSeq_;
  for (;;) {
    auto best = scheduled_.end();
    for (auto it = scheduled_.begin(); it != scheduled_.end(); ++it) {
      if (it->seq >= passStart || it->due > time_.time) continue;
      if (best == scheduled_.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq)) best = it;
    }
    if (best == scheduled_.end()) return;
    ScheduledCall call = std::move(*best);
    scheduled_.erase(best);
    if (call.name == "__destroy" && call.owner == Handle<Component>{}) {
      call.call();
      continue;
    }
    Component* owner = call.owner.Get();
    if (!owner) continue;
    Guarded(*owner, call.name.c_str(), [&] { call.call(); });
  }
}

// --- routines -----------------------------------------------------------------

uint64_t World::StartRoutine(Component& owner, Routine routine) {
  if (!routine.valid()) return 0;
  Routine::HandleType frame = routine.Release();
  if (frame.done()) {
    if (auto err = frame.promise().error) {
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& e) {
        ReportHookFailure(owner, "routine", e.what());
      } catch (...) {
        ReportHookFailure(owner, "routine", "unknown exception");
      }
    }
    frame.destroy();
    return 0;
  }
  if (!owner.owner_->activeInHierarchy_ || owner.destroyQueued_ || owner.owner_->destroyQueued_) {
    LogError("Routine of {} not started: object '{}' is inactive or being destroyed", owner.TypeName(), owner.name());
    frame.destroy();
    return 0;
  }
  RoutineEntry e{nextRoutineId_++, Handle<Component>(&owner), frame};
  ArmRoutine(e);
  routines_.push_back(std::move(e));
  return routines_.back().id;
}

void World::ArmRoutine(RoutineEntry& e) {
  auto& p = e.frame.promise();
  e.suspendedFrame = time_.frameCount;
  if (p.waitKind == Routine::WaitKind::kSeconds) {
    // Carry the last wait's overshoot so chained waits do not drift.
    double base = e.lastWaitWasSeconds ? e.due : time_.time;
    e.due = base + std::max(0.0f, p.waitSeconds);
    e.lastWaitWasSeconds = true;
  } else {
    e.lastWaitWasSeconds = false;
  }
}

void World::StopRoutine(uint64_t id) {
  for (auto& r : routines_)
    if (r.id == id) r.stopped = true;
}

void World::StopRoutines(const Component& owner) {
  Handle<Component> h(const_cast<Component*>(&owner));
  for (auto& r : routines_)
    if (r.owner == h) r.stopped = true;
}

void World::DeactivateRoutines(GameObject& object) {
  for (auto& c : object.components_) StopRoutines(*c);
}

size_t World::RoutineCount() const {
  return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) { return !r.stopped; }));
}

void World::RunRoutines() {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (e.stopped || e.suspendedFrame >= time_.frameCount) continue;
    Component* owner = e.owner.Get();
    if (!owner) {
      e.stopped = true;
      continue;
    }
    auto& p = e.frame.promise();
    bool ready = false;
    switch (p.waitKind) {
      case Routine::WaitKind::kSeconds:
        ready = e.due <= time_.time;
        break;
      case Routine::WaitKind::kNextFrame:
      case Routine::WaitKind::kNone:
        ready = true;
        break;
      case Routine::WaitKind::kUntil:
        try {
          ready = p.waitCondition();
        } catch (const std::exception& ex) {
          ReportHookFailure(*owner, "routine condition", ex.what());
          e.stopped = true;
        }
        break;
    }
    if (!ready || e.stopped) continue;
    ResumeRoutine(e);
  }
  std::erase_if(routines_, [](RoutineEntry& r) {
    if (!r.stopped || r.running) return false;
    if (r.frame) r.frame.destroy();
    return true;
  });
}

void World::ResumeRoutine(RoutineEntry& entry) {
  const uint64_t id = entry.id;
  Routine::HandleType frame = entry.frame;
  Handle<Component> ownerHandle = entry.owner;
  entry.running = true;
  frame.resume();
  // The body may have started routines: find our entry again.
  auto it = std::find_if(routines_.begin(), routines_.end(), [id](auto& r) { return r.id == id; });
  RoutineEntry& e = *it;
  e.running = false;
  if (frame.done()) {
    if (auto err = frame.promise().error) {
      Component* owner = ownerHandle.Get();
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& ex) {
        if (owner) ReportHookFailure(*owner, "routine", ex.what());
      } catch (...) {
        if (owner) ReportHookFailure(*owner, "routine", "unknown exception");
      }
    }
    e.stopped = true;
    return;
  }
  if (!e.stopped) ArmRoutine(e);
}

}  // namespace engine
