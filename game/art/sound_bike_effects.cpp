/*
 * Turns the bike's motion into sound in two stages: the physics step measures air time, fall speed
 * and how hard the tyres should skid, and the frame update smooths that skid and drives its
 * looping source. A crash is caught as a change of state between frames, and zone sounds come from
 * the tag of the trigger entered. The setup function builds the sources and hands their handles
 * over; a handle that yields nothing just mutes its own sound.
 */
#include "game/art/sound_bike_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"

namespace airtime::art {

void BikeSoundEffects::Awake() { bike_ = GetComponent<engine::BikeController>(); }

void BikeSoundEffects::FixedUpdate() {
  engine::BikeController* bike = bike_.Get();
  auto* body = GetComponent<engine::RigidBody>();
  if (!bike || !body) return;
  const engine::Vec3 v = body->velocity();
  if (!bike->grounded) {
    airborne_ += time().deltaTime;
    // Keeps the fastest fall of the whole flight, as the landing step's own velocity may already
    // be slowed by the contact.
    fallSpeed_ = std::max(fallSpeed_, -v.y);
  } else if (!wasGrounded_) {
    // Small hops and soft touchdowns stay silent. With the defaults, a 4.5 m/s fall plays at 4.5 /
    // 9 = 0.5.
    if (airborne_ >= landingMinAirTime && fallSpeed_ > 1.5f)
      if (engine::AudioSource* s = landing.Get())
        s->PlayOneShot(std::clamp(fallSpeed_ / landingFullSpeed, 0.15f, 1.0f));
    airborne_ = 0;
    fallSpeed_ = 0;
  }
  wasGrounded_ = bike->grounded;

  skidTarget_ = 0;
  if (bike->grounded && !bike->crash) {
    const engine::Vec3 right = transform().rotation() * engine::Vec3::Right();
    const float slide = std::abs(engine::Dot(v, right)) / slideFullSpeed;
    const float forward = std::abs(bike->ForwardSpeed());
    const float braking = bike->command().brake > 0.5f && bike->ForwardSpeed() > brakeSkidSpeed
                              ? std::min(1.0f, 0.5f + forward / 30.0f)
                              : 0.0f;
    // The stronger cause wins; they do not add up. A 4 m/s slide gives 4 / 5 - 0.3 = 0.5, and
    // braking at 6 m/s gives 0.5 + 6 / 30 = 0.7, so 0.7 is used.
    skidTarget_ = std::clamp(std::max(slide - 0.3f, braking), 0.0f, 1.0f);
  }
}

void BikeSoundEffects::Update() {
  engine::BikeController* bike = bike_.Get();
  if (!bike) return;
  if (bike->crash && !wasCrash_)
    if (engine::AudioSource* s = crash.Get()) s->Play();
  wasCrash_ = bike->crash;

  const float dt = time().deltaTime;
  // The exponential makes the smoothing independent of frame rate: about 63% of the gap closes in
  // 1/12 s.
  skidLevel_ += (skidTarget_ - skidLevel_) * (1 - std::exp(-12.0f * dt));
  if (engine::AudioSource* s = skid.Get()) {
    s->volume = skidLevel_;
    s->pitch = 0.9f + 0.25f * skidLevel_;
    // Starting above 0.05 but stopping below 0.02 keeps a level near one threshold from toggling
    // the loop.
    if (skidLevel_ > 0.05f && !s->isPlaying()) s->Play();
    if (skidLevel_ < 0.02f && s->isPlaying()) s->Stop();
  }
}

void BikeSoundEffects::OnTriggerEnter(engine::Component& otherCollider) {
  const std::string& tag = otherCollider.gameObject().tag();
  if (tag.starts_with("flip")) {
    if (engine::AudioSource* s = whoosh.Get()) s->Play();
  } else if (tag == "finish") {
    if (engine::AudioSource* s = finish.Get()) s->Play();
  }
}

BikeSoundEffects& AddBikeSounds(engine::World& world, engine::GameObject& bike) {
  auto source = [&](const char* name, const char* clip, bool loop) {
    engine::GameObject& o = world.CreateObject(name, &bike);
    o.SetLayer(bike.layer());
    auto& s = o.AddComponent<engine::AudioSource>();
    s.clip = clip;
    s.loop = loop;
    s.spatial = true;
    return engine::Handle<engine::AudioSource>(s);
  };
  auto& fx = bike.AddComponent<BikeSoundEffects>();
  fx.skid = source("SkidSound", "skid", true);
  fx.landing = source("LandingSound", "landing", false);
  fx.crash = source("CrashSound", "crash", false);
  fx.whoosh = source("WhooshSound", "whoosh", false);
  fx.finish = source("FinishSound", "checkpoint", false);
  return fx;
}

}  // namespace airtime::art
