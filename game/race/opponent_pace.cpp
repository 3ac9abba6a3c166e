/*
 * Turns the bends of a route into a speed limit per waypoint and feeds the limit for the current
 * waypoint to the AI driver. Decide runs the whole path: it refreshes the cached points and speeds
 * if needed, checks for the end of the route, and then either brakes itself or sets the driver's
 * maximum speed and leaves the driving to it.
 */
#include "game/race/opponent_pace.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/vehicles/vehicle_math.h"

namespace airtime {

namespace {

float FlatDistance(engine::Vec3 a, engine::Vec3 b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Horizontal curvature at point i (1/m) from its neighbours.
float Curvature(const std::vector<engine::Vec3>& p, size_t i) {
  // The first and last points lack a neighbour on one side and count as straight.
  if (i == 0 || i + 1 >= p.size()) return 0;
  const engine::Vec3 a = p[i - 1], b = p[i], c = p[i + 1];
  const float ab = FlatDistance(a, b), bc = FlatDistance(b, c), ac = FlatDistance(a, c);
  // Points closer than a millimetre would make the division below blow up.
  if (ab < 1e-3f || bc < 1e-3f || ac < 1e-3f) return 0;
  const float cross = std::abs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
  // This is the inverse radius of the circle through the three points. For (0,0), (1,0), (1,1) the
  // cross product is 1 and the sides are 1, 1 and 1.414, giving 1.414, a radius of 0.707 m.
  return 2 * cross / (ab * bc * ac);
}

}  // namespace

float OpponentPace::SpeedAt(const std::vector<engine::Vec3>& points, int index, float topSpeed, float turnAcceleration,
                            float planDeceleration, float lookAhead) {
  float speed = topSpeed;
  float travelled = 0;
  for (size_t i = static_cast<size_t>(std::max(index, 0)); i < points.size() && travelled <= lookAhead; ++i) {
    if (i > static_cast<size_t>(std::max(index, 0))) travelled += FlatDistance(points[i - 1], points[i]);
    const float k = Curvature(points, i);
    // Nearly straight points, with a radius above 10 km, set no limit, which also keeps k = 0 out
    // of the division.
    if (k < 1e-4f) continue;
    const float turn = std::sqrt(turnAcceleration / k);
    // The limit is the speed from which planDeceleration still reaches the turn speed after the
    // distance travelled. With k = 0.05 and the defaults, the turn allows 10 m/s; seen from 10 m
    // before it, the limit is sqrt(100 + 80), about 13.4 m/s.
    speed = std::min(speed, std::sqrt(turn * turn + 2 * planDeceleration * travelled));
  }
  // The floor of 4 m/s keeps the bike moving through even the sharpest bend.
  return std::max(speed, 4.0f);
}

void OpponentPace::CachePoints(const engine::WaypointContainer& route) {
  points_.clear();
  for (int i = 0; i < route.Count(); ++i)
    if (const engine::GameObject* w = route.waypoints[static_cast<size_t>(i)].Get())
      points_.push_back(w->transform().position());
  cachedFor_ = &route;
  // The speed at each waypoint depends on the route and the riding alone: worked out once.
  speeds_.resize(points_.size());
  for (size_t i = 0; i < points_.size(); ++i)
    speeds_[i] = SpeedAt(points_, static_cast<int>(i), topSpeed, turnAcceleration, planDeceleration, lookAhead);
  cachedSkill_ = {topSpeed, turnAcceleration, planDeceleration, lookAhead};
}

bool OpponentPace::Decide(const engine::VehicleView& vehicle, engine::DriveCommand& out) {
  auto* driver = GetComponent<engine::AIDriver>();
  const engine::WaypointContainer* route = driver ? driver->waypointsContainer.Get() : nullptr;
  if (!route || route->Count() == 0) return false;
  const std::array<float, 4> skill{topSpeed, turnAcceleration, planDeceleration, lookAhead};
  // The cache is keyed on the route's address, its waypoint count and the four riding settings;
  // waypoint positions are not compared.
  if (route != cachedFor_ || static_cast<int>(points_.size()) != route->Count() || skill != cachedSkill_)
    CachePoints(*route);
  // The flag latches, so the bike stays stopped even if currentWaypoint later changes. A route of
  // 120 waypoints with the default 30 stops at index 90.
  if (driver->currentWaypoint >= route->Count() - stopWaypointsFromEnd) stopped_ = true;
  if (stopped_) {
    out = engine::DriveCommand{};
    out.handBrake = true;
    if (vehicle.forwardSpeed > 0.5f) out.brake = 1;
    return true;
  }
  const size_t at = static_cast<size_t>(std::clamp(driver->currentWaypoint, 0, static_cast<int>(speeds_.size()) - 1));
  // The speeds are in m/s and the factor makes them km/h: 16 becomes 57.6.
  if (!speeds_.empty()) driver->maximumSpeed = 3.6f * speeds_[at];
  return false;
}

}  // namespace airtime
