/*
 * Turns the bike's command and crash flag into the rider's hold and body lean, once a frame. Start
 * sets the weights straight from the flags; LateUpdate then moves them at a constant rate and
 * smooths the lean angles. A crash sends weights and lean toward zero.
 */
#include "engine/vehicles/bike_animation_rig.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time_state.h"
#include "engine/vehicles/bike_controller.h"
#include "engine/vehicles/vehicle_math.h"

namespace engine {

namespace {
float Toward(float value, float target, float maxStep) {
  return value < target ? std::min(value + maxStep, target) : std::max(value - maxStep, target);
}
}  // namespace

void BikeAnimationRig::Start() {
  if (!bike) bike = gameObject().GetComponentInParent<BikeController>();
  handsWeight_ = useHands ? 1.0f : 0.0f;
  feetWeight_ = useFoot ? 1.0f : 0.0f;
}

void BikeAnimationRig::LateUpdate() {
  const float dt = time().deltaTime;
  const BikeController* b = bike.Get();
  fallen_ = b && b->crash;
  // With blendTime 0.2 a 0.02 s frame gives a step of 0.1, so a full blend takes ten frames; zero
  // or less finishes in one.
  const float step = blendTime > 0 ? dt / blendTime : 1.0f;
  handsWeight_ = Toward(handsWeight_, useHands && !fallen_ ? 1.0f : 0.0f, step);
  feetWeight_ = Toward(feetWeight_, useFoot && !fallen_ ? 1.0f : 0.0f, step);
  float pitch = 0, roll = 0;
  if (b && !fallen_) {
    pitch = b->command().lean * maxBodyLeanDegrees;
    roll = b->grounded ? b->command().steer * maxBodyLeanDegrees * 0.5f : 0.0f;
  }
  const float k = SmoothFactor(1.0f / std::max(blendTime, 1e-3f), dt);
  bodyPitch_ += (pitch - bodyPitch_) * k;
  bodyRoll_ += (roll - bodyRoll_) * k;
}

}  // namespace engine
