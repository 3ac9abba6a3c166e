/*
 * Steers and paces a vehicle along a list of points. SetPath stores the points and works out a
 * curvature for each; Decide moves segment_ past the stretches already ridden, then aims, then
 * picks a speed from the curvatures ahead. Both scans start at the end of the current stretch, so
 * Advance has to run first. Past the end of an open path it only brakes.
 */
#include "engine/vehicles/bike_autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/vehicles/vehicle_math.h"

namespace engine {

namespace {

float Flat(Vec3 a, Vec3 b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Menger curvature of three points in the horizontal plane.
float Curvature(Vec3 a, Vec3 b, Vec3 c) {
  const float ab = Flat(a, b), bc = Flat(b, c), ca = Flat(c, a);
  if (ab < 1e-4f || bc < 1e-4f || ca < 1e-4f) return 0;
  const float cross = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
  // The cross product is twice the triangle's area, so this is 4 * area / (ab * bc * ca): one over
  // the radius of the circle through the points.
  return 2 * std::abs(cross) / (ab * bc * ca);
}

}  // namespace

void BikeAutopilot::ComputeCurvature() {
  const size_t n = path_.size();
  curvature_.assign(n, 0.0f);
  curvatureLoop_ = loop;
  for (size_t i = 0; i < n; ++i) {
    // The end points of an open path lack a neighbour and keep curvature 0, so they never limit
    // the speed; a loop wraps round instead.
    const bool ends = !loop && (i == 0 || i + 1 == n);
    if (n < 3 || ends) continue;
    curvature_[i] = Curvature(path_[(i + n - 1) % n], path_[i], path_[(i + 1) % n]);
  }
}

void BikeAutopilot::SetPath(std::vector<Vec3> points) {
  path_ = std::move(points);
  ComputeCurvature();
  segment_ = 0;
  finished_ = false;
  aim_ = path_.empty() ? Vec3{} : path_.front();
}

void BikeAutopilot::SetPathFromObjects(const std::vector<Handle<GameObject>>& objects) {
  std::vector<Vec3> points;
  points.reserve(objects.size());
  for (const auto& h : objects)
    if (const GameObject* o = h.Get()) points.push_back(o->transform().position());
  SetPath(std::move(points));
}

void BikeAutopilot::Advance(Vec3 position) {
  const size_t n = path_.size();
  // Step past every stretch whose end the bike has passed (also in the air).
  for (size_t guard = 0; guard < n && !finished_; ++guard) {
    const size_t i = static_cast<size_t>(segment_);
    const size_t j = Next(i);
    if (j >= n) {
      finished_ = true;
      break;
    }
    const Vec3 a = path_[i], b = path_[j];
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    // Share of the stretch ridden, from the position projected onto it: 0 at a, 1 at b. Coinciding
    // points count as passed, which avoids dividing by zero.
    const float t = len2 > 1e-8f ? ((position.x - a.x) * dx + (position.z - a.z) * dz) / len2 : 1.0f;
    if (t < 1) break;
    segment_ = static_cast<int>(j);
    if (!loop && j + 1 >= n) finished_ = true;
  }
}

bool BikeAutopilot::Decide(const VehicleView& v, DriveCommand& out) {
  if (onlyWithAutopilotInput && !world().input().autopilot) return false;
  if (path_.empty()) return false;
  if (loop != curvatureLoop_) ComputeCurvature();
  out = DriveCommand{};
  Advance(v.position);
  const size_t n = path_.size();
  if (finished_) {
    aim_ = path_.back();
    speedTarget_ = 0;
    // Braking stops at 0.5 m/s because BikeController takes the brake at or below that speed as a
    // request to reverse.
    out.brake = v.forwardSpeed > 0.5f ? 1.0f : 0.0f;
    return true;
  }

  // Aim at the first point at least the look-ahead away.
  const float speed = std::max(v.forwardSpeed, 0.0f);
  const float lookAhead = std::clamp(lookAheadPerSpeed * speed, minLookAhead, maxLookAhead);
  // Advance did not finish the path, so the current stretch has an end and this index is in range
  // on an open path too.
  size_t k = Next(static_cast<size_t>(segment_));
  for (size_t guard = 0; guard < n; ++guard) {
    if (Flat(v.position, path_[k]) >= lookAhead) break;
    const size_t next = Next(k);
    if (next >= n) break;
    k = next;
  }
  aim_ = path_[k];

  // Pure pursuit: the arc through the aim point, as a wheel angle.
  const float alpha = SignedYawDegrees(v.forward, aim_ - v.position) * kDeg2Rad;
  const float distance = std::max(Flat(v.position, aim_), 1.0f);
  // An aim point 30 degrees to the side at 7 m, with a 1.4 m wheelbase, gives atan(2 * 0.5 * 1.4 /
  // 7), about 11.3 degrees.
  const float wheel = std::atan(2 * std::sin(alpha) * v.wheelbase / distance) * kRad2Deg;
  out.steer = v.grounded ? std::clamp(wheel / std::max(v.maxSteerDegrees, 1.0f), -1.0f, 1.0f) : 0.0f;

  // Slow down ahead of turns: the speed each coming point allows, braking there.
  float target = targetSpeed;
  float along = Flat(v.position, path_[Next(static_cast<size_t>(segment_))]);
  size_t p = Next(static_cast<size_t>(segment_));
  for (size_t guard = 0; guard < n && along <= planDistance; ++guard) {
    if (curvature_[p] > 1e-6f) {
      const float turn = std::max(minTurnSpeed, std::sqrt(turnAcceleration / curvature_[p]));
      // With the defaults a curvature of 0.065 allows 10 m/s at the point, and 12 m before it
      // sqrt(100 + 2 * 6 * 12), about 15.6 m/s.
      target = std::min(target, std::sqrt(turn * turn + 2 * planDeceleration * along));
    }
    const size_t next = Next(p);
    if (next >= n) break;
    along += Flat(path_[p], path_[next]);
    p = next;
  }
  speedTarget_ = target;

  const float error = target - v.forwardSpeed;
  // Throttle is 0.3 at the target and falls to 0 at 0.5 m/s over it. From there to 1 m/s over,
  // neither control acts; the brake then grows to full at 3.5 m/s over.
  if (error > -1.0f) {
    out.throttle = std::clamp(0.3f + 0.6f * error, 0.0f, 1.0f);
  } else {
    out.brake = std::clamp(-(error + 1.0f) * 0.4f, 0.0f, 1.0f);
  }
  return true;
}

}  // namespace engine
