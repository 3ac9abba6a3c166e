#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
const TimeState& Component::time() const { return owner_->world().time(); }
const std::string& Component::name() const { return owner_->name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is stored first, so the world finds the new value when it refreshes this component.
  world().RefreshComponent(*this);
}

void Component::Schedule(std::string name, float delay, std::function<void()> call) {
  world().ScheduleCall(*this, std::move(name), delay, std::move(call));
}
void Component::CancelScheduled(std::string_view name) { world().CancelScheduled(*this, name); }
void Component::CancelAllScheduled() { world().CancelAllScheduled(*this); }
bool Component::IsScheduled(std::string_view name) const { return world().IsScheduled(*this, name); }
double Component::ScheduledTimeLeft(std::string_view name) const { return world().ScheduledTimeLeft(*this, name); }

uint64_t Component::StartRoutine(Routine routine) { return world().StartRoutine(*this, std::move(routine)); }
// No component is passed here: the id alone picks the routine.
void Component::StopRoutine(uint64_t id) { world().StopRoutine(id); }
void Component::StopAllRoutines() { world().StopRoutines(*this); }

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter; on failure the
  // mangled name is returned.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? demangled.get() : mangled;
}

}  // namespace engine
