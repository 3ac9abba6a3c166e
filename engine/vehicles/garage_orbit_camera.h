#pragma once
// The garage camera that orbits the vehicle on show. Drags turn it, but only
// while `EnableTouch` is set (the garage switches it off behind its panels);
// between drags it keeps slowly turning by itself when `autoRotate` is on.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace engine {

class GarageOrbitCamera : public Component {
 public:
  Handle<GameObject> target;  // what it orbits; the world origin when empty
  bool EnableTouch = true;
  float distance = 6;
  float targetHeight = 0.8f;      // looks at this height above the target
  float degreesPerPixel = 0.25f;  // drag sensitivity
  float minPitch = 5, maxPitch = 60;
  float smoothing = 8;        // 1/s: how fast the view follows a drag
  float autoRotateSpeed = 0;  // degrees per second while nobody drags (0: still)

  // A drag by (dx, dy) screen pixels: orbits only while EnableTouch.
  void OnDrag(float dx, float dy);
  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  // Sets the wanted angles (degrees) and puts the camera there at once.
  void SetAngles(float yawDegrees, float pitchDegrees);

  void Start() override;
  void LateUpdate() override;

 private:
  void Place(float k);

  float wantYaw_ = 0, wantPitch_ = 20;
  float yaw_ = 0, pitch_ = 20;
  bool dragged_ = false;
};

}  // namespace engine
