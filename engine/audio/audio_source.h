#pragma once
// A sound emitter's state; there is no mixer yet, only what code set.

#include <string>

#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  void Awake() override {
    if (playOnAwake) playing_ = true;
  }
  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }
  void Pause() { playing_ = false; }
  // Playing and audible: the source must also be active and enabled.
  bool isPlaying() const { return playing_ && isActiveAndEnabled(); }
  void OnDisable() override { playing_ = false; }

 private:
  bool playing_ = false;
};

// The global listener volume (0 to 1) every source is multiplied by.
struct AudioListenerState {
  float volume = 1.0f;
};

}  // namespace engine
