#pragma once
// The course file format: one statement a line, `#` starts a comment, a
// statement is a keyword followed by named fields ("ramp length 10 rise 3").
// The statements are described in content/courses/README.md.

#include <string>
#include <string_view>

#include "game/course/course_data.h"

namespace airtime {

// Geometry constants shared by the loader, its checks and the builder.
inline constexpr float kRoadThickness = 1.0f;
inline constexpr float kDefaultRoadWidth = 8.0f;
inline constexpr float kFallZoneThickness = 6.0f;
inline constexpr float kTurnStepDegrees = 7.5f;  // one box per this much of a turn
inline constexpr int kCurveRampSteps = 6;        // boxes of a curved ramp
inline constexpr size_t kMaxLineLength = 1000;

// Reads a course from `text`; `file` names it in messages. Every problem is
// reported as "FILE:LINE: field: reason"; the course is set only when there
// are none. Never throws on bad input. Without `validate` only the reading
// is checked, not the whole course (for tools that show a course in the making).
CourseLoadResult ParseCourse(std::string_view text, std::string file, bool validate = true);

}  // namespace airtime
