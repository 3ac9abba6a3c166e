#include "game/course/course_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "game/course/course_flight.h"
#include "game/course/course_parser.h"

namespace airtime {

using engine::Vec3;

namespace {

constexpr float kRouteStep = 2.0f;
constexpr float kSeamOverlap = 0.02f;
// A racing line keeps this far from the road's edge (m).
constexpr float kRaceLineMargin = 1.5f;
// A racer's first waypoint lies at least this far ahead of its grid place (m).
constexpr float kRouteLead = 4.0f;

float LowestSolid(const CourseData& c) {
  float lowest = std::numeric_limits<float>::max();
  for (const auto& s : c.solids)
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 local{(corner & 1 ? 0.5f : -0.5f) * s.size.x, (corner & 2 ? 0.5f : -0.5f) * s.size.y,
                       (corner & 4 ? 0.5f : -0.5f) * s.size.z};
      lowest = std::min(lowest, (s.center + s.rotation() * local).y);
    }
  return lowest;
}

// Through a turn a racer cuts toward its inside by `cut` of the room there, most at the apex.
float SideOnTurn(const TrackSegment& s, float at, const CourseOpponent& o) {
  if (s.kind != TrackSegment::Kind::kTurn || o.cut <= 0) return o.side;
  const float inside = (s.turnAngle > 0 ? 1.0f : -1.0f) * std::max(0.0f, 0.5f * s.width - kRaceLineMargin);
  const float shape = std::sin(engine::kPi * at / std::max(s.length, 1.0f));
  return o.side + o.cut * shape * (inside - o.side);
}

}  // namespace

void CloseSeams(CourseData& c) {
  auto extend = [](SolidBox& b, float sign) {
    b.size.z += kSeamOverlap;
    b.center += b.rotation() * Vec3{0, 0, sign * 0.5f * kSeamOverlap};
  };
  for (size_t i = 1; i < c.solids.size(); ++i) {
    SolidBox& a = c.solids[i - 1];
    SolidBox& b = c.solids[i];
    if (a.segment < 0 || b.segment < 0 || (b.segment != a.segment && b.segment != a.segment + 1)) continue;
    if (c.track[static_cast<size_t>(a.segment)].chain != c.track[static_cast<size_t>(b.segment)].chain) continue;
    extend(a, 1);
    extend(b, -1);
  }
}

void StampJumpSpeeds(CourseData& c) {
  for (const auto& j : c.jumps) {
    const TrackSegment& gap = c.track[static_cast<size_t>(j.gapSegment)];
    for (auto& p : c.path)
      if (p.chain == gap.chain && p.along > gap.along + gap.length) {
        if (p.speed == 0) p.speed = j.speed;
        break;
      }
  }
}

bool AddFallZone(CourseData& c, float depth, float margin, int line) {
  if (c.solids.empty()) return false;
  float minX = std::numeric_limits<float>::max(), minZ = minX, maxX = -minX, maxZ = -minX;
  for (const auto& s : c.solids) {
    const float r = 0.5f * std::sqrt(s.size.x * s.size.x + s.size.z * s.size.z);
    minX = std::min(minX, s.center.x - r);
    maxX = std::max(maxX, s.center.x + r);
    minZ = std::min(minZ, s.center.z - r);
    maxZ = std::max(maxZ, s.center.z + r);
  }
  CourseZone z;
  z.kind = ZoneKind::kCollider;
  z.size = {maxX - minX + 2 * margin, kFallZoneThickness, maxZ - minZ + 2 * margin};
  z.center = {0.5f * (minX + maxX), LowestSolid(c) - depth - 0.5f * kFallZoneThickness, 0.5f * (minZ + maxZ)};
  z.line = line;
  c.zones.push_back(z);
  // A race's opponents fall too; their own zone puts them back on their route.
  if (c.mode == CourseMode::kRace) {
    z.kind = ZoneKind::kAiCollider;
    c.zones.push_back(z);
  }
  return true;
}

void BuildRoutes(CourseData& c) {
  const CourseZone* goal = nullptr;
  for (const auto& z : c.zones)
    if (z.kind == ZoneKind::kFinishAI) goal = &z;
  for (auto& o : c.opponents) {
    std::vector<Vec3> route;
    float skipUntil = -1;
    auto add = [&](Vec3 surface, float yaw, float side) {
      route.push_back(surface + CourseRight(yaw) * side + Vec3{0, c.pointHeight, 0});
    };
    for (const auto& s : c.track) {
      if (s.chain != 0) continue;
      if (s.kind == TrackSegment::Kind::kGap) {
        const CourseJump* jump = nullptr;
        for (const auto& j : c.jumps)
          if (&c.track[static_cast<size_t>(j.gapSegment)] == &s) jump = &j;
        if (jump) {
          const JumpFlight flight = FlyJump(c, *jump, jump->speed);
          for (size_t i = 0; i < flight.samples.size(); i += 6) add(flight.samples[i], s.startYaw, o.side);
          add(flight.point, s.startYaw, o.side);
          skipUntil = s.along + flight.distance;
        }
        continue;
      }
      const int steps = std::max(1, static_cast<int>(std::ceil(s.length / kRouteStep)));
      for (int i = 0; i <= steps; ++i) {
        const float at = s.length * static_cast<float>(i) / static_cast<float>(steps);
        if (s.along + at <= skipUntil) continue;
        const auto sample = s.At(at);
        add(sample.position, sample.yaw, SideOnTurn(s, at, o));
      }
    }
    if (goal) {
      auto inside = std::find_if(route.begin(), route.end(), [&](Vec3 p) { return goal->Contains(p); });
      if (inside != route.end()) route.erase(inside + 1, route.end());
    }
    o.route = std::move(route);
    o.spawn = {c.spawn.position - CourseForward(c.spawn.yaw) * o.back + CourseRight(c.spawn.yaw) * o.side, c.spawn.yaw};
    // A racer's route starts ahead of its grid place, not back at the track's start.
    if (c.mode == CourseMode::kRace) {
      const Vec3 ahead = CourseForward(o.spawn.yaw);
      auto first = std::find_if(o.route.begin(), o.route.end(),
                                [&](Vec3 p) { return Dot(p - o.spawn.position, ahead) >= kRouteLead; });
      o.route.erase(o.route.begin(), first);
    }
  }
}

}  // namespace airtime
