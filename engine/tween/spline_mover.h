#pragma once
// Carries its object along a spline at a speed in world units per second of
// scaled time, each frame while active and enabled.

#include <functional>

#include "engine/core/component.h"
#include "engine/tween/spline.h"

namespace engine {

class SplineMover : public Component {
 public:
  float speed = 20;          // world units per second; negative rides back toward the start
  bool loop = false;         // at the end, carry on from the other end instead of stopping
  bool orientToPath = true;  // face the direction of travel, up as near world up as it gets
  // Runs when the ride reaches its end: once per arrival (once per lap when looping).
  std::function<void()> onEndReached;

  // Rides `spline` from its start (distance 0); an invalid spline is logged and rides nothing.
  void SetSpline(Spline spline);
  const Spline& spline() const { return spline_; }
  // Moves to a share 0..1 of the length and places the object there at once.
  void SetPosition(float normalised);
  float position() const { return spline_.length() > 0 ? distance_ / spline_.length() : 0; }
  // Moves to `distance` units along the spline and places the object there at once.
  void SetDistance(float distance);
  float distance() const { return distance_; }
  // True once the ride has arrived at its end, until it is moved elsewhere.
  bool reachedEnd() const { return reachedEnd_; }

  void Update() override;

 private:
  void Place();

  Spline spline_;
  float distance_ = 0;
  bool reachedEnd_ = false;
};

}  // namespace engine
