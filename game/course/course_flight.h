#pragma once
// The flight of a bike over a jump, as a point leaving the lip at a given
// speed under gravity alone: where and how hard it comes down. Checks and
// opponent routes use it; the real bike flies close to this when it leaves
// the lip at that speed.

#include <vector>

#include "engine/core/math.h"
#include "game/course/course_data.h"

namespace airtime {

inline constexpr float kCourseGravity = 9.81f;

struct JumpFlight {
  bool landed = false;                // hit a solid before falling far below the course
  int solid = -1;                     // index into CourseData::solids
  bool onTop = false;                 // came down on the solid's top face, not its front or side
  engine::Vec3 point;                 // where the wheels touch down
  engine::Vec3 velocity;              // at touch-down
  float time = 0;                     // seconds in the air
  float normalSpeed = 0;              // speed into the landing surface at touch-down
  float distance = 0;                 // horizontal distance from the lip along the heading
  std::vector<engine::Vec3> samples;  // the flight, every kSampleStep seconds, ending at touch-down

  static constexpr float kSampleStep = 1.0f / 60.0f;
  // The flight's point `t` seconds after take-off (no collision).
  engine::Vec3 At(float t) const;

  engine::Vec3 lip;
  engine::Vec3 launch;  // take-off velocity
};

// Flies `jump` at `speed`; samples are the wheels' point (the road surface level).
JumpFlight FlyJump(const CourseData& course, const CourseJump& jump, float speed);

}  // namespace airtime
