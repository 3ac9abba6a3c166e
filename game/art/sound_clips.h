#pragma once
// The game's sound clips by name, each made by code from its parameters the
// first time a scene asks for it. Nothing is loaded from files.

#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace airtime::art {

// Every clip the scenes name, with whether it is made to loop.
struct SoundClipInfo {
  std::string_view name;
  bool loop;
};
const std::vector<SoundClipInfo>& GameSoundClips();

// Registers every clip of GameSoundClips() in the library.
void RegisterGameSounds(engine::ClipLibrary& library);

// Makes one clip now; an empty clip for an unknown name.
engine::AudioClip MakeSoundClip(std::string_view name);

// The music of a mode ("menu", "stunt", "race", "derby"): a loop of whole bars.
engine::AudioClip MakeMusic(std::string_view mode);

}  // namespace airtime::art
