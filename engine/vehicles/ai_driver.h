#pragma once
// The AI driver of cars and race opponents: drives the vehicle on its object
// (through DriveBrain) along a waypoint container's route, or straight at a
// chase target. Speeds are km/h, like the car controller's.
//
// Stuck recovery: while the speed is at most 5 km/h and the forward velocity
// (own frame) is below 1 m/s, stuck time counts; once it reaches 1 s (10 s
// without the derby flag) the driver reverses; at 7 s (18 s) of stuck time,
// or as soon as the speed reaches 15 km/h (25 km/h), it drives forward again
// with the count cleared.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/vehicles/drive_command.h"
#include "engine/vehicles/waypoint_container.h"

namespace engine {

// The stuck count on its own, one fixed step at a time.
struct StuckRecovery {
  static constexpr float kStuckSpeedKmh = 5;
  static constexpr float kStuckForwardSpeed = 1;  // m/s
  struct Timings {
    float reverseAfter;     // s of stuck time
    float forwardAfter;     // s of stuck time
    float recoverSpeedKmh;  // forward again (and the count cleared) from this speed
  };
  static constexpr Timings kDerby{1, 7, 15};
  static constexpr Timings kNormal{10, 18, 25};

  bool derby = false;
  float stuckTime = 0;
  bool reversing = false;

  // Counts one step; returns whether to reverse now.
  bool Update(float dt, float speedKmh, float forwardSpeed);
  const Timings& timings() const { return derby ? kDerby : kNormal; }
};

class AIDriver : public Component, public DriveBrain {
 public:
  enum class NavigationMode { FollowWaypoints, ChaseTarget };

  Handle<WaypointContainer> waypointsContainer;
  NavigationMode navigationMode = NavigationMode::FollowWaypoints;
  Handle<GameObject> targetChase;
  float maximumSpeed = 100;          // km/h
  float nextWaypointPassRadius = 5;  // m, in the horizontal plane
  // Index of the waypoint being driven to; others read it (respawns).
  int currentWaypoint = 0;
  // The derby's quicker stuck recovery.
  bool derby = false;
  // Drives only while the world's input has the autopilot on (a player's car).
  bool onlyWithAutopilotInput = false;
  // Speed kept through a turn of 90° or more, as a share of maximumSpeed.
  float cornerSpeedShare = 0.45f;
  // Bikes: above 0, the driver aims at the first waypoint at least this far
  // ahead per m/s (kept within 4 to 9 m) and steers the arc through it, and
  // leaves the bars straight in the air. 0 aims at the current waypoint (cars).
  float lookAheadPerSpeed = 0;

  bool reversing() const { return stuck_.reversing; }
  float stuckTime() const { return stuck_.stuckTime; }
  // Waypoints passed since the start.
  int waypointsPassed() const { return passed_; }
  // Where the driver is heading now.
  Vec3 goal() const { return goal_; }

  bool Decide(const VehicleView& vehicle, DriveCommand& out) override;

 private:
  bool Goal(const VehicleView& vehicle, Vec3& goal);
  // The first waypoint from the current one at least the look-ahead away.
  Vec3 PursuitAim(const VehicleView& vehicle) const;

  StuckRecovery stuck_;
  int passed_ = 0;
  Vec3 goal_;
  bool loggedNoRoute_ = false;
};

}  // namespace engine
