#pragma once
// One wheel of a car: a component on its own object, a child of the car,
// placed at the top of the wheel's suspension. The car controller casts its
// ray every fixed step; a wheel whose object is inactive (a wrecked car's)
// carries nothing.

#include "engine/core/component.h"
#include "engine/vehicles/ray_wheel.h"

namespace engine {

class CarController;

class WheelCollider : public Component {
 public:
  SuspensionSettings suspension{.travel = 0.25f,
                                .radius = 0.36f,
                                .spring = 38000.0f,
                                .bumpDamping = 3800.0f,
                                .reboundDamping = 4600.0f,
                                .bumpStopShare = 0.85f,
                                .bumpStopSpring = 300000.0f};
  bool steers = false;  // turned by the steering (front wheels)
  bool drives = false;  // pushed by the engine (rear wheels)

  bool isGrounded() const { return ray_.contact; }
  // The last fixed step's ray and load.
  const RayWheel& ray() const { return ray_; }
  // For the wheel model: spin about the axle and steering angle, degrees.
  float spinDegrees() const { return spin_; }
  float steerDegrees() const { return steer_; }
  // Where the wheel's hub is now, world space.
  Vec3 HubPosition() const;

  void OnDisable() override { ray_.Reset(); }

 private:
  friend class CarController;
  RayWheel ray_;
  float spin_ = 0;
  float steer_ = 0;
};

}  // namespace engine
