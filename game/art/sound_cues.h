#pragma once
// Sounds that follow what the player sees: a panel's sting when it shows, a
// chime each time a count the game keeps goes up. They only listen.

#include <functional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace airtime::art {

// Plays `clip` each time the panel shows (a source that plays when enabled).
engine::AudioSource& AddShowSound(engine::GameObject& panel, std::string clip);

// Plays its source each time `count` reads higher than the frame before.
class CountChime : public engine::Component {
 public:
  std::function<int()> count;
  engine::Handle<engine::AudioSource> chime;

  void Start() override;
  void Update() override;

 private:
  int last_ = 0;
};

// A child source with `clip` on `owner` and the chime that plays it.
CountChime& AddCountChime(engine::World& world, engine::GameObject& owner, std::string clip,
                          std::function<int()> count);

}  // namespace airtime::art
