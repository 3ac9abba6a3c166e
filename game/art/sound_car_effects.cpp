#include "game/art/sound_car_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace airtime::art {

void CarSoundEffects::Awake() { car_ = GetComponent<engine::CarController>(); }

void CarSoundEffects::FixedUpdate() {
  // Contacts of the step before this one: a stay message is sent after each step.
  scrapeTarget_ = std::clamp((slide_ - 1.0f) / scrapeFullSpeed, 0.0f, 1.0f);
  slide_ = 0;
}

void CarSoundEffects::Update() {
  const float dt = time().deltaTime;
  if (engine::CarController* car = car_.Get(); car && engine.Get()) {
    const float share = std::clamp(car->Speed() / std::max(car->settings.maxSpeedKmh, 1.0f), 0.0f, 1.0f);
    engine->pitch = 0.7f + 1.2f * share;
    engine->volume = 0.55f + 0.45f * share;
  }
  scrapeLevel_ += (scrapeTarget_ - scrapeLevel_) * (1 - std::exp(-15.0f * dt));
  if (engine::AudioSource* s = scrape.Get()) {
    s->volume = scrapeLevel_;
    s->pitch = 0.85f + 0.3f * scrapeLevel_;
    if (scrapeLevel_ > 0.05f && !s->isPlaying()) s->Play();
    if (scrapeLevel_ < 0.02f && s->isPlaying()) s->Stop();
  }
}

void CarSoundEffects::OnCollisionEnter(const engine::Collision& collision) {
  // The damage rules play the impact; how loud it is comes from the closing speed.
  if (engine::AudioSource* s = impact.Get())
    s->volume = std::clamp(collision.relativeVelocity.Length() / impactFullSpeed, 0.15f, 1.0f);
}

void CarSoundEffects::OnCollisionStay(const engine::Collision& collision) {
  engine::Vec3 v = collision.relativeVelocity;
  if (!collision.contacts.empty()) {
    const engine::Vec3 n = collision.contacts.front().normal;
    v -= n * engine::Dot(v, n);  // only the sliding part
  }
  // Floors and roads are not scraped along: only other bodies with a tag (cars, walls).
  if (collision.tag.empty() || collision.tag == "Untagged") return;
  slide_ = std::max(slide_, v.Length());
}

CarSoundEffects& AddCarSounds(engine::World& world, engine::GameObject& car) {
  for (auto* s : car.GetComponentsInChildren<engine::AudioSource>(true)) s->spatial = true;
  auto& fx = car.AddComponent<CarSoundEffects>();
  if (engine::Transform* t = car.transform().Find("EngineSound"))
    fx.engine = t->gameObject().GetComponent<engine::AudioSource>();
  if (engine::Transform* t = car.transform().Find("ImpactSound"))
    fx.impact = t->gameObject().GetComponent<engine::AudioSource>();
  engine::GameObject& scrape = world.CreateObject("ScrapeSound", &car);
  auto& s = scrape.AddComponent<engine::AudioSource>();
  s.clip = "scrape";
  s.loop = true;
  s.spatial = true;
  fx.scrape = s;
  if (engine::Transform* fire = car.transform().Find("fireSmoke")) {
    auto& crackle = fire->gameObject().AddComponent<engine::AudioSource>();
    crackle.clip = "fire";
    crackle.loop = true;
    crackle.playOnAwake = true;  // while the fire shows
    crackle.spatial = true;
  }
  return fx;
}

}  // namespace airtime::art
