#include "game/course/course_flight.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace airtime {

using engine::Vec3;

namespace {

constexpr float kStep = 1.0f / 240.0f;
constexpr float kMaxFlight = 10.0f;
constexpr float kBelowCourse = 30.0f;  // stop once this far below every solid
constexpr float kEdgeSlack = 0.25f;

}  // namespace

Vec3 JumpFlight::At(float t) const { return lip + launch * t + Vec3{0, -0.5f * kCourseGravity * t * t, 0}; }

JumpFlight FlyJump(const CourseData& course, const CourseJump& jump, float speed) {
  JumpFlight f;
  f.lip = jump.lip;
  f.launch = CourseForward(jump.yaw, jump.slope) * speed;

  float lowest = std::numeric_limits<float>::max();
  for (const auto& s : course.solids) lowest = std::min(lowest, s.center.y - 0.5f * (s.size.y + s.size.z));
  if (course.solids.empty()) lowest = jump.lip.y;

  // Bounding spheres keep the exact box test to the few solids nearby.
  std::vector<float> reach2;
  reach2.reserve(course.solids.size());
  for (const auto& s : course.solids) reach2.push_back(0.25f * s.size.SqrLength());
  auto hitAt = [&](Vec3 p) -> int {
    for (size_t i = 0; i < course.solids.size(); ++i)
      if ((p - course.solids[i].center).SqrLength() <= reach2[i] && course.solids[i].Contains(p))
        return static_cast<int>(i);
    return -1;
  };

  const Vec3 heading = CourseForward(jump.yaw);
  float nextSample = 0;
  float prevT = 0;
  for (int i = 1; i * kStep <= kMaxFlight; ++i) {
    const float t = static_cast<float>(i) * kStep;
    const Vec3 p = f.At(t);
    while (nextSample < t) {
      f.samples.push_back(f.At(nextSample));
      nextSample += JumpFlight::kSampleStep;
    }
    const int hit = hitAt(p);
    if (hit >= 0) {
      // Narrow the touch-down down between the last free step and this one.
      float lo = prevT, hi = t;
      for (int k = 0; k < 16; ++k) {
        const float mid = 0.5f * (lo + hi);
        if (hitAt(f.At(mid)) >= 0)
          hi = mid;
        else
          lo = mid;
      }
      const SolidBox& box = course.solids[static_cast<size_t>(hit)];
      const Vec3 before = box.ToLocal(f.At(lo));
      const Vec3 touch = box.ToLocal(f.At(hi));
      f.landed = true;
      f.solid = hit;
      f.time = hi;
      f.point = f.At(hi);
      f.velocity = f.launch + Vec3{0, -kCourseGravity * hi, 0};
      // Close under the top edge counts as on top: where two pieces meet a
      // small notch opens below the joint, which the wheels ride over.
      f.onTop = before.y >= 0.5f * box.size.y - 1e-3f || touch.y >= 0.5f * box.size.y - kEdgeSlack;
      f.normalSpeed = -engine::Dot(f.velocity, box.up());
      f.distance = engine::Dot(f.point - f.lip, heading);
      f.samples.push_back(f.point);
      return f;
    }
    if (p.y < lowest - kBelowCourse) break;
    prevT = t;
  }
  f.time = prevT;
  f.point = f.At(prevT);
  f.distance = engine::Dot(f.point - f.lip, heading);
  return f;
}

}  // namespace airtime
