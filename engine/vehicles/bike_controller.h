#pragma once
// The arcade motorbike: throttle, brake and reverse, steering, leaning in the
// air, upright on the ground without effort from the player. Game code reads
// `grounded` and `crash`, switches the controller on and off, and silences
// its engine sounds; everything else here is handling.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

class BikeController : public Component {
 public:
  // At least one wheel touches the ground (updated every fixed step).
  bool grounded = false;
  // Set from outside (the head collider). The controller decides how a crash
  // looks and when riding resumes, and clears the flag then; a respawn does not.
  bool crash = false;
  // The rider's inputs drive the bike; cleared when a race is over.
  bool activeControl = true;
  // Held by the camera rig's BikeHandBrake; stops the rear wheel.
  bool handBrake = false;

  // The three engine sounds that follow the throttle.
  Handle<AudioSource> engineIdle;
  Handle<AudioSource> engineHigh;
  Handle<AudioSource> engineLow;

  // Speed in world units per second (the rigid body's velocity length).
  float Speed() const;
};

}  // namespace engine
