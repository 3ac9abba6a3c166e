#include "game/level/level_screen.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include "engine/core/world.h"
#include "game/progress/progress_keys.h"
#include "game/progress/world_services.h"

namespace airtime {

std::string FormatCountdown(int minutes, int seconds) { return fmt::format("{:02}:{:02}", minutes, seconds); }

void ShowCountdown(engine::Text& label, int minutes, int seconds) {
  // Every frame: the clock's usual "MM:SS" is written out by hand.
  if (minutes >= 0 && minutes < 100 && seconds >= 0 && seconds < 100) {
    const char text[5] = {static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10), ':',
                          static_cast<char>('0' + seconds / 10), static_cast<char>('0' + seconds % 10)};
    const std::string_view shown(text, sizeof text);
    if (label.text != shown) label.text.assign(shown);
    return;
  }
  char buffer[32];
  const auto out = fmt::format_to_n(buffer, sizeof buffer, FMT_COMPILE("{:02}:{:02}"), minutes, seconds);
  if (out.size > sizeof buffer) {
    label.text = FormatCountdown(minutes, seconds);
    return;
  }
  const std::string_view text(buffer, out.size);
  if (label.text != text) label.text.assign(text);
}

void ColourCountdown(engine::Text& label, float timer, int minutes, int seconds) {
  if (seconds <= 14 && minutes == 0) {
    if (label.color != engine::Color::Red()) label.color = engine::Color::Red();
  } else if (timer > 15 && label.color != engine::Color::Green()) {
    label.color = engine::Color::Green();
  }
}

namespace level_screen {

void HideObjects(const Items& items) {
  for (auto& item : items) engine::SetActive(item, false);
}

void ShowObjects(const Items& items) {
  for (auto& item : items) engine::SetActive(item, true);
}

void ActivatePanel(engine::GameObject* panel) {
  if (panel) panel->SetActive(true);
}

void DeactivatePanel(engine::GameObject* panel) {
  if (panel) panel->SetActive(false);
}

void PlayButtonSound(const engine::Handle<engine::AudioSource>& sound) {
  if (sound) sound->Play();
}

void SetListenerVolume(engine::World& world, float volume) {
  if (auto* listener = world.GetService<engine::AudioListenerState>()) listener->volume = volume;
}

void CheckSound(engine::World& world, const engine::Handle<engine::AudioSource>& music, float musicVolume,
                std::initializer_list<const engine::Handle<engine::AudioSource>*> effects) {
  const int sound = Store(world).GetInt(kSoundControl, 0);
  if (sound != 0 && sound != 1) return;
  if (music) music->volume = sound == 1 ? musicVolume : 0.0f;
  for (const auto* effect : effects)
    if (*effect) (*effect)->volume = sound == 1 ? 1.0f : 0.0f;
}

}  // namespace level_screen
}  // namespace airtime
