#pragma once
// What the level screens of the stunt, race and derby modes share: the
// in-play items hidden under a panel, panels, button sounds, the listener
// volume, the sound setting and the countdown text. Each mode's manager keeps
// its own operations and calls these.

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/fwd.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

namespace airtime {

// "{0:00}:{1:00}" of whole minutes and seconds: 75 -> "01:15".
std::string FormatCountdown(int minutes, int seconds);
// Puts FormatCountdown's text on the label; the clock ticks every frame but
// reads differently once a second, so an unchanged text is left alone.
void ShowCountdown(engine::Text& label, int minutes, int seconds);
// Red once fewer than 15 whole seconds are left, green while more than 15 s
// are; in between it keeps its colour.
void ColourCountdown(engine::Text& label, float timer, int minutes, int seconds);

namespace level_screen {

using Items = std::vector<engine::Handle<engine::GameObject>>;

// Every item off / on; items already gone are passed over.
void HideObjects(const Items& items);
void ShowObjects(const Items& items);
// A panel a button names; none is nothing to do.
void ActivatePanel(engine::GameObject* panel);
void DeactivatePanel(engine::GameObject* panel);
// Plays a button's sound, if the scene gave one.
void PlayButtonSound(const engine::Handle<engine::AudioSource>& sound);
// The master volume of everything the player hears (0 while paused).
void SetListenerVolume(engine::World& world, float volume);
// The stored "SoundControl": 1 plays the music at `musicVolume` and the
// effects at full volume, 0 mutes them, anything else leaves them as they are.
void CheckSound(engine::World& world, const engine::Handle<engine::AudioSource>& music, float musicVolume,
                std::initializer_list<const engine::Handle<engine::AudioSource>*> effects);

}  // namespace level_screen
}  // namespace airtime
