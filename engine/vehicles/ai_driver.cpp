/*
 * Turns a vehicle's current view into one drive command per call. Decide first settles a goal, a
 * chased object or the current waypoint, then picks an aim point, derives steering and an allowed
 * speed, and lets stuck recovery override both. The waypoint index, the goal and the stuck timer
 * carry over between calls.
 */
#include "engine/vehicles/ai_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/vehicles/vehicle_math.h"

namespace engine {

namespace {
// Float sums of fixed steps land a hair short of whole seconds.
constexpr float kTimeSlack = 1e-4f;

// Ignores height, so a waypoint above or below the road still counts as reached.
float FlatDistance(Vec3 a, Vec3 b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}
}  // namespace

bool StuckRecovery::Update(float dt, float speedKmh, float forwardSpeed) {
  const Timings& t = timings();
  if (speedKmh <= kStuckSpeedKmh && forwardSpeed < kStuckForwardSpeed) stuckTime += dt;
  if (stuckTime >= t.reverseAfter - kTimeSlack) reversing = true;
  // Tested after the reverse condition so that it wins: regained speed or a full cycle clears the
  // timer. Between the thresholds reversing holds, even if the car is no longer slow.
  if (stuckTime >= t.forwardAfter - kTimeSlack || speedKmh >= t.recoverSpeedKmh) {
    reversing = false;
    stuckTime = 0;
  }
  return reversing;
}

bool AIDriver::Goal(const VehicleView& v, Vec3& goal) {
  // A chase without a living target falls through to the route.
  if (navigationMode == NavigationMode::ChaseTarget) {
    if (const GameObject* t = targetChase.Get()) {
      goal = t->transform().position();
      return true;
    }
  }
  const WaypointContainer* route = waypointsContainer.Get();
  if (!route || route->Count() == 0) {
    if (!loggedNoRoute_)
      LogError("AIDriver on '{}': no waypoints to follow and nothing to chase; holding still", name());
    loggedNoRoute_ = true;
    return false;
  }
  const int count = route->Count();
  if (currentWaypoint < 0 || currentWaypoint >= count) {
    LogError("AIDriver on '{}': current waypoint {} is outside the route's 0 to {}; starting again at 0", name(),
             currentWaypoint, count - 1);
    currentWaypoint = 0;
  }
  const GameObject* w = route->WaypointAt(currentWaypoint);
  if (w && FlatDistance(v.position, w->transform().position()) <= nextWaypointPassRadius) {
    // Wraps to 0 after the last waypoint, and moves on by at most one waypoint per call.
    currentWaypoint = (currentWaypoint + 1) % count;
    ++passed_;
    w = route->WaypointAt(currentWaypoint);
  }
  if (!w) return false;
  goal = w->transform().position();
  return true;
}

Vec3 AIDriver::PursuitAim(const VehicleView& v) const {
  const WaypointContainer* route = waypointsContainer.Get();
  if (navigationMode != NavigationMode::FollowWaypoints || !route || route->Count() == 0) return goal_;
  // The look-ahead grows with speed within 4 to 9: a factor of 0.5 at forward speed 12 gives 6.
  const float lookAhead = std::clamp(lookAheadPerSpeed * std::max(v.forwardSpeed, 0.0f), 4.0f, 9.0f);
  Vec3 aim = goal_;
  // Visits each waypoint at most once, so a route lying wholly within the look-ahead still ends
  // the loop, with the last one as aim.
  for (int i = 0, k = currentWaypoint; i < route->Count(); ++i, k = (k + 1) % route->Count()) {
    const GameObject* w = route->waypoints[static_cast<size_t>(k)].Get();
    if (!w) break;
    aim = w->transform().position();
    if (FlatDistance(v.position, aim) >= lookAhead) break;
  }
  return aim;
}

bool AIDriver::Decide(const VehicleView& v, DriveCommand& out) {
  // Leaves the command untouched when returning false.
  if (onlyWithAutopilotInput && !world().input().autopilot) return false;
  out = DriveCommand{};
  stuck_.derby = derby;
  if (!Goal(v, goal_)) {
    out.handBrake = true;
    return true;
  }
  const Vec3 aim = lookAheadPerSpeed > 0 ? PursuitAim(v) : goal_;
  const float angle = SignedYawDegrees(v.forward, aim - v.position);
  float steer = std::clamp(angle / std::max(v.maxSteerDegrees, 1.0f), -1.0f, 1.0f);
  if (lookAheadPerSpeed > 0) {
    const float distance = std::max(FlatDistance(v.position, aim), 1.0f);
    // Pure pursuit: the wheel angle whose arc passes through the aim point. At 30 degrees,
    // wheelbase 2.5 and distance 5 it is atan(0.5), about 26.6 degrees.
    const float wheel = std::atan(2 * std::sin(angle * kDeg2Rad) * v.wheelbase / distance) * kRad2Deg;
    steer = v.grounded ? std::clamp(wheel / std::max(v.maxSteerDegrees, 1.0f), -1.0f, 1.0f) : 0.0f;
  }
  // Slower the further the goal lies off the nose.
  const float off = std::clamp((std::abs(angle) - 10.0f) / 80.0f, 0.0f, 1.0f);
  // At 50 degrees off, off is 0.5; a maximum of 100 and a share of 0.4 then allow 70.
  const float allowed = maximumSpeed * (1 - (1 - cornerSpeedShare) * off);

  if (stuck_.Update(v.dt, v.speedKmh, v.forwardSpeed)) {
    out.brake = 1;
    // Mirrored, because a car backing up swings its nose the opposite way for the same lock.
    out.steer = -steer;
    return true;
  }
  out.steer = steer;
  // Up to 8 over the allowed speed the car coasts, which avoids flicking between pedals. With 70
  // allowed, 65 gives throttle 0.5 and 88 gives brake 0.5.
  if (v.speedKmh < allowed)
    out.throttle = std::clamp((allowed - v.speedKmh) / 10.0f, 0.25f, 1.0f);
  else if (v.speedKmh > allowed + 8 && v.forwardSpeed > 1)
    out.brake = std::clamp((v.speedKmh - allowed - 8) / 20.0f, 0.0f, 1.0f);
  return true;
}

}  // namespace engine
