#pragma once
// How an opponent rides its route: the AI driver steers for the next
// waypoint, and this sets its top speed each step from the bends ahead, so
// the bike brakes before a turn instead of running wide off the road; at the
// end of its route (past the finish) it brakes to a stop.

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/drive_command.h"

namespace airtime {

class OpponentPace : public engine::Component, public engine::DriveBrain {
 public:
  float topSpeed = 16;         // m/s on straights
  float turnAcceleration = 5;  // m/s² of sideways acceleration it dares in a turn
  float planDeceleration = 4;  // m/s² it brakes with ahead of a turn
  float lookAhead = 80;        // m of route looked at
  // It stops once this few waypoints of its route are left (the run-out past the finish).
  int stopWaypointsFromEnd = 30;

  // The speed it holds at waypoint `index` of a route of these points (m/s).
  static float SpeedAt(const std::vector<engine::Vec3>& points, int index, float topSpeed, float turnAcceleration,
                       float planDeceleration, float lookAhead);
  bool stopped() const { return stopped_; }

  // Drives only at the end of the route (braking); else sets the AI driver's speed and lets it drive.
  bool Decide(const engine::VehicleView& vehicle, engine::DriveCommand& out) override;

 private:
  void CachePoints(const engine::WaypointContainer& route);

  std::vector<engine::Vec3> points_;
  std::vector<float> speeds_;
  std::array<float, 4> cachedSkill_{};
  const engine::WaypointContainer* cachedFor_ = nullptr;
  bool stopped_ = false;
};

}  // namespace airtime
