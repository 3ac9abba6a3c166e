#pragma once
// Building blocks for the game's sounds: a buffer of mono samples that
// loops or not, oscillators, seeded noise, filters and envelopes. Loops are
// made periodic by construction: whatever runs past the end wraps to the
// start, so the seam has no click.

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace airtime::art {

inline constexpr int kSoundRate = 48000;

enum class Wave { kSine, kTriangle, kSaw, kSquare };

// One sample of a wave at phase 0..1, band-limited enough for our pitches.
float Oscillator(Wave wave, double phase);

// Deterministic white noise in -1..1.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  float Next();
  // 0..1
  float Uniform() { return 0.5f * (Next() + 1.0f); }

 private:
  uint32_t state_;
};

// Second-order filter (RBJ biquads).
class Biquad {
 public:
  static Biquad LowPass(double hz, double q = 0.707);
  static Biquad HighPass(double hz, double q = 0.707);
  static Biquad BandPass(double hz, double q);
  float Process(float x);
  void Retune(const Biquad& other);  // new coefficients, state kept (for sweeps)

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack, exponential decay; 0 before the start.
float Envelope(double t, double attack, double decay);

class SoundBuffer {
 public:
  SoundBuffer(double seconds, bool loop);
  size_t size() const { return samples_.size(); }
  bool loop() const { return loop_; }
  // Adds at a sample index; a loop wraps, a one-shot drops what runs past the end.
  void Add(long index, float value);
  float& operator[](size_t i) { return samples_[i]; }
  // A pitched note: wave at `hz`, envelope attack/decay, length in seconds.
  void Tone(double start, double length, double hz, Wave wave, float gain, double attack, double decay,
            double vibratoHz = 0, double vibratoDepth = 0);
  // A note whose pitch glides from `hz0` to `hz1` over its length.
  void Glide(double start, double length, double hz0, double hz1, Wave wave, float gain, double attack, double decay);
  // Filtered noise with an envelope.
  void NoiseBurst(double start, double length, Biquad filter, float gain, double attack, double decay, uint32_t seed);
  // Filters the whole buffer; a loop is filtered twice around so the seam has
  // no start-up transient.
  void Filter(Biquad filter);
  void Scale(float gain);
  // Scales so the loudest sample reaches `peak`.
  void Normalize(float peak);
  // Scales to a loudness (root mean square), the peak kept under `maxPeak`.
  void NormalizeRms(float rms, float maxPeak);
  engine::AudioClip ToClip() const;

 private:
  std::vector<float> samples_;
  bool loop_;
};

}  // namespace airtime::art
