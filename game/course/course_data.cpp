/*
 * Holds the lookups and geometry behind the course values. Names and enum values convert both ways
 * through two small tables, points are tested against turned boxes in the box's own axes, and
 * TrackSegment::At turns a distance into a pose on the ride line. Nothing here changes the course,
 * and lookups return pointers into its vectors, which adding or removing elements can invalidate.
 */
#include "game/course/course_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

namespace airtime {

using engine::Quat;
using engine::Vec3;

namespace {

// Searched in both directions, so each kind and each tag must appear once. A new ZoneKind needs a
// row and a larger array size; without a row ZoneTag answers "collider" and its tag cannot be read
// back.
constexpr std::array<std::pair<ZoneKind, std::string_view>, 15> kZoneTags{{
    {ZoneKind::kFinish, "finish"},
    {ZoneKind::kCollider, "collider"},
    {ZoneKind::kForce, "force"},
    {ZoneKind::kFlip, "flip"},
    {ZoneKind::kFlip2, "flip2"},
    {ZoneKind::kFlip3, "flip3"},
    {ZoneKind::kFlip4, "flip4"},
    {ZoneKind::kFlip5, "flip5"},
    {ZoneKind::kFlip6, "flip6"},
    {ZoneKind::kOldBike, "oldbike"},
    {ZoneKind::kFinalJump, "finaljump"},
    {ZoneKind::kAnimate, "Animate"},
    {ZoneKind::kFinishAI, "FinishAI"},
    {ZoneKind::kAiCollider, "aicollider"},
    {ZoneKind::kFinishLine, "finishline"},
}};

constexpr std::array<std::pair<CourseMode, std::string_view>, 4> kModes{{
    {CourseMode::kCareer, "career"},
    {CourseMode::kRacing, "racing"},
    {CourseMode::kFreeRide, "freeride"},
    {CourseMode::kRace, "race"},
}};

// A point on a face counts as inside. A margin above half of a side leaves no room at all: a slab
// 0.2 thick with margin 0.2 has a limit of -0.1, which no distance meets.
bool InsideHalfExtents(Vec3 local, Vec3 size, float margin) {
  return std::abs(local.x) <= size.x * 0.5f - margin && std::abs(local.y) <= size.y * 0.5f - margin &&
         std::abs(local.z) <= size.z * 0.5f - margin;
}

}  // namespace

std::string_view ZoneTag(ZoneKind kind) {
  for (const auto& [k, tag] : kZoneTags)
    if (k == kind) return tag;
  return "collider";
}

std::optional<ZoneKind> ZoneKindFromTag(std::string_view tag) {
  for (const auto& [k, name] : kZoneTags)
    if (name == tag) return k;
  return std::nullopt;
}

std::string_view ModeName(CourseMode mode) {
  for (const auto& [m, name] : kModes)
    if (m == mode) return name;
  return "career";
}

std::optional<CourseMode> ModeFromName(std::string_view name) {
  for (const auto& [m, n] : kModes)
    if (n == name) return m;
  return std::nullopt;
}

Quat CourseRotation(float yaw, float pitch) { return Quat::Euler(pitch, yaw, 0); }

// Yaw 0 points along +Z and yaw 90 along +X. The cosine of the slope shortens the level part so
// the length stays 1.
Vec3 CourseForward(float yaw, float slope) {
  const float y = yaw * engine::kDeg2Rad;
  const float s = slope * engine::kDeg2Rad;
  return {std::sin(y) * std::cos(s), std::sin(s), std::cos(y) * std::cos(s)};
}

// Equal to the level forward direction at yaw + 90.
Vec3 CourseRight(float yaw) {
  const float y = yaw * engine::kDeg2Rad;
  return {std::cos(y), 0, -std::sin(y)};
}

Vec3 SolidBox::ToLocal(Vec3 point) const { return rotation().Inverse() * (point - center); }

bool SolidBox::Contains(Vec3 point, float margin) const { return InsideHalfExtents(ToLocal(point), size, margin); }

bool CourseZone::Contains(Vec3 point, float margin) const {
  return InsideHalfExtents(rotation().Inverse() * (point - center), size, margin);
}

TrackSegment::Sample TrackSegment::At(float s) const {
  s = std::clamp(s, 0.0f, length);
  // A segment of no length stays at its start instead of dividing by zero.
  const float share = length > 0 ? s / length : 0;
  switch (kind) {
    case Kind::kTurn: {
      const float sign = turnAngle >= 0 ? 1.0f : -1.0f;
      // The circle's centre lies to the right for a right turn and to the left for a left one.
      // From the origin at yaw 0, a 90 degree right turn of radius 10 has its centre at x = 10 and
      // ends at x = 10, z = 10, facing +X. Height does not change.
      const Vec3 centre = start + CourseRight(startYaw) * (radius * sign);
      const float yaw = startYaw + turnAngle * share;
      return {centre - CourseRight(yaw) * (radius * sign), yaw, 0};
    }
    case Kind::kRamp:
      if (curve) {
        // Up: y = R (x/L)^2, level at the start. Down: y = R (1 - (1 - x/L)^2), level at the end.
        const float y = rise > 0 ? rise * share * share : rise * (1 - (1 - share) * (1 - share));
        // The derivative of the height above, so slope and position agree. With rise 2 and length
        // 10, halfway up y is 0.5 and the gradient 0.2, about 11 degrees.
        const float dydx = rise > 0 ? 2 * rise * share / length : 2 * rise * (1 - share) / length;
        // A level step, so on a curved ramp s measures horizontal distance; the height is then set
        // on its own.
        Vec3 p = start + CourseForward(startYaw) * s;
        p.y = start.y + y;
        return {p, startYaw, std::atan(dydx) * engine::kRad2Deg};
      }
      // A straight ramp is interpolated from start to end just like a road or a gap.
      [[fallthrough]];
    case Kind::kRoad:
    case Kind::kGap:
      return {engine::Lerp(start, end, share), startYaw,
              length > 0 ? std::atan((end.y - start.y) / length) * engine::kRad2Deg : 0};
  }
  return {start, startYaw, 0};
}

// The first match wins; null when no spline has the name.
const CourseSpline* CourseData::FindSpline(std::string_view name) const {
  for (const auto& s : splines)
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<const CourseZone*> CourseData::ZonesOf(ZoneKind kind) const {
  std::vector<const CourseZone*> out;
  for (const auto& z : zones)
    if (z.kind == kind) out.push_back(&z);
  return out;
}

size_t CourseData::CountZones(ZoneKind kind) const {
  return static_cast<size_t>(
      std::count_if(zones.begin(), zones.end(), [&](const CourseZone& z) { return z.kind == kind; }));
}

// Adds straight lines between points, so bends count shorter than the road itself. An empty path
// gives 0.
float CourseData::PathLength() const {
  float total = 0;
  Vec3 prev = spawn.position;
  for (const auto& p : path) {
    total += engine::Distance(prev, p.position);
    prev = p.position;
  }
  return total;
}

std::string CourseError::ToString() const { return fmt::format("{}:{}: {}: {}", file, line, field, reason); }

}  // namespace airtime
