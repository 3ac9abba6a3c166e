/*
 * Builds static ground for the vehicle tests: boxes, a flat floor, ramps and whole courses.
 * BuildCourse moves a position and a heading forward, places a ramp and a landing for each jump
 * and records the driving line as it goes. The landings are put together from wedges, so what is
 * driven on is a row of convex pieces.
 */
#include "tests/engine/vehicles/test_course.h"

#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"

namespace airtime::test {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// The position is the box's centre: to stand on a floor at y = 0, its y must be half its height.
GameObject& AddBox(engine::World& world, Vec3 center, Vec3 size, Quat rotation) {
  GameObject& o = world.CreateObject("Ground");
  o.transform().SetPositionAndRotation(center, rotation);
  o.AddComponent<engine::BoxCollider>().SetSize(size);
  return o;
}

GameObject& AddFloor(engine::World& world, Vec3 center, float size) {
  GameObject& o = world.CreateObject("Floor");
  o.transform().SetPosition(center);
  const float h = size / 2;
  // A flat square with no thickness. The corner order makes the cross product of each triangle's
  // first two edges point up; the other order would turn the face downwards.
  o.AddComponent<engine::MeshCollider>().SetTriangles({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}},
                                                      {0, 2, 1, 0, 3, 2});
  return o;
}

// The base is the middle of the starting edge, and the wedge runs along its local +Z, from height
// h0 to h1.
GameObject& AddWedge(engine::World& world, Vec3 base, Quat rotation, float length, float h0, float h1, float width) {
  GameObject& o = world.CreateObject("Ramp");
  o.transform().SetPositionAndRotation(base, rotation);
  const float x = width / 2;
  std::vector<Vec3> points = {{-x, 0, 0}, {x, 0, 0}, {-x, 0, length}, {x, 0, length}};
  // At height 0 the top corners would repeat the bottom ones, so they are left out: a ramp from 0
  // has six points.
  if (h0 > 0) points.insert(points.end(), {{-x, h0, 0}, {x, h0, 0}});
  if (h1 > 0) points.insert(points.end(), {{-x, h1, length}, {x, h1, length}});
  o.AddComponent<engine::MeshCollider>().SetConvex(std::move(points));
  return o;
}

// Returns the length along the ground. With height 3, slope 45 and transition 1.5 the straight
// part is 1.5 long and the curve 3, so 4.5. The slope must be above 0, as both lengths are divided
// by its tangent.
float AddLanding(engine::World& world, Vec3 base, Quat rotation, float height, float slopeDegrees,
                 float transitionHeight, float width) {
  const Vec3 along = rotation * Vec3::Forward();
  const float slope = std::tan(slopeDegrees * engine::kDeg2Rad);
  // Capped at the full height so the straight part cannot get a negative length; a low landing is
  // all curve.
  const float th = std::min(transitionHeight, height);
  const float straight = (height - th) / slope;
  if (straight > 0) AddWedge(world, base, rotation, straight, height, th, width);
  // y = th · (1 − u)², u over 2·th/slope: its slope meets the straight part's.
  const float curve = 2 * th / slope;
  // The curve is hollow, and a single convex shape would fill it in. Neighbouring pieces meet at
  // the same height: with th = 1.5 the first drops from 1.5 to about 1.04.
  constexpr int kPieces = 6;
  for (int i = 0; i < kPieces && curve > 0; ++i) {
    const float u0 = static_cast<float>(i) / kPieces, u1 = static_cast<float>(i + 1) / kPieces;
    AddWedge(world, base + along * (straight + curve * u0), rotation, curve * (u1 - u0), th * (1 - u0) * (1 - u0),
             th * (1 - u1) * (1 - u1), width);
  }
  return straight + curve;
}

Course BuildCourse(engine::World& world, const std::vector<Jump>& jumps, float turnRadius, float turnDegrees) {
  Course course;
  // One wide floor under everything; ramps stand on it.
  AddFloor(world, {0, 0, 0}, 2000);
  Vec3 at{0, 0, 0};
  float heading = 0;  // degrees about world up; 0 is +Z
  auto dir = [&] { return Vec3{std::sin(heading * engine::kDeg2Rad), 0, std::cos(heading * engine::kDeg2Rad)}; };
  auto straight = [&](float length) {
    // At least one step, so a short stretch still gets its end point; 5 m gives two steps of 2.5.
    // The start is not added, being in the path already.
    const int steps = std::max(1, static_cast<int>(length / 2));
    for (int i = 1; i <= steps; ++i) course.path.push_back(at + dir() * (length * static_cast<float>(i) / steps));
    at = at + dir() * length;
    course.length += length;
  };
  course.path.push_back(at);
  for (size_t j = 0; j < jumps.size(); ++j) {
    const Jump& jump = jumps[j];
    straight(jump.approach);
    const Quat r = Quat::AngleAxis(heading, Vec3::Up());
    AddWedge(world, at, r, jump.up, 0, jump.lip);
    // The landing begins after the ramp and the gap, measured from a position that has not yet
    // moved; the straight below then carries it over the whole jump plus 20 m.
    const float down = AddLanding(world, at + dir() * (jump.up + jump.gap), r, jump.landingHeight, jump.landingSlope,
                                  std::min(1.5f, jump.landingHeight));
    straight(jump.up + jump.gap + down + 20);
    if (j + 1 < jumps.size() && turnDegrees != 0) {
      // An arc, points every ~2 m.
      const float sign = (j % 2 == 0) ? 1.0f : -1.0f;
      const float arc = turnRadius * std::abs(turnDegrees) * engine::kDeg2Rad;
      const int steps = std::max(2, static_cast<int>(arc / 2));
      const float stepDeg = sign * turnDegrees / static_cast<float>(steps);
      // Radius 20 and 90 degrees give 15 steps of 6 degrees with a chord of about 2.09. Turning
      // half a step before and half after each chord keeps the points on the circle.
      const float chord = 2 * turnRadius * std::sin(std::abs(stepDeg) * 0.5f * engine::kDeg2Rad);
      for (int i = 0; i < steps; ++i) {
        heading += stepDeg * 0.5f;
        at = at + dir() * chord;
        heading += stepDeg * 0.5f;
        course.path.push_back(at);
      }
      course.length += arc;
      straight(30);
    }
  }
  straight(40);
  return course;
}

}  // namespace airtime::test
