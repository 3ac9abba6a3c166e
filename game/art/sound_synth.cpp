/*
 * Makes and mixes raw samples. Oscillators and seeded noise, shaped by envelopes and second-order
 * filters, are summed into a buffer, which can then be filtered, levelled and copied out as a
 * clip. Notes are written through Add, which wraps positions in a loop and drops those outside a
 * one-shot, so a note may run past the end. Filtering and levelling act on all that was mixed
 * before them, so their place in a recipe changes the sound.
 */
#include "game/art/sound_synth.h"

#include <algorithm>
#include <cmath>

namespace airtime::art {

namespace {

constexpr double kTau = 6.283185307179586;

}  // namespace

float Oscillator(Wave wave, double phase) {
  // Phase counts cycles and only its fraction matters, so callers can let it grow.
  const double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::kSine:
      return static_cast<float>(std::sin(kTau * p));
    case Wave::kTriangle:
      return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    case Wave::kSaw: {
      // A few harmonics only: a naive saw aliases into a hiss at high notes.
      double s = 0;
      for (int k = 1; k <= 8; ++k) s += std::sin(kTau * k * p) / k;
      // The partial sum peaks near 1.85, so 0.55 brings it to about 1.
      return static_cast<float>(s * 0.55);
    }
    case Wave::kSquare: {
      double s = 0;
      for (int k = 1; k <= 9; k += 2) s += std::sin(kTau * k * p) / k;
      return static_cast<float>(s * 1.1);
    }
  }
  return 0;
}

float Noise::Next() {
  // xorshift32
  state_ ^= state_ << 13;
  // These shifts never turn a nonzero state into zero, but a zero state would stay zero and give a
  // constant -1.
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ / 2147483648.0 - 1.0);
}

Biquad Biquad::LowPass(double hz, double q) {
  Biquad f;
  // Caps the cutoff below half the sample rate, where sin(w) would reach zero and the filter would
  // degenerate.
  const double w = kTau * std::min(hz, kSoundRate * 0.45) / kSoundRate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  f.b0_ = (1 - c) / 2 / a0;
  f.b1_ = (1 - c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

Biquad Biquad::HighPass(double hz, double q) {
  Biquad f;
  const double w = kTau * std::min(hz, kSoundRate * 0.45) / kSoundRate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  // The three b terms add up to zero, so a constant offset is removed entirely.
  f.b0_ = (1 + c) / 2 / a0;
  f.b1_ = -(1 + c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

Biquad Biquad::BandPass(double hz, double q) {
  Biquad f;
  const double w = kTau * std::min(hz, kSoundRate * 0.45) / kSoundRate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  // Scaled so that the centre frequency passes at gain 1; a higher q narrows the band.
  f.b0_ = alpha / a0;
  f.b1_ = 0;
  f.b2_ = -alpha / a0;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - alpha) / a0;
  return f;
}

float Biquad::Process(float x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return static_cast<float>(y);
}

// Copies the coefficients only. The past samples stay, so a sweep carries on without a jump.
void Biquad::Retune(const Biquad& other) {
  b0_ = other.b0_;
  b1_ = other.b1_;
  b2_ = other.b2_;
  a1_ = other.a1_;
  a2_ = other.a2_;
}

float Envelope(double t, double attack, double decay) {
  if (t < 0) return 0;
  if (t < attack) return static_cast<float>(t / attack);
  // A decay of zero or less means hold at full level. With an attack of 0, the division above is
  // never reached.
  return decay > 0 ? static_cast<float>(std::exp(-(t - attack) / decay)) : 1.0f;
}

// Holds at least one sample, so the modulo in Add and the mean in NormalizeRms never divide by
// zero.
SoundBuffer::SoundBuffer(double seconds, bool loop)
    : samples_(static_cast<size_t>(std::max(1.0, std::round(seconds * kSoundRate))), 0.0f), loop_(loop) {}

void SoundBuffer::Add(long index, float value) {
  const long n = static_cast<long>(samples_.size());
  if (loop_) {
    index %= n;
    // The remainder keeps the sign in C++: with n = 10, index -3 stays -3 and becomes 7 here.
    if (index < 0) index += n;
  } else if (index < 0 || index >= n) {
    return;
  }
  samples_[static_cast<size_t>(index)] += value;
}

void SoundBuffer::Tone(double start, double length, double hz, Wave wave, float gain, double attack, double decay,
                       double vibratoHz, double vibratoDepth) {
  const long first = std::lround(start * kSoundRate);
  const long count = std::lround(length * kSoundRate);
  const long release = std::min<long>(count, kSoundRate / 100);  // 10 ms fade: no click at the note's end
  double phase = 0;
  for (long i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const double f = hz * (1 + vibratoDepth * std::sin(kTau * vibratoHz * t));
    // Summing the phase step by step lets the vibrato bend the pitch without jumps in the wave.
    phase += f / kSoundRate;
    float env = Envelope(t, attack, decay);
    if (i > count - release) env *= static_cast<float>(count - i) / release;
    Add(first + i, gain * env * Oscillator(wave, phase));
  }
}

void SoundBuffer::Glide(double start, double length, double hz0, double hz1, Wave wave, float gain, double attack,
                        double decay) {
  const long first = std::lround(start * kSoundRate);
  const long count = std::lround(length * kSoundRate);
  double phase = 0;
  for (long i = 0; i < count; ++i) {
    const double u = static_cast<double>(i) / std::max<long>(count, 1);
    // Glides by equal ratios, as pitch is heard: 90 to 38 Hz passes about 58 Hz halfway. Both ends
    // must be above zero.
    const double f = hz0 * std::pow(hz1 / hz0, u);
    phase += f / kSoundRate;
    const float fade = static_cast<float>(std::min<long>(count - i, 480)) / 480.0f;
    Add(first + i,
        gain * fade * Envelope(static_cast<double>(i) / kSoundRate, attack, decay) * Oscillator(wave, phase));
  }
}

void SoundBuffer::NoiseBurst(double start, double length, Biquad filter, float gain, double attack, double decay,
                             uint32_t seed) {
  Noise noise(seed);
  const long first = std::lround(start * kSoundRate);
  const long count = std::lround(length * kSoundRate);
  for (long i = 0; i < count; ++i) {
    // Fades the last 480 samples; a burst shorter than that starts already partly faded.
    const float fade = static_cast<float>(std::min<long>(count - i, 480)) / 480.0f;
    Add(first + i,
        gain * fade * Envelope(static_cast<double>(i) / kSoundRate, attack, decay) * filter.Process(noise.Next()));
  }
}

void SoundBuffer::Filter(Biquad filter) {
  // The first pass discards its output and only fills the filter's history with the loop's end, so
  // the first sample follows on from the last without a click.
  if (loop_)
    for (float x : samples_) filter.Process(x);
  for (float& x : samples_) x = filter.Process(x);
}

void SoundBuffer::Scale(float gain) {
  for (float& x : samples_) x *= gain;
}

void SoundBuffer::Normalize(float peak) {
  float top = 0;
  for (float x : samples_) top = std::max(top, std::abs(x));
  // A silent buffer is left as it is, which avoids dividing by zero.
  if (top > 0) Scale(peak / top);
}

void SoundBuffer::NormalizeRms(float rms, float maxPeak) {
  double sum = 0;
  float top = 0;
  for (float x : samples_) {
    sum += static_cast<double>(x) * x;
    top = std::max(top, std::abs(x));
  }
  if (sum <= 0) return;
  const float gain = static_cast<float>(rms / std::sqrt(sum / samples_.size()));
  // The smaller gain wins: if the level asks for 2 but the peak is 0.6 with a cap of 0.95, the
  // gain is about 1.58.
  Scale(std::min(gain, maxPeak / top));
}

engine::AudioClip SoundBuffer::ToClip() const { return engine::AudioClip{kSoundRate, samples_}; }

}  // namespace airtime::art
