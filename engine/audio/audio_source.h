#pragma once
// A sound emitter on a scene object. Code sets what should sound; the mixer
// (AudioMixer), when the world has one, makes it heard each frame.

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  std::string clip;  // a name in the world's ClipLibrary
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;  // plays each time the source becomes active and enabled
  // Positioned on its object and quieter with distance; otherwise heard as is
  // (music, buttons).
  bool spatial = false;
  float minDistance = 4.0f;  // full volume up to here...
  float maxDistance = 300;   // ...falling with distance, no further than here

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void OnDisable() override { playing_ = false; }

  // From the start of the clip, also when already playing.
  void Play();
  void Stop() { playing_ = false; }
  void Pause() { playing_ = false; }
  // One more play of the clip over whatever this source plays, at volume × scale.
  void PlayOneShot(float volumeScale = 1.0f);
  // Playing and audible: the source must also be active and enabled.
  bool isPlaying() const { return playing_ && isActiveAndEnabled(); }

  // For the mixer: a count that moves on each Play, so a restart is seen.
  unsigned playSerial() const { return playSerial_; }
  // For the mixer: the one-shots asked for since the last call.
  std::vector<float> TakeOneShots();
  bool hasOneShots() const { return !oneShots_.empty(); }
  // For the mixer: a clip that is not looping has played to its end.
  void Finished() { playing_ = false; }

 private:
  bool playing_ = false;
  unsigned playSerial_ = 0;
  std::vector<float> oneShots_;
};

// The global listener volume (0 to 1) every source is multiplied by.
struct AudioListenerState {
  float volume = 1.0f;
};

// The sources that have woken in a world, for the mixer to walk.
class AudioSourceList {
 public:
  void Add(AudioSource& source);
  void Remove(const AudioSource& source);
  // Live sources; empty handles are dropped as they are met.
  std::vector<Handle<AudioSource>>& sources() { return sources_; }

 private:
  std::vector<Handle<AudioSource>> sources_;
};

}  // namespace engine
