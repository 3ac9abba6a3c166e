#pragma once
// The mixer on OpenAL Soft: each frame it hands every woken AudioSource's
// state (clip, play and stop, volume, pitch, loop, position and velocity for
// doppler) to OpenAL, with the listener on the active camera and its gain at
// the global listener volume.
//
// Outputs: the default sound device (silent, with one log line, where there
// is none); a loopback device that mixes into our own buffer on demand
// (tests, recording: deterministic, HRTF off); or nothing at all.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {

enum class AudioOutput { kNone, kDevice, kLoopback };

struct AudioMixerOptions {
  AudioOutput output = AudioOutput::kNone;
  int sampleRate = 48000;  // the loopback's rate (a device picks its own)
  // Loopback only: each frame mixes its real time into this WAV file, written
  // when the mixer goes.
  std::filesystem::path recordFile;
  // Why the run is silent, for the log line of AudioOutput::kNone ("" logs nothing).
  std::string silentReason;

  static AudioMixerOptions Device() { return {AudioOutput::kDevice, 48000, {}, {}}; }
  static AudioMixerOptions Loopback(int rate = 48000, std::filesystem::path record = {}) {
    return {AudioOutput::kLoopback, rate, std::move(record), {}};
  }
  static AudioMixerOptions Silent(std::string reason) { return {AudioOutput::kNone, 48000, {}, std::move(reason)}; }
};

class AudioMixer : public WorldSystem {
 public:
  explicit AudioMixer(World& world, AudioMixerOptions options);
  ~AudioMixer() override;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Puts a mixer (and the source list and clip library it needs) into the world.
  static AudioMixer& Install(World& world, AudioMixerOptions options);
  static AudioMixer* Of(const World& world);

  // Whether anything is mixed (a device or the loopback is open).
  bool audible() const;
  AudioOutput output() const;
  int sampleRate() const;
  // Sources OpenAL is playing now, one-shots included.
  int PlayingCount() const;
  // Where OpenAL has the listener now (our axes); the origin when nothing is mixed.
  Vec3 listenerPosition() const;

  // Hands the sources' state to OpenAL; runs every frame after the late
  // updates, so the listener has the camera where this frame left it.
  void Sync();
  // Loopback only: mixes `frames` stereo frames (interleaved, -1..1) from now on.
  std::vector<float> Render(int frames);
  // Loopback recording: what has been mixed into the record so far.
  const std::vector<int16_t>& recorded() const;

  void LateUpdate(float dt) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// 16-bit PCM WAV; false (and an error logged) if the file cannot be written.
bool WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& interleaved, int channels, int sampleRate);

}  // namespace engine
