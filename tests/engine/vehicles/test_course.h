#pragma once
// Worlds and courses for the vehicle tests and benchmarks: flat ground,
// wedge ramps (solid convex hulls) and a ramp course with jumps and turns.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace airtime::test {

// Static box centred at `center`.
engine::GameObject& AddBox(engine::World& world, engine::Vec3 center, engine::Vec3 size, engine::Quat rotation = {});
// Flat ground at height 0: two triangles `size` m on a side around `center`
// (rays against very large boxes lose precision in Bullet; meshes do not).
engine::GameObject& AddFloor(engine::World& world, engine::Vec3 center, float size);
// A solid wedge along the object's +Z from height h0 (at z 0) to h1 (at z `length`), on its base at y 0.
engine::GameObject& AddWedge(engine::World& world, engine::Vec3 base, engine::Quat rotation, float length, float h0,
                             float h1, float width = 6);

// A landing slope: from `height` straight down at `slopeDegrees` to
// `transitionHeight`, then curving to flat ground (a parabola that starts at
// the slope's angle), in wedges along the object's +Z. Returns its length.
float AddLanding(engine::World& world, engine::Vec3 base, engine::Quat rotation, float height, float slopeDegrees,
                 float transitionHeight, float width = 6);

// A jump on a straight: take-off ramp `up` long rising to `lip` m, a gap, and
// a landing ramp from `landing` m high down to the ground over `down` m.
struct Jump {
  float approach;  // flat run before the ramp, m
  float up;
  float lip;
  float gap;
  float landingHeight;
  float landingSlope;  // degrees
};

// The bench and validation course: straights along the heading it starts
// with, jumps on straights, turns of the given radius between them. Returns
// the autopilot's path (points every ~2 m, at ground level).
struct Course {
  std::vector<engine::Vec3> path;
  float length = 0;
};
Course BuildCourse(engine::World& world, const std::vector<Jump>& jumps, float turnRadius, float turnDegrees);

}  // namespace airtime::test
