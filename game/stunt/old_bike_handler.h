#pragma once
// The old-bike panel: off to the garage for the next bike, or respawn.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace airtime {

// A notification without arguments whose listeners belong to live objects.
class RespawnEvent {
 public:
  // Returns an id for Unsubscribe; the listener is dropped once `owner` is gone.
  uint64_t Subscribe(engine::Handle<engine::Object> owner, std::function<void()> listener);
  void Unsubscribe(uint64_t id);
  // Calls every live listener; with none nothing happens.
  void Raise();
  size_t ListenerCount() const;

 private:
  struct Listener {
    uint64_t id;
    engine::Handle<engine::Object> owner;
    std::function<void()> call;
  };
  std::vector<Listener> listeners_;
  uint64_t nextId_ = 1;
};

class OldBikeHandler : public engine::Component {
 public:
  static RespawnEvent respawnEvent;

  // The garage shows the next bike only while the selected one is below this.
  int numberOfBikes = 5;

  // The first showing of the panel in a scene stops time.
  void Start() override;
  // Asks the menu to show the next bike (when there is one) and loads the main menu.
  void buyBtnClick();
  // Time runs again, the riders respawn, the panel hides.
  void rewspawnClick();
};

}  // namespace airtime
