/*
 * Builds the game's clips from numbers. A name picks a recipe, which adds tones, glides and
 * filtered noise to a sound buffer, levels the mix and turns it into a clip. Registration hands
 * the library a maker for each listed name, so the name list and the chain of name tests must be
 * kept in step. Noise seeds are fixed, so making a clip again gives the same sound, and the
 * looping recipes use buffers that wrap, so tails that pass the end carry on at the start.
 */
#include "game/art/sound_clips.h"

#include <cmath>
#include <string>

#include "game/art/sound_synth.h"

namespace airtime::art {

namespace {

constexpr double kTau = 6.283185307179586;

// A single-cylinder engine: one firing pulse per period, each a decaying
// resonance with a little noise, a whole number of periods to the loop.
struct EngineVoice {
  int firingHz;  // divides kSoundRate, so the period is whole samples
  int pulses;
  double resonanceHz;
  double overtoneHz;
  double pulseDecay;  // s
  float noise;
  float loudness;  // root mean square: the engine grows louder as it revs
  uint32_t seed;
};

engine::AudioClip EngineLoop(const EngineVoice& v) {
  // The loop lasts pulses / firingHz seconds: 16 pulses at 32 Hz make 0.5 s.
  const int period = kSoundRate / v.firingHz;
  SoundBuffer b(static_cast<double>(period) * v.pulses / kSoundRate, true);
  Noise jitter(v.seed);
  // A seed of its own keeps the hiss from repeating the sequence that sets the pulse strengths.
  Noise hiss(v.seed * 7 + 1);
  for (int p = 0; p < v.pulses; ++p) {
    const float amp = 0.85f + 0.15f * jitter.Uniform();
    const long start = static_cast<long>(p) * period;
    // Each pulse rings for two periods, so its tail lies under the next one. The last pulse's tail
    // wraps onto the start of the loop, which hides the seam.
    for (int i = 0; i < period * 2; ++i) {
      const double t = static_cast<double>(i) / kSoundRate;
      // The 1.5 ms ramp at the front lets the pulse start from zero without a click.
      const double env = std::exp(-t / v.pulseDecay) * std::min(1.0, t / 0.0015);
      const double body = std::sin(kTau * v.resonanceHz * t) + 0.45 * std::sin(kTau * v.overtoneHz * t);
      b.Add(start + i, static_cast<float>(amp * env * (body + v.noise * hiss.Next())));
    }
    // The firing rate itself, under the pulses.
    for (int i = 0; i < period; ++i) b.Add(start + i, 0.35f * amp * static_cast<float>(std::sin(kTau * i / period)));
  }
  b.Filter(Biquad::LowPass(v.resonanceHz * 6));
  b.Filter(Biquad::HighPass(20));
  // Levels by average power, not by peak, so the set loudness differences between engine clips
  // survive: 0.1 at idle against 0.3 at high revs. The second value caps the peak and wins if the
  // two conflict.
  b.NormalizeRms(v.loudness, 0.95f);
  return b.ToClip();
}

// Filtered noise (and an optional tone) as a loop of `seconds`.
engine::AudioClip NoiseLoop(double seconds, double lowHz, double highHz, float toneHz, float toneGain, double wobbleHz,
                            uint32_t seed) {
  SoundBuffer b(seconds, true);
  Noise n(seed);
  for (size_t i = 0; i < b.size(); ++i) b[i] = n.Next();
  b.Filter(Biquad::HighPass(lowHz));
  b.Filter(Biquad::LowPass(highHz));
  // Fixes the noise level before the tone goes in, so toneGain means the same whatever the filters
  // took away.
  b.Normalize(0.5f);
  if (toneGain > 0) {
    // Whole cycles of tone and wobble per loop.
    const double cycles = std::round(toneHz * seconds), wobble = std::round(wobbleHz * seconds);
    for (size_t i = 0; i < b.size(); ++i) {
      const double u = static_cast<double>(i) / b.size();
      // Phase counts cycles. For the skid, 880 cycles and 3 wobbles fill the one-second loop, so
      // both end where they began. The wobble pushes the phase by up to 0.004 * 880 = 3.52 cycles
      // either way.
      const double phase = cycles * u + 0.004 * toneHz * std::sin(kTau * wobble * u);
      b[i] += toneGain * static_cast<float>(std::sin(kTau * phase) + 0.3 * std::sin(2 * kTau * phase));
    }
  }
  b.Normalize(0.8f);
  return b.ToClip();
}

engine::AudioClip Skid() { return NoiseLoop(1.0, 700, 4500, 880, 0.25f, 3, 11); }

engine::AudioClip Scrape() {
  SoundBuffer b(1.0, true);
  Noise n(23), grit(29);
  float g = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    // Holds one random gain for 240 samples at a time, which gives the noise a coarse grain
    // instead of an even hiss.
    if (i % 240 == 0) g = 0.4f + 0.6f * grit.Uniform();
    b[i] = g * n.Next();
  }
  b.Filter(Biquad::BandPass(1800, 0.8));
  b.Filter(Biquad::LowPass(6000));
  b.Normalize(0.75f);
  return b.ToClip();
}

engine::AudioClip Fire() {
  SoundBuffer b(2.0, true);
  Noise n(31);
  for (size_t i = 0; i < b.size(); ++i) b[i] = 0.6f * n.Next();
  b.Filter(Biquad::LowPass(350));
  // The pops go in after the 350 Hz low-pass, which would otherwise dull them, as their bands
  // start from 1500 Hz. Each takes its own seed below, so no two share the same noise, and one
  // that starts near the end wraps round.
  Noise pops(37);
  for (int k = 0; k < 46; ++k) {
    const double at = 2.0 * pops.Uniform();
    b.NoiseBurst(at, 0.03, Biquad::BandPass(1500 + 2500 * pops.Uniform(), 2), 0.6f + 0.8f * pops.Uniform(), 0.0005,
                 0.006, 41 + k);
  }
  b.Normalize(0.75f);
  return b.ToClip();
}

engine::AudioClip Landing() {
  SoundBuffer b(0.6, false);
  // Three layers start almost together: a falling sine for the weight, low-passed noise for the
  // scuff and a short, quiet 760 Hz knock.
  b.Glide(0, 0.45, 90, 38, Wave::kSine, 1.0f, 0.002, 0.12);
  b.NoiseBurst(0, 0.2, Biquad::LowPass(600), 0.9f, 0.001, 0.05, 3);
  b.Tone(0.01, 0.15, 760, Wave::kTriangle, 0.15f, 0.001, 0.03);
  b.Normalize(0.95f);
  return b.ToClip();
}

engine::AudioClip Crash() {
  SoundBuffer b(1.6, false);
  b.NoiseBurst(0, 1.2, Biquad::LowPass(2500), 1.0f, 0.002, 0.3, 5);
  b.Glide(0, 0.5, 110, 40, Wave::kSine, 0.9f, 0.002, 0.15);
  Noise at(9);
  for (int k = 0; k < 5; ++k) {
    const double t = 0.05 + 0.5 * at.Uniform();
    const double hz = 500 + 900 * at.Uniform();
    b.Tone(t, 0.5, hz, Wave::kSine, 0.35f, 0.001, 0.08);
    // A partial at 2.76 times the base is not a harmonic of it, so the pair rings like struck
    // metal rather than a musical note.
    b.Tone(t, 0.4, hz * 2.76, Wave::kSine, 0.2f, 0.001, 0.05);
    b.NoiseBurst(t, 0.15, Biquad::BandPass(3000, 1.5), 0.5f, 0.001, 0.03, 13 + k);
  }
  b.Normalize(0.95f);
  return b.ToClip();
}

engine::AudioClip Impact() {
  SoundBuffer b(0.5, false);
  b.Glide(0, 0.3, 120, 50, Wave::kSine, 1.0f, 0.001, 0.08);
  b.NoiseBurst(0, 0.35, Biquad::BandPass(1200, 0.7), 0.9f, 0.001, 0.07, 17);
  b.Tone(0.005, 0.3, 640, Wave::kSine, 0.25f, 0.001, 0.05);
  // 1766 is about 640 * 2.76, the same metallic ratio as in Crash.
  b.Tone(0.005, 0.3, 1766, Wave::kSine, 0.15f, 0.001, 0.03);
  b.Normalize(0.95f);
  return b.ToClip();
}

engine::AudioClip Explosion() {
  SoundBuffer b(2.6, false);
  Noise n(19);
  Biquad f = Biquad::LowPass(3000);
  const size_t count = b.size();
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    // The cutoff sinks from 3020 Hz towards 120 Hz, passing about 1187 Hz at 0.35 s. Retune keeps
    // the filter's history, so the steps do not click; doing it once every 64 samples saves most
    // of the trigonometry.
    if (i % 64 == 0) f.Retune(Biquad::LowPass(120 + 2900 * std::exp(-t / 0.35)));
    // The envelope is still at about 2% when the buffer ends, so the last 960 samples are faded
    // out to avoid a click.
    const float fade = static_cast<float>(std::min<size_t>(count - i, 960)) / 960.0f;
    b[i] = fade * Envelope(t, 0.004, 0.7) * f.Process(n.Next());
  }
  b.Glide(0, 1.5, 70, 28, Wave::kSine, 0.8f, 0.003, 0.5);
  b.Normalize(0.95f);
  return b.ToClip();
}

engine::AudioClip Whoosh() {
  SoundBuffer b(0.9, false);
  Noise n(43);
  Biquad f = Biquad::BandPass(400, 1.2);
  const size_t count = b.size();
  for (size_t i = 0; i < count; ++i) {
    const double u = static_cast<double>(i) / count;
    // Half a sine over the clip moves the band from 300 Hz up to 2200 Hz at the middle and back
    // down.
    if (i % 32 == 0) f.Retune(Biquad::BandPass(300 + 1900 * std::sin(kTau * 0.5 * u), 1.2));
    // The squared sine is zero at the start and nearly zero at the end, so no separate fade is
    // needed.
    b[i] = static_cast<float>(std::sin(kTau * 0.5 * u) * std::sin(kTau * 0.5 * u)) * f.Process(n.Next());
  }
  b.Normalize(0.85f);
  return b.ToClip();
}

// Twelve semitones double the pitch: 0 gives 440 Hz, 12 gives 880 Hz and -12 gives 220 Hz.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

engine::AudioClip Chime(std::initializer_list<int> notes, double step, double decay, Wave wave) {
  // Leaves room for the last note to ring for five decay times, when under 1% remains. The coin's
  // two notes need 2 * 0.08 + 5 * 0.12 = 0.76 s.
  SoundBuffer b(step * notes.size() + decay * 5, false);
  double t = 0;
  for (int n : notes) {
    b.Tone(t, decay * 5, Note(n), wave, 0.6f, 0.002, decay);
    b.Tone(t, decay * 3, Note(n) * 2, Wave::kSine, 0.15f, 0.002, decay * 0.5);
    t += step;
  }
  b.Normalize(0.8f);
  return b.ToClip();
}

// Brass-like: a saw through a low-pass that opens with the note.
void Brass(SoundBuffer& b, double start, double length, double hz, float gain) {
  // The note gets a buffer of its own because Filter works on a whole buffer; filtering in b would
  // also dull the notes already mixed there.
  SoundBuffer note(length, false);
  note.Tone(0, length, hz, Wave::kSaw, 1.0f, 0.03, length * 1.5, 5.5, 0.004);
  // The cutoff follows the pitch, so high and low notes keep about the same five harmonics. It
  // stays fixed while the note sounds.
  note.Filter(Biquad::LowPass(hz * 5));
  const long first = std::lround(start * kSoundRate);
  for (size_t i = 0; i < note.size(); ++i) b.Add(first + static_cast<long>(i), gain * note[i]);
}

engine::AudioClip Fanfare() {
  SoundBuffer b(2.6, false);
  // Semitones from A4, as Note expects, so C5 - 5 is the G below. The closing chord ends at 0.96 +
  // 1.5 = 2.46 s, inside the 2.6 s buffer.
  const int C5 = 3, E5 = 7, G5 = 10, C6 = 15;
  Brass(b, 0.00, 0.16, Note(C5 - 5), 0.7f);
  Brass(b, 0.16, 0.16, Note(C5), 0.7f);
  Brass(b, 0.32, 0.16, Note(E5), 0.7f);
  Brass(b, 0.48, 0.30, Note(G5), 0.8f);
  Brass(b, 0.80, 0.14, Note(E5), 0.7f);
  for (int n : {C5, E5, G5, C6}) Brass(b, 0.96, 1.5, Note(n), 0.45f);
  b.Tone(0.96, 1.5, Note(C5 - 24), Wave::kSine, 0.5f, 0.01, 0.8);
  b.Normalize(0.85f);
  return b.ToClip();
}

engine::AudioClip FailSting() {
  SoundBuffer b(2.0, false);
  const double step = 0.28;
  int n = -2;  // G4
  // Steps down G4, F#4, F4 and leaves n at -5, so the long note after the loop is E4.
  for (int i = 0; i < 3; ++i, --n) b.Tone(i * step, step, Note(n), Wave::kSquare, 0.35f, 0.01, 0.6);
  b.Tone(3 * step, 1.1, Note(n), Wave::kSquare, 0.35f, 0.01, 0.7, 6, 0.012);
  b.Tone(3 * step, 1.1, Note(n - 12), Wave::kTriangle, 0.35f, 0.01, 0.7);
  b.Filter(Biquad::LowPass(2200));
  b.Normalize(0.8f);
  return b.ToClip();
}

engine::AudioClip Beep(double hz, double length) {
  SoundBuffer b(length + 0.02, false);
  // A decay of 0 makes Envelope hold full level after the attack; the release in Tone then ends
  // the beep.
  b.Tone(0, length, hz, Wave::kSquare, 0.4f, 0.003, 0);
  b.Tone(0, length, hz * 2, Wave::kSine, 0.2f, 0.003, 0);
  b.Filter(Biquad::LowPass(4000));
  b.Normalize(0.7f);
  return b.ToClip();
}

engine::AudioClip Click(double hz0, double hz1, double length) {
  SoundBuffer b(length + 0.01, false);
  b.Glide(0, length, hz0, hz1, Wave::kSine, 0.8f, 0.0008, length / 3);
  b.NoiseBurst(0, 0.006, Biquad::HighPass(3000), 0.3f, 0.0002, 0.002, 53);
  b.Normalize(0.6f);
  return b.ToClip();
}

// --- music -----------------------------------------------------------------

struct MusicStyle {
  int bpm;
  int root;                              // semitones from A4 of the key's root
  std::vector<std::vector<int>> chords;  // one chord a bar, semitones from the root
  Wave lead;
  float drums;
  int arpeggioRate;  // notes a beat
  uint32_t seed;
};

// Any mode not matched here gets the menu style. Chords are offsets from the root: in "stunt" the
// root -9 is C4, so {-3, 0, 4} is A, C, E.
MusicStyle StyleOf(std::string_view mode) {
  if (mode == "stunt") return {128, -9, {{0, 4, 7}, {-3, 0, 4}, {5, 9, 12}, {7, 11, 14}}, Wave::kSquare, 1.0f, 4, 61};
  if (mode == "race") return {140, -7, {{0, 3, 7}, {-2, 2, 5}, {-4, 0, 3}, {-5, -1, 2}}, Wave::kSaw, 1.0f, 4, 67};
  if (mode == "derby") return {118, -11, {{0, 3, 7}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}}, Wave::kSaw, 1.2f, 2, 71};
  return {100, -9, {{0, 4, 7}, {-5, -1, 2}, {-3, 0, 4}, {-7, -3, 0}}, Wave::kTriangle, 0.5f, 2, 59};  // menu
}

}  // namespace

engine::AudioClip MakeMusic(std::string_view mode) {
  const MusicStyle s = StyleOf(mode);
  const int bars = 8;
  // A beat of whole samples, so every bar and the loop are too.
  const long beatSamples = std::lround(60.0 * kSoundRate / s.bpm);
  // Taken back from the rounded sample count, not from the bpm, so the notes stay on the same grid
  // as the buffer length.
  const double beat = static_cast<double>(beatSamples) / kSoundRate;
  // Eight bars of four beats play a four-chord style twice through; at 100 bpm that is 19.2 s.
  SoundBuffer b(beat * 4 * bars, true);
  Noise pick(s.seed);
  for (int bar = 0; bar < bars; ++bar) {
    const std::vector<int>& chord = s.chords[static_cast<size_t>(bar) % s.chords.size()];
    const double t0 = bar * 4 * beat;
    // Pad and bass.
    for (int n : chord) b.Tone(t0, 4 * beat, Note(s.root + n), Wave::kSaw, 0.10f, 0.25, 3.0);
    for (int k = 0; k < 4; ++k)
      b.Tone(t0 + k * beat, beat * 0.9, Note(s.root + chord[0] - 24), Wave::kTriangle, 0.45f, 0.01, beat);
    // Arpeggio over the chord, an octave up; a new turn in the second half.
    const int steps = 4 * s.arpeggioRate;
    for (int k = 0; k < steps; ++k) {
      // The second half counts down, from steps to 1, so the figure falls where it rose before.
      const size_t idx = bar >= bars / 2 ? static_cast<size_t>(steps - k) : static_cast<size_t>(k);
      // Every other pass over the chord is an octave higher: with three notes, idx 0 to 2 are
      // plain, 3 to 5 are raised and 6 to 8 are plain again.
      int n = chord[idx % chord.size()] + 12 * static_cast<int>((idx / chord.size()) % 2);
      if (pick.Uniform() < 0.12f) continue;  // a rest now and then
      const double len = beat / s.arpeggioRate;
      b.Tone(t0 + k * len, len * 0.95, Note(s.root + n + 12), s.lead, 0.16f, 0.004, len * 0.7);
    }
    // Drums: kick on the beats, snare on 2 and 4, hats on the off-beats.
    if (s.drums > 0) {
      for (int k = 0; k < 4; ++k) {
        const double t = t0 + k * beat;
        b.Glide(t, 0.25, 140, 45, Wave::kSine, 0.7f * s.drums, 0.001, 0.08);
        if (k % 2 == 1)
          b.NoiseBurst(t, 0.2, Biquad::BandPass(1800, 0.8), 0.45f * s.drums, 0.001, 0.06, 97 + bar * 4 + k);
        // Over the eight bars the snare seeds stay within 97 to 128 and the hat seeds within 191
        // to 222, so no two hits share the same noise.
        b.NoiseBurst(t + beat / 2, 0.06, Biquad::HighPass(7000), 0.25f * s.drums, 0.001, 0.015, 191 + bar * 4 + k);
      }
    }
  }
  // Brings the modes to a similar average level despite their different drums and leads, unless
  // the peak cap holds one lower.
  b.NormalizeRms(0.2f, 0.95f);
  return b.ToClip();
}

const std::vector<SoundClipInfo>& GameSoundClips() {
  // The views point at string literals, so they stay valid for the whole run. A name added here
  // also needs a branch in MakeSoundClip, or its maker returns an empty clip.
  static const std::vector<SoundClipInfo> clips = {
      {"engine_idle", true},      {"engine_low", true},     {"engine_high", true},
      {"car_engine", true},       {"skid", true},           {"landing", false},
      {"crash", false},           {"coin", false},          {"checkpoint", false},
      {"whoosh", false},          {"fanfare", false},       {"fail", false},
      {"race_light_beep", false}, {"race_light_go", false}, {"countdown_beep", false},
      {"countdown_go", false},    {"derby_impact", false},  {"scrape", true},
      {"derby_blast", false},     {"fire", true},           {"health_pickup", false},
      {"click", false},           {"back", false},          {"music_menu", true},
      {"music_stunt", true},      {"music_race", true},     {"music_derby", true},
  };
  return clips;
}

engine::AudioClip MakeSoundClip(std::string_view name) {
  // The values follow the field order of EngineVoice: firing rate, pulses, resonance, overtone,
  // decay, noise, loudness, seed.
  if (name == "engine_idle") return EngineLoop({32, 16, 190, 430, 0.012, 0.25f, 0.1f, 3});
  if (name == "engine_low") return EngineLoop({50, 25, 260, 610, 0.009, 0.2f, 0.24f, 5});
  if (name == "engine_high") return EngineLoop({80, 40, 420, 1050, 0.006, 0.15f, 0.3f, 7});
  // Four cylinders: twice the firing rate of the bike's high note, smoother and rounder.
  if (name == "car_engine") return EngineLoop({100, 50, 300, 760, 0.005, 0.1f, 0.2f, 9});
  if (name == "skid") return Skid();
  if (name == "landing") return Landing();
  if (name == "crash") return Crash();
  if (name == "coin") return Chime({14, 19}, 0.08, 0.12, Wave::kSine);  // B5, E6
  if (name == "checkpoint") return Chime({15, 19, 22, 27}, 0.07, 0.1, Wave::kTriangle);
  if (name == "whoosh") return Whoosh();
  if (name == "fanfare") return Fanfare();
  if (name == "fail") return FailSting();
  if (name == "race_light_beep" || name == "countdown_beep") return Beep(660, 0.2);
  if (name == "race_light_go" || name == "countdown_go") return Beep(1320, 0.7);
  if (name == "derby_impact") return Impact();
  if (name == "scrape") return Scrape();
  if (name == "derby_blast") return Explosion();
  if (name == "fire") return Fire();
  if (name == "health_pickup") return Chime({3, 7, 10, 15, 19}, 0.05, 0.09, Wave::kSine);
  if (name == "click") return Click(2200, 1400, 0.03);
  if (name == "back") return Click(1300, 700, 0.045);
  // Drops the six characters of "music_". An unknown mode after the prefix yields the menu music,
  // not an empty clip.
  if (name.starts_with("music_")) return MakeMusic(name.substr(6));
  return {};
}

void RegisterGameSounds(engine::ClipLibrary& library) {
  for (const SoundClipInfo& info : GameSoundClips()) {
    std::string name(info.name);
    // The maker holds its own copy of the string, since the local one is gone when the library
    // calls it later.
    library.Register(name, [name] { return MakeSoundClip(name); });
  }
}

}  // namespace airtime::art
