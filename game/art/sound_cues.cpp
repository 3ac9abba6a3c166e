/*
 * Ties sounds to game state without the game having to call them: one helper leaves playing to the
 * source itself, the other polls a callback each frame.
 */
#include "game/art/sound_cues.h"

namespace airtime::art {

engine::AudioSource& AddShowSound(engine::GameObject& panel, std::string clip) {
  auto& source = panel.AddComponent<engine::AudioSource>();
  source.clip = std::move(clip);
  source.playOnAwake = true;
  return source;
}

// Starts from the current count, so a total that already exists does not chime.
void CountChime::Start() { last_ = count ? count() : 0; }

void CountChime::Update() {
  if (!count) return;
  const int now = count();
  if (now > last_)
    if (engine::AudioSource* s = chime.Get()) s->Play();
  // Follows falls too: after a reset from 5 to 0, reaching 1 chimes again.
  last_ = now;
}

CountChime& AddCountChime(engine::World& world, engine::GameObject& owner, std::string clip,
                          std::function<int()> count) {
  engine::GameObject& o = world.CreateObject(clip + "Chime", &owner);
  auto& source = o.AddComponent<engine::AudioSource>();
  source.clip = std::move(clip);
  auto& chime = o.AddComponent<CountChime>();
  chime.count = std::move(count);
  chime.chime = source;
  return chime;
}

}  // namespace airtime::art
