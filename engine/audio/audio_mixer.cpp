#include "engine/audio/audio_mixer.h"

#include <AL/alext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/openal_library.h"
#include "engine/core/log.h"
#include "engine/ui/renderer.h"

namespace engine {

namespace {

constexpr float kMaxDopplerSpeed = 120;  // m/s; a teleport is not a passing vehicle
constexpr int kMaxVoices = 200;          // OpenAL Soft mixes 256 mono sources by default

// C linkage, because the ALSA library calls it through a C function pointer.
extern "C" void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA prints a page of errors to stderr; we log one line instead.
void QuietLibraryLogs() {
  // The settings below hold for the whole process, so a second mixer does not repeat them.
  static bool done = false;
  if (done) return;
  done = true;
  // The final 0 keeps a level already set in the environment.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  // The library handle is deliberately left open, since the handler is registered inside that
  // library. If the library or the symbol is absent, nothing is changed.
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW)) {
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsaError);
  }
}

// Our world is left-handed (z forward); OpenAL's is right-handed.
void ToAl(Vec3 v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  // Flipping one axis changes the handedness: our forward (0, 0, 1) becomes (0, 0, -1), which is
  // OpenAL's default forward.
  out[2] = -v.z;
}

Vec3 Velocity(Vec3 now, Vec3 before, float dt) {
  // Written as a negation so that a NaN is turned away along with zero and negative times, before
  // the division.
  if (!(dt > 0)) return {};
  Vec3 v = (now - before) / dt;
  const float speed = v.Length();
  // Over a step of 0.02 s a move of 2 m is 100 m/s and is kept, while one of 3 m is 150 m/s and
  // counts as no movement at all, rather than being capped at the limit.
  return speed > kMaxDopplerSpeed ? Vec3{} : v;
}

// An active camera tagged MainCamera wins at once; failing that, the first active camera found is
// used, and null means there is none.
const Camera* ListeningCamera(const World& world) {
  const Camera* chosen = nullptr;
  for (const Camera* c : world.FindObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!chosen) chosen = c;
  }
  return chosen;
}

}  // namespace

struct AudioMixer::Impl {
  // The OpenAL source that one AudioSource keeps from frame to frame, with what was last handed
  // over. SyncVoice compares clip and serial with the source to notice a change of clip or a new
  // play, and uses last to work out the velocity.
  struct Voice {
    Handle<AudioSource> source;
    ALuint al = 0;
    std::string clip;
    unsigned serial = 0;
    bool playing = false;
    bool hasLast = false;
    Vec3 last;
  };
  // One-shots have OpenAL sources of their own, so they can overlap each other and the owner's
  // voice. The owner may be gone before the sound ends, hence the handle.
  struct Shot {
    Handle<AudioSource> owner;
    ALuint al = 0;
    float scale = 1;
  };

  World& world;
  AudioMixerOptions options;
  const OpenAlLibrary* lib = nullptr;  // loaded by Open
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Filled in only for the loopback output; together with a context it tells whether samples can
  // be mixed on demand.
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  int rate = 0;
  // A name keeps its first upload until Close, even if the library is later given another clip of
  // that name.
  std::map<std::string, ALuint, std::less<>> buffers;
  std::set<std::string, std::less<>> reported;
  // Slots can be reused, so Sync also compares the full handle before it trusts an entry.
  std::map<uint32_t, Voice> voices;  // by the source's handle slot
  std::vector<Shot> shots;
  bool warnedVoices = false;
  bool hasListenerLast = false;
  Vec3 listenerLast;
  std::vector<int16_t> record;
  double recordDebt = 0;  // frames of real time not mixed yet

  Impl(World& w, AudioMixerOptions o) : world(w), options(std::move(o)) {}

  bool Open() {
    if (options.output == AudioOutput::kNone) {
      if (!options.silentReason.empty()) LogInfo("Audio: {}; the game runs silent", options.silentReason);
      return false;
    }
    // A loopback mix plays nowhere: with only the null backend OpenAL Soft starts no sound server
    // client (PulseAudio's threads, sockets and folders) when it initialises, at its first device.
    if (options.output == AudioOutput::kLoopback) setenv("ALSOFT_DRIVERS", "null", 1);
    std::string why;
    lib = LoadOpenAl(&why);
    if (!lib) {
      LogError("Audio: {}; the game runs silent", why);
      return false;
    }
    QuietLibraryLogs();
    if (options.output == AudioOutput::kLoopback) {
      auto openLoopback =
          reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(lib->alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(lib->alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
      if (!openLoopback || !renderSamples) {
        LogError("Audio: this OpenAL has no loopback device; the game runs silent");
        return false;
      }
      device = openLoopback(nullptr);
      if (!device) {
        LogError("Audio: the loopback device did not open; the game runs silent");
        return false;
      }
      const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                              ALC_STEREO_SOFT,
                              ALC_FORMAT_TYPE_SOFT,
                              ALC_FLOAT_SOFT,
                              ALC_FREQUENCY,
                              options.sampleRate,
                              ALC_HRTF_SOFT,
                              ALC_FALSE,
                              0};
      context = lib->alcCreateContext(device, attrs);
      rate = options.sampleRate;
    } else {
      device = lib->alcOpenDevice(nullptr);
      if (!device) {
        LogInfo("Audio: no sound device found; the game runs silent");
        return false;
      }
      const ALCint attrs[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
      context = lib->alcCreateContext(device, attrs);
      ALCint frequency = 0;
      lib->alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
      rate = frequency;
    }
    if (!context || !lib->alcMakeContextCurrent(context)) {
      LogError("Audio: OpenAL would not make a context; the game runs silent");
      Close();
      return false;
    }
    lib->alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    lib->alSpeedOfSound(343.3f);
    lib->alDopplerFactor(1.0f);
    if (options.output == AudioOutput::kDevice) {
      const ALCchar* name = lib->alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
      if (!name) name = lib->alcGetString(device, ALC_DEVICE_SPECIFIER);
      LogInfo("Audio: playing on \"{}\" at {} Hz", name ? name : "?", rate);
    } else if (!options.recordFile.empty()) {
      LogInfo("Audio: mixing offline at {} Hz into {}", rate, options.recordFile.string());
    }
    return true;
  }

  // The order matters: sources go before buffers, since OpenAL refuses to delete a buffer still
  // attached to a source; the context is released before it is destroyed, and the device closes
  // last.
  void Close() {
    if (!lib) return;
    for (auto& [slot, v] : voices) lib->alDeleteSources(1, &v.al);
    voices.clear();
    for (auto& s : shots) lib->alDeleteSources(1, &s.al);
    shots.clear();
    for (auto& [name, b] : buffers) lib->alDeleteBuffers(1, &b);
    buffers.clear();
    if (context) {
      if (lib->alcGetCurrentContext() == context) lib->alcMakeContextCurrent(nullptr);
      lib->alcDestroyContext(context);
    }
    if (device) lib->alcCloseDevice(device);
    context = nullptr;
    device = nullptr;
  }

  // 0 when the clip is unknown or empty (reported once per name).
  ALuint Buffer(const std::string& name, const std::string& owner) {
    if (auto it = buffers.find(name); it != buffers.end()) return it->second;
    ClipLibrary* library = world.GetService<ClipLibrary>();
    const AudioClip* clip = library ? library->Find(name) : nullptr;
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0) {
      // A failure is remembered only for the log, not in buffers, so a clip registered later under
      // this name is found the next time it is asked for.
      if (reported.insert(name).second)
        LogError("Audio: no sound clip named \"{}\" (asked for by '{}'); that source stays silent", name, owner);
      return 0;
    }
    // Clamping comes first so that an overdriven sample cannot overflow 16 bits: 0.5 becomes
    // 16384, and 1.7 becomes 32767. OpenAL copies the data, so pcm may go out of scope afterwards.
    std::vector<int16_t> pcm(clip->samples.size());
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<int16_t>(std::lround(std::clamp(clip->samples[i], -1.0f, 1.0f) * 32767.0f));
    ALuint b = 0;
    lib->alGenBuffers(1, &b);
    lib->alBufferData(b, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                      clip->sampleRate);
    buffers.emplace(name, b);
    return b;
  }

  // Returns 0 when there is no source to be had. Lasting voices and one-shots share the same
  // limit, and the message about it is logged once.
  ALuint NewSource() {
    if (static_cast<int>(voices.size() + shots.size()) >= kMaxVoices) {
      if (!warnedVoices) LogError("Audio: more than {} sources at once; the newest stay silent", kMaxVoices);
      warnedVoices = true;
      return 0;
    }
    // OpenAL holds an error until it is read, so an old one is cleared here; otherwise it would be
    // blamed on alGenSources and a good source would be lost.
    lib->alGetError();
    ALuint s = 0;
    lib->alGenSources(1, &s);
    return lib->alGetError() == AL_NO_ERROR ? s : 0;
  }

  void Place(ALuint al, const AudioSource& s, Vec3 position, Vec3 velocity, float gain) {
    lib->alSourcef(al, AL_GAIN, gain);
    // OpenAL accepts only a positive pitch, so zero and negative values become 0.01.
    lib->alSourcef(al, AL_PITCH, std::clamp(s.pitch, 0.01f, 8.0f));
    if (s.spatial) {
      ALfloat p[3], v[3];
      ToAl(position, p);
      ToAl(velocity, v);
      lib->alSourcei(al, AL_SOURCE_RELATIVE, AL_FALSE);
      lib->alSourcefv(al, AL_POSITION, p);
      lib->alSourcefv(al, AL_VELOCITY, v);
      // With the clamped inverse model and a rolloff of 1, the gain is minDistance / distance
      // beyond minDistance: a minimum of 2 heard from 10 away gives 0.2. Nearer than the minimum
      // it stays at 1, and past the maximum it falls no further.
      lib->alSourcef(al, AL_REFERENCE_DISTANCE, std::max(s.minDistance, 0.01f));
      lib->alSourcef(al, AL_MAX_DISTANCE, std::max(s.maxDistance, s.minDistance));
      lib->alSourcef(al, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
      const ALfloat zero[3] = {0, 0, 0};
      // A flat sound sits on the listener, with no velocity and no rolloff, so neither distance
      // nor doppler alters it. Both branches set these values because a source's spatial flag can
      // change between frames.
      lib->alSourcei(al, AL_SOURCE_RELATIVE, AL_TRUE);
      lib->alSourcefv(al, AL_POSITION, zero);
      lib->alSourcefv(al, AL_VELOCITY, zero);
      lib->alSourcef(al, AL_ROLLOFF_FACTOR, 0.0f);
    }
  }

  static float Gain(const AudioSource& s) { return s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f); }

  void SyncListener(float dt) {
    const auto* state = world.GetService<AudioListenerState>();
    lib->alListenerf(AL_GAIN, state ? std::clamp(state->volume, 0.0f, 1.0f) : 1.0f);
    Vec3 position;
    Vec3 forward = Vec3::Forward();
    Vec3 up = Vec3::Up();
    if (const Camera* camera = ListeningCamera(world)) {
      const Transform& t = camera->transform();
      position = t.position();
      forward = t.rotation() * Vec3::Forward();
      up = t.rotation() * Vec3::Up();
    }
    // The first frame has no earlier position to compare with, so it counts as standing still.
    const Vec3 velocity = hasListenerLast ? Velocity(position, listenerLast, dt) : Vec3{};
    listenerLast = position;
    hasListenerLast = true;
    ALfloat p[3], v[3], f[3], u[3];
    ToAl(position, p);
    ToAl(velocity, v);
    ToAl(forward, f);
    ToAl(up, u);
    const ALfloat orientation[6] = {f[0], f[1], f[2], u[0], u[1], u[2]};
    lib->alListenerfv(AL_POSITION, p);
    lib->alListenerfv(AL_VELOCITY, v);
    lib->alListenerfv(AL_ORIENTATION, orientation);
  }

  void SyncVoice(AudioSource& s, Voice& v, float dt) {
    const Vec3 position = s.transform().position();
    const Vec3 velocity = v.hasLast ? Velocity(position, v.last, dt) : Vec3{};
    v.last = position;
    v.hasLast = true;
    // A changed clip stops the old sound and clears playing, so that a source which still wants to
    // play starts the new clip further down.
    if (s.clip != v.clip) {
      lib->alSourceStop(v.al);
      lib->alSourcei(v.al, AL_BUFFER, 0);
      v.clip = s.clip;
      v.playing = false;
    }
    lib->alSourcei(v.al, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    Place(v.al, s, position, velocity, Gain(s));
    const bool wanted = s.isPlaying();
    // A serial that differs means a new play was asked for while the voice was sounding, so the
    // clip restarts from its beginning.
    if (wanted && (!v.playing || v.serial != s.playSerial())) {
      v.serial = s.playSerial();
      if (ALuint b = Buffer(s.clip, s.gameObject().name())) {
        lib->alSourceStop(v.al);
        lib->alSourcei(v.al, AL_BUFFER, static_cast<ALint>(b));
        lib->alSourcePlay(v.al);
        v.playing = true;
      } else {
        // A clip that cannot sound is reported as finished, just like one that has run out.
        s.Finished();
      }
    } else if (!wanted && v.playing) {
      lib->alSourceStop(v.al);
      v.playing = false;
    } else if (v.playing && !s.loop) {
      // Only a clip that does not loop stops by itself, so only then is OpenAL asked whether it
      // has ended.
      ALint state = 0;
      lib->alGetSourcei(v.al, AL_SOURCE_STATE, &state);
      if (state == AL_STOPPED) {
        v.playing = false;
        s.Finished();
      }
    }
    // Shots taken here are dropped if the clip or a free source is missing. The gain is fixed at
    // the start, a volume of 0.5 and a scale of 0.5 giving 0.25; later on only the position is
    // updated, by Sync.
    for (float scale : s.TakeOneShots()) {
      ALuint b = Buffer(s.clip, s.gameObject().name());
      if (!b) continue;
      ALuint al = NewSource();
      if (!al) continue;
      lib->alSourcei(al, AL_BUFFER, static_cast<ALint>(b));
      lib->alSourcei(al, AL_LOOPING, AL_FALSE);
      Place(al, s, position, velocity, Gain(s) * std::clamp(scale, 0.0f, 1.0f));
      lib->alSourcePlay(al);
      shots.push_back({&s, al, scale});
    }
  }

  void Sync(float dt) {
    if (!context) return;
    // The al calls act on whichever context is current, so ours is selected before anything else.
    lib->alcMakeContextCurrent(context);
    SyncListener(dt);
    std::set<uint32_t> seen;
    if (auto* list = world.GetService<AudioSourceList>()) {
      auto& sources = list->sources();
      // Dead handles must go first, because the loop below uses each source without a null check.
      std::erase_if(sources, [](const Handle<AudioSource>& h) { return !h; });
      for (const Handle<AudioSource>& h : sources) {
        AudioSource* s = h.Get();
        const uint32_t slot = s->SlotIndex();
        auto it = voices.find(slot);
        // The slot now belongs to another source. Its old voice is deleted so that the newcomer
        // does not inherit the clip, serial or last position.
        if (it != voices.end() && !(it->second.source == h)) {
          lib->alDeleteSources(1, &it->second.al);
          voices.erase(it);
          it = voices.end();
        }
        if (it == voices.end()) {
          if (!s->isPlaying() && !s->hasOneShots()) continue;  // no voice until it first sounds
          ALuint al = NewSource();
          // Without a free source this one is passed over for the frame and tried again in the
          // next.
          if (!al) continue;
          Voice fresh;
          fresh.source = h;
          fresh.al = al;
          it = voices.emplace(slot, std::move(fresh)).first;
        }
        seen.insert(slot);
        SyncVoice(*s, it->second, dt);
      }
    }
    // Voices not seen in this pass have no live source left in the list, so their OpenAL sources
    // are released, which also cuts off the sound.
    for (auto it = voices.begin(); it != voices.end();) {
      if (seen.count(it->first)) {
        ++it;
        continue;
      }
      lib->alDeleteSources(1, &it->second.al);
      it = voices.erase(it);
    }
    // A one-shot plays to its end even when its owner is gone, staying where it last was; while a
    // spatial owner lives, the sound follows it.
    std::erase_if(shots, [&](Shot& shot) {
      ALint state = 0;
      lib->alGetSourcei(shot.al, AL_SOURCE_STATE, &state);
      if (state == AL_STOPPED) {
        lib->alDeleteSources(1, &shot.al);
        return true;
      }
      if (AudioSource* s = shot.owner.Get(); s && s->spatial) {
        ALfloat p[3];
        ToAl(s->transform().position(), p);
        lib->alSourcefv(shot.al, AL_POSITION, p);
      }
      return false;
    });
  }

  void Mix(float* out, int frames) {
    lib->alcMakeContextCurrent(context);
    renderSamples(device, out, frames);
  }
};

AudioMixer::AudioMixer(World& world, AudioMixerOptions options)
    : impl_(std::make_unique<Impl>(world, std::move(options))) {
  if (!impl_->Open()) impl_->Close();
}

AudioMixer::~AudioMixer() {
  // Has to come before Close, which clears the context tested here. The record holds two values
  // per frame, so 96000 values at 48000 Hz are 1.0 s.
  if (!impl_->options.recordFile.empty() && impl_->context && impl_->renderSamples) {
    if (WriteWav(impl_->options.recordFile, impl_->record, 2, impl_->rate))
      LogInfo("Audio: recorded {:.1f} s into {}", static_cast<double>(impl_->record.size()) / 2 / impl_->rate,
              impl_->options.recordFile.string());
  }
  impl_->Close();
}

AudioMixer& AudioMixer::Install(World& world, AudioMixerOptions options) {
  // Services already in the world are kept, along with the clips and sources they hold.
  if (!world.GetService<AudioSourceList>()) world.AddService(std::make_unique<AudioSourceList>());
  if (!world.GetService<ClipLibrary>()) world.AddService(std::make_unique<ClipLibrary>());
  if (!world.GetService<AudioListenerState>()) world.AddService(std::make_unique<AudioListenerState>());
  auto& list = *world.GetService<AudioSourceList>();
  // Sources that woke before the mixer came.
  for (AudioSource* s : world.FindObjectsOfType<AudioSource>(true)) list.Add(*s);
  return world.AddService(std::make_unique<AudioMixer>(world, std::move(options)));
}

AudioMixer* AudioMixer::Of(const World& world) { return world.GetService<AudioMixer>(); }

bool AudioMixer::audible() const { return impl_->context != nullptr; }

AudioOutput AudioMixer::output() const { return audible() ? impl_->options.output : AudioOutput::kNone; }

int AudioMixer::sampleRate() const { return impl_->rate; }

int AudioMixer::PlayingCount() const {
  if (!impl_->context) return 0;
  impl_->lib->alcMakeContextCurrent(impl_->context);
  int n = 0;
  auto count = [&](ALuint al) {
    ALint state = 0;
    impl_->lib->alGetSourcei(al, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) ++n;
  };
  for (const auto& [slot, v] : impl_->voices) count(v.al);
  for (const auto& s : impl_->shots) count(s.al);
  return n;
}

Vec3 AudioMixer::listenerPosition() const {
  if (!impl_->context) return {};
  impl_->lib->alcMakeContextCurrent(impl_->context);
  ALfloat p[3] = {0, 0, 0};
  impl_->lib->alGetListenerfv(AL_POSITION, p);
  return {p[0], p[1], -p[2]};
}

void AudioMixer::Sync() { impl_->Sync(impl_->world.time().unscaledDeltaTime); }

std::vector<float> AudioMixer::Render(int frames) {
  // The result has the requested length in every case: without an open loopback it is silence, and
  // a negative count gives an empty vector.
  std::vector<float> out(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
  if (impl_->context && impl_->renderSamples && frames > 0) impl_->Mix(out.data(), frames);
  return out;
}

const std::vector<int16_t>& AudioMixer::recorded() const { return impl_->record; }

void AudioMixer::LateUpdate(float /*dt*/) {
  Sync();
  if (impl_->options.recordFile.empty() || !impl_->renderSamples || !impl_->context) return;
  impl_->recordDebt += impl_->world.time().unscaledDeltaTime * impl_->rate;
  const int frames = static_cast<int>(impl_->recordDebt);
  impl_->recordDebt -= frames;
  for (float x : Render(frames))
    impl_->record.push_back(static_cast<int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)));
}

bool WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& interleaved, int channels,
              int sampleRate) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // WAV numbers are little-endian; writing them byte by byte gives the same file whatever the
  // machine's byte order.
  auto u32 = [&](uint32_t v) {
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.write(b, 4);
  };
  auto u16 = [&](uint16_t v) {
    const char b[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    out.write(b, 2);
  };
  const uint32_t bytes = static_cast<uint32_t>(interleaved.size() * sizeof(int16_t));
  out.write("RIFF", 4);
  // This size leaves out the first 8 bytes of the 44-byte header, hence 36 plus the data. One
  // second of stereo at 48000 Hz is 192000 bytes of data, so 192036 is written.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(sampleRate));
  // Bytes per second, then bytes per frame: 48000 Hz in stereo gives 192000 and 4.
  u32(static_cast<uint32_t>(sampleRate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (int16_t s : interleaved) u16(static_cast<uint16_t>(s));
  // Flushing before the test brings out errors from data still in the buffer. A file that never
  // opened is caught here too, as the stream stays in a failed state.
  out.flush();
  if (!out) {
    LogError("Audio: could not write the recording {}", file.string());
    return false;
  }
  return true;
}

}  // namespace engine
