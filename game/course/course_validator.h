#pragma once
// Whole-course checks, run once a file has been read without errors: that
// every jump lands at its design speed and a little either side, that the
// path stays on the road and respawns stand on level ground with room to
// reach the next take-off speed, that flips fly long enough on straights
// along heading 0, and that zones, splines, opponents and the timer fit.

#include <optional>
#include <vector>

#include "game/course/course_data.h"

namespace airtime {

// A jump must land for its design speed and this much slower or faster (m/s).
inline constexpr float kJumpSpeedTolerance = 1.0f;
// The landing's edge must be at least this far behind the touch-down (m).
inline constexpr float kLandingEdgeMargin = 1.5f;
// Speed into the landing surface the suspension takes (m/s).
inline constexpr float kMaxLandingImpact = 9.0f;
// Air time left after entering a "flip" (loop) or "flip3" (twist) zone (s).
inline constexpr float kFlipAirTime = 1.05f;
inline constexpr float kTwistAirTime = 1.6f;
// A "flip3" zone begins this far past its lip, so the twist starts with both wheels in the air (m).
inline constexpr float kTwistLipClearance = 2.0f;
// The straight along heading 0 before a flip's take-off (m).
inline constexpr float kFlipRunUp = 25.0f;
// A standing start's acceleration, for the run-up from a respawn point (m/s^2).
inline constexpr float kRunUpAcceleration = 5.0f;
// A push must come this far before a take-off, so it does not change it (m).
inline constexpr float kForceClearance = 40.0f;
// Opponents of a race, and the least room between two places on its grid (m).
inline constexpr size_t kMinRaceOpponents = 2;
inline constexpr size_t kMaxRaceOpponents = 5;
inline constexpr float kGridSpacing = 2.5f;
// The pace the timer allows for (m/s).
inline constexpr float kModerateSpeed = 12.0f;

// Appends every problem found; `endLine` is used for things missing from the file.
void ValidateCourse(const CourseData& course, int endLine, std::vector<CourseError>& errors);

// Distance a bike standing on a path point needs to reach `speed`.
float RunUpNeeded(float speed);
// Seconds to ride from the spawn through every path point at kModerateSpeed.
float EstimatedRideTime(const CourseData& course);
// The least LevelTimer the course may have.
float MinimumTimer(const CourseData& course);

struct SurfaceHit {
  int solid = -1;
  float height = 0;  // of the point above the surface, along the surface's normal
};
// The solid surface right below a point, if any (a point just inside a surface counts).
std::optional<SurfaceHit> SurfaceBelow(const CourseData& course, engine::Vec3 point);

}  // namespace airtime
