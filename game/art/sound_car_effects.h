#pragma once
// A car's sounds, read from its ride: the engine note follows the speed,
// impacts are as loud as the crash was fast, scraping while bodies slide
// against each other, and fire crackle while the car burns. Plays sounds
// only; changes nothing of the ride or the damage rules.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/vehicles/car_controller.h"

namespace airtime::art {

class CarSoundEffects : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> engine;
  engine::Handle<engine::AudioSource> impact;
  engine::Handle<engine::AudioSource> scrape;
  float impactFullSpeed = 14;  // m/s of closing speed for the loudest impact
  float scrapeFullSpeed = 8;   // m/s of sliding along another body for a full scrape

  float scrapeLevel() const { return scrapeLevel_; }

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;

 private:
  engine::Handle<engine::CarController> car_;
  float slide_ = 0;  // the largest sliding speed of this step's contacts
  float scrapeTarget_ = 0;
  float scrapeLevel_ = 0;
};

// Makes the car's sources positional, adds the scrape and (under its
// "fireSmoke" object, if any) the fire crackle, and the component that plays them.
CarSoundEffects& AddCarSounds(engine::World& world, engine::GameObject& car);

}  // namespace airtime::art
