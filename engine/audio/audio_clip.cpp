/*
 * Keeps sound clips by name and puts off the work of generating one until Find first asks for it,
 * after which the finished clip is kept and handed out again.
 */
#include "engine/audio/audio_clip.h"

namespace engine {

void ClipLibrary::Register(std::string name, Generator generator) {
  // The whole entry is replaced, which destroys a clip already made under this name and ends the
  // life of pointers Find returned for it.
  entries_[std::move(name)] = Entry{std::move(generator), nullptr};
}

void ClipLibrary::Add(std::string name, AudioClip clip) {
  entries_[std::move(name)] = Entry{nullptr, std::make_unique<AudioClip>(std::move(clip))};
}

bool ClipLibrary::Has(std::string_view name) const { return entries_.find(name) != entries_.end(); }

const AudioClip* ClipLibrary::Find(std::string_view name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return nullptr;
  Entry& e = it->second;
  // An entry with no generator gets an empty clip, so a known name does not yield null.
  if (!e.clip) e.clip = std::make_unique<AudioClip>(e.generator ? e.generator() : AudioClip{});
  return e.clip.get();
}

std::vector<std::string> ClipLibrary::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

}  // namespace engine
