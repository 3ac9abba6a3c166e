#pragma once
// The autopilot as the stunt scenes ride it: the course's speeds per path
// point and its take-offs, and the brain that rides them.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/vehicles/bike_controller.h"
#include "engine/vehicles/drive_command.h"

namespace engine {
class BikeAutopilot;
}

namespace airtime {

// A jump's take-off as the autopilot rides it: the kicker from where it
// leaves the run-up to its lip, and the speed the landing is built for.
struct TakeOff {
  engine::Vec3 kickerStart;  // on the road surface, where the kicker begins
  engine::Vec3 lip;          // on the road surface, where the wheels leave it
  float kink = 0;            // degrees the road turns up at kickerStart
  float speed = 0;
  int pointAfter = 0;  // the path point that ends the jump's stretch
};

// Beside the level record: per path point, in path order, the speed the
// course is built for on the way to that point (the take-off speed of the
// jump before it), 0 where any speed will do; and the jumps' take-offs.
class LevelPathSpeeds : public engine::Component {
 public:
  std::vector<float> speeds;
  std::vector<TakeOff> takeOffs;
};

// Drives the player's bike while the autopilot is on. The autopilot steers
// and holds the speed of the path point it heads for, or where that point
// asks for none, of the next one that does (else `freeSpeed`). Up to a
// kicker the bike comes at the speed from which it leaves the lip at the
// jump's speed; on the kicker, throttle and brake are set for that speed at
// the lip. Sits before the BikeAutopilot, so the controller asks it first.
class AutopilotPace : public engine::Component, public engine::DriveBrain {
 public:
  float freeSpeed = 16;
  // Throttle the run-up speed is worked out for, leaving room either way on the kicker.
  float kickerThrottle = 0.5f;
  // Metres onto the kicker before its lip speed is steered: the suspension takes the kink first.
  float kinkSettle = 1.5f;

  // The speed for the stretch that ends at path point `next`.
  static float SpeedToward(const std::vector<float>& speeds, int next, bool loop, float freeSpeed);
  // The speed to meet the kicker with to leave it at its speed with `throttle` held.
  static float RunUpSpeed(const TakeOff& takeOff, const engine::BikeSettings& bike, float gravity, float throttle);

  void Start() override;
  bool Decide(const engine::VehicleView& vehicle, engine::DriveCommand& out) override;

 private:
  const TakeOff* TakeOffToward(int next) const;

  engine::Handle<LevelPathSpeeds> speeds_;
  engine::Handle<engine::BikeAutopilot> pilot_;
  engine::Handle<engine::BikeController> bike_;
};

}  // namespace airtime
