/*
 * Keeps the list of respawn listeners and drives the old-bike panel. The panel stops time when it
 * starts; its respawn button restarts time, raises the static event and hides the panel, while the
 * buy button leaves for the menu.
 */
#include "game/stunt/old_bike_handler.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/progress/progress_keys.h"
#include "game/progress/world_services.h"

namespace airtime {

RespawnEvent OldBikeHandler::respawnEvent;

namespace {
constexpr int kMainMenuBuildIndex = 1;
}

uint64_t RespawnEvent::Subscribe(engine::Handle<engine::Object> owner, std::function<void()> listener) {
  // Ids start at 1, so 0 can stand for "not subscribed" and removes nothing.
  const uint64_t id = nextId_++;
  listeners_.push_back(Listener{id, owner, std::move(listener)});
  return id;
}

void RespawnEvent::Unsubscribe(uint64_t id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void RespawnEvent::Raise() {
  std::erase_if(listeners_, [](const Listener& l) { return !l.owner; });
  // A listener may unsubscribe (or subscribe) while the event runs: walk a copy.
  std::vector<Listener> current = listeners_;
  // The owner is tested again because an earlier listener may have destroyed it during this same
  // walk.
  for (auto& l : current)
    if (l.owner && l.call) l.call();
}

size_t RespawnEvent::ListenerCount() const {
  return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                           [](const Listener& l) { return static_cast<bool>(l.owner); }));
}

void OldBikeHandler::Start() { world().SetTimeScale(0); }

void OldBikeHandler::buyBtnClick() {
  engine::ProgressStore& store = Store(world());
  // With numberOfBikes at 5, selected bike 4 sets the key and bike 5 does not.
  if (store.GetInt(kSelectedVehicle, 0) < numberOfBikes) store.SetInt(kNextbikeshow, 1);
  world().LoadScene(kMainMenuBuildIndex);
}

void OldBikeHandler::rewspawnClick() {
  world().SetTimeScale(1);
  respawnEvent.Raise();
  gameObject().SetActive(false);
}

}  // namespace airtime
