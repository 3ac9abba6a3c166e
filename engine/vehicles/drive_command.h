#pragma once
// What a driver asks of a vehicle for one fixed step, and the vehicle state a
// driver sees. The player's inputs, the autopilot and the AI driver all end
// up as a DriveCommand; the controllers never care which one it was.

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

struct DriveCommand {
  float steer = 0;     // -1 full left to 1 full right
  float throttle = 0;  // 0 to 1
  float brake = 0;     // 0 to 1; held at a standstill it reverses
  float lean = 0;      // -1 back to 1 forward (bikes, in the air)
  bool handBrake = false;
};

// A vehicle as a driver sees it, filled by the controller each fixed step.
struct VehicleView {
  Vec3 position;
  Vec3 forward;  // body axes in world space
  Vec3 right;
  Vec3 up;
  Vec3 velocity;
  float speedKmh = 0;      // length of the velocity, km/h
  float forwardSpeed = 0;  // velocity along `forward`, m/s (negative backing up)
  bool grounded = false;
  float maxSteerDegrees = 30;  // wheel angle at full steer, at the current speed
  float wheelbase = 2.5f;
  float dt = 1.0f / 60.0f;
};

// A component that can drive the vehicle on its object (AI driver,
// autopilot). The controller asks it every fixed step.
class DriveBrain {
 public:
  virtual ~DriveBrain() = default;
  // Fills `out` and returns true when this brain drives the vehicle now.
  virtual bool Decide(const VehicleView& vehicle, DriveCommand& out) = 0;
};

// The DriveBrains on a vehicle's object, found again only when its components change.
class BrainList {
 public:
  // Asks each active, enabled brain in component order; true once one drives.
  bool Decide(const GameObject& object, const VehicleView& vehicle, DriveCommand& out);

 private:
  std::vector<std::pair<Handle<Component>, DriveBrain*>> brains_;
  size_t seen_ = static_cast<size_t>(-1);
};

}  // namespace engine
