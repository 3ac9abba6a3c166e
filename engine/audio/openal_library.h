// OpenAL Soft, opened with dlopen when a run first wants sound: a headless or
// muted run never maps it, nor ALSA and the other backends it pulls in, and
// never runs their start-up (config files, device probes).
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <optional>
#include <string>

namespace engine {

#define AIRTIME_OPENAL_FUNCTIONS(X)                 \
  X(alBufferData, LPALBUFFERDATA)                   \
  X(alDeleteBuffers, LPALDELETEBUFFERS)             \
  X(alDeleteSources, LPALDELETESOURCES)             \
  X(alDistanceModel, LPALDISTANCEMODEL)             \
  X(alDopplerFactor, LPALDOPPLERFACTOR)             \
  X(alGenBuffers, LPALGENBUFFERS)                   \
  X(alGenSources, LPALGENSOURCES)                   \
  X(alGetError, LPALGETERROR)                       \
  X(alGetListenerfv, LPALGETLISTENERFV)             \
  X(alGetSourcei, LPALGETSOURCEI)                   \
  X(alListenerf, LPALLISTENERF)                     \
  X(alListenerfv, LPALLISTENERFV)                   \
  X(alSourcePlay, LPALSOURCEPLAY)                   \
  X(alSourceStop, LPALSOURCESTOP)                   \
  X(alSourcef, LPALSOURCEF)                         \
  X(alSourcefv, LPALSOURCEFV)                       \
  X(alSourcei, LPALSOURCEI)                         \
  X(alSpeedOfSound, LPALSPEEDOFSOUND)               \
  X(alcCloseDevice, LPALCCLOSEDEVICE)               \
  X(alcCreateContext, LPALCCREATECONTEXT)           \
  X(alcDestroyContext, LPALCDESTROYCONTEXT)         \
  X(alcGetCurrentContext, LPALCGETCURRENTCONTEXT)   \
  X(alcGetIntegerv, LPALCGETINTEGERV)               \
  X(alcGetProcAddress, LPALCGETPROCADDRESS)         \
  X(alcGetString, LPALCGETSTRING)                   \
  X(alcMakeContextCurrent, LPALCMAKECONTEXTCURRENT) \
  X(alcOpenDevice, LPALCOPENDEVICE)

struct OpenAlLibrary {
#define AIRTIME_OPENAL_FIELD(name, type) type name = nullptr;
  AIRTIME_OPENAL_FUNCTIONS(AIRTIME_OPENAL_FIELD)
#undef AIRTIME_OPENAL_FIELD
};

// The library, loaded once per process; null with *error saying why when the
// file or one of its functions is missing (the caller runs silent).
const OpenAlLibrary* LoadOpenAl(std::string* error);

// The same from a given file, not kept (tests).
std::optional<OpenAlLibrary> LoadOpenAlFrom(const char* file, std::string* error);

}  // namespace engine
