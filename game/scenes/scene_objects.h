#pragma once
// The small builders every level scene makes its objects with.

#include <initializer_list>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"

namespace airtime::scene_objects {

// An object under `parent`, switched off at once when `active` is false.
engine::GameObject& Obj(engine::World& world, std::string name, engine::GameObject* parent, bool active = true);

// A label object with its text.
engine::Text& Label(engine::World& world, std::string name, std::string text, engine::GameObject* parent);

// A sound source for `clip`; a looping one (music) starts when it wakes.
engine::Handle<engine::AudioSource> Sound(engine::World& world, std::string name, engine::GameObject* parent,
                                          std::string clip, bool loop = false);

// How Escape and the arrows treat each named page while it is the topmost open one: the button Escape presses
// there (empty: nothing, as on a result panel), and whether the arrows walk its buttons (not on a riding screen).
// Pages are looked for under `root` (other roots may hold objects of the same name); a page or button
// missing there is logged and passed over.
struct PageKeysSpec {
  const char* page;
  const char* escape;
  bool navigable = true;
  const char* enter = nullptr;  // on a page not walked: what Enter presses
};
void AddPageKeys(engine::GameObject& root, std::initializer_list<PageKeysSpec> pages);

// Puts `object` and everything below it on `layer`.
void SetLayerInChildren(engine::GameObject& object, int layer);

}  // namespace airtime::scene_objects
