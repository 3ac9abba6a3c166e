#pragma once
// The bike's tyre, landing, crash and zone sounds, read from its controller
// each step: a skid on hard braking and sideways slides, a thump on landing
// scaled by the fall speed, a crash, a whoosh entering a flip zone and a
// chime at the finish. Plays sounds only; changes nothing of the ride.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/vehicles/bike_controller.h"

namespace airtime::art {

class BikeSoundEffects : public engine::Component {
 public:
  engine::Handle<engine::AudioSource> skid;
  engine::Handle<engine::AudioSource> landing;
  engine::Handle<engine::AudioSource> crash;
  engine::Handle<engine::AudioSource> whoosh;
  engine::Handle<engine::AudioSource> finish;
  float landingFullSpeed = 9;  // m/s downward at which the thump is loudest
  float landingMinAirTime = 0.25f;
  float slideFullSpeed = 5;  // m/s sideways for a full skid
  float brakeSkidSpeed = 5;  // m/s forward above which a hard brake skids

  // Skid level 0..1 now.
  float skidLevel() const { return skidLevel_; }

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnTriggerEnter(engine::Component& otherCollider) override;

 private:
  engine::Handle<engine::BikeController> bike_;
  bool wasGrounded_ = true;
  bool wasCrash_ = false;
  float airborne_ = 0;
  float fallSpeed_ = 0;
  float skidTarget_ = 0;
  float skidLevel_ = 0;
};

// Puts the effect sources on the bike as children, and the component that plays them.
BikeSoundEffects& AddBikeSounds(engine::World& world, engine::GameObject& bike);

}  // namespace airtime::art
