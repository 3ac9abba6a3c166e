/*
 * Checks that a course can be ridden from spawn to finish and adds a message for what it finds
 * wrong. ValidateCourse builds a Validator and calls Run, which works through spawn, path, jumps,
 * run-ups, zones and opponents. The checks share one error list and run on after a failure, so a
 * later one can't assume that an earlier one passed. Questions about the road go to SurfaceBelow;
 * jumps are judged by the flights FlyJump returns at a slow, a nominal and a fast take-off. The
 * course itself is read and never changed.
 */
#include "game/course/course_validator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "game/course/course_flight.h"

namespace airtime {

using engine::Vec3;

namespace {

// Path points are held to this height tolerance in metres; the spawn, grid places and spline ends
// get a looser one from their callers.
constexpr float kPointTolerance = 0.1f;
constexpr float kMinPointSpacing = 2.0f;
constexpr float kMaxPointSpacing = 150.0f;
constexpr float kSpawnToFirstPoint = 15.0f;
constexpr float kRunUpMargin = 5.0f;
// In degrees. Besides deciding where a respawn may stand, it decides which solid SurfaceBelow
// prefers on a tie.
constexpr float kLevelPitch = 0.5f;
constexpr float kHeadingTolerance = 0.5f;
constexpr float kSplineEndHeading = 20.0f;
constexpr float kWheelBase = 1.0f;

std::string P(Vec3 v) { return fmt::format("({:.1f}, {:.1f}, {:.1f})", v.x, v.y, v.z); }

// Degrees off heading 0, either way.
float OffHeadingZero(float yaw) {
  // Taking the smaller side needs WrapDegrees to give 0 to 360: a yaw of 350 becomes min(350, 10)
  // = 10 degrees off.
  const float w = engine::WrapDegrees(yaw);
  return std::min(w, 360.0f - w);
}

// Goes the short way round the circle: 350 against 10 wraps to 340 and gives min(340, 20) = 20.
float YawDifference(float a, float b) {
  const float d = engine::WrapDegrees(a - b);
  return std::min(d, 360.0f - d);
}

std::string ZoneField(const CourseZone& z) { return fmt::format("zone {}", ZoneTag(z.kind)); }

// The kinds that put a fallen rider back. A new zone kind that does this has to be added here, or
// CheckFallZones will skip it.
bool IsFallZone(const CourseZone& z) {
  return z.kind == ZoneKind::kCollider || z.kind == ZoneKind::kOldBike || z.kind == ZoneKind::kAiCollider;
}

class Validator {
 public:
  // Keeps references to the course and the error list, so both must outlive the validator.
  Validator(const CourseData& c, int endLine, std::vector<CourseError>& errors)
      : c_(c), end_(endLine), errors_(errors) {}

  // The order of the calls sets the order of the messages. Free ride skips the finish, fall zone
  // and timer requirements but must have a flip zone; the other checks apply to it as well.
  void Run() {
    const bool timed = c_.mode != CourseMode::kFreeRide;
    CheckSpawn();
    CheckPathPoints();
    CheckPathOnRoad();
    CheckJumps();
    CheckRunUps();
    if (timed) {
      CheckFinish();
      if (c_.CountZones(ZoneKind::kCollider) == 0)
        Error(end_, "zone collider",
              "missing: a fall zone under the course (fallzone depth D) puts a fallen bike back");
      if (race_ && c_.CountZones(ZoneKind::kAiCollider) == 0)
        Error(end_, "zone aicollider",
              "missing: a fall zone for the opponents (fallzone depth D makes one) puts a fallen opponent back");
    } else if (c_.CountZones(ZoneKind::kFlip) == 0) {
      Error(end_, "zone flip", "missing: the free-ride course pays coins for flips and needs at least one");
    }
    CheckFallZones();
    for (const auto& z : c_.zones) CheckZone(z);
    if (race_)
      CheckRacers();
    else
      CheckOpponents();
    CheckRaceZones();
    if (c_.flyby) {
      const CourseSpline* s = c_.FindSpline(c_.flyby->spline);
      if (!s || s->points.size() < 2)
        Error(c_.flyby->line, "spline",
              fmt::format("the flyby needs a spline '{}' of at least 2 points", c_.flyby->spline));
    }
    if (timed && c_.timer < MinimumTimer(c_))
      Error(end_, "timer",
            fmt::format("{:.0f} s is too short: the path is {:.0f} m long and needs at least {:.0f} s", c_.timer,
                        c_.PathLength(), std::ceil(MinimumTimer(c_))));
  }

 private:
  // Records the problem and returns; a caller that can't go on must leave by itself. Problems that
  // belong to no statement are given end_ as their line.
  void Error(int line, std::string_view field, std::string reason) {
    errors_.push_back({c_.file, line, std::string(field), std::move(reason)});
  }

  // On a level solid, the point height above it.
  bool StandsOnLevelRoad(Vec3 p, float yaw, float height, float tolerance, std::string& why) const {
    // On failure `why` gets the second half of a sentence, which callers put after words such as
    // "path point 3"; on success it is left alone.
    const auto hit = SurfaceBelow(c_, p);
    if (!hit) {
      why = fmt::format("no road below {}", P(p));
      return false;
    }
    const SolidBox& s = c_.solids[static_cast<size_t>(hit->solid)];
    if (std::abs(s.pitch) > kLevelPitch) {
      why = fmt::format("stands on a slope (line {}): a respawn needs level road", s.line);
      return false;
    }
    // The height is compared both ways, so a point sunk too low fails just like one that floats
    // too high.
    if (std::abs(hit->height - height) > tolerance) {
      why = fmt::format("is {:.2f} m above the road (line {}), not {:.2f}", hit->height, s.line, height);
      return false;
    }
    // A bike put here must have road under its wheels, not an edge.
    for (float offset : {-kWheelBase, kWheelBase})
      if (!SurfaceBelow(c_, p + CourseForward(yaw) * offset)) {
        why = fmt::format("stands at the edge of the road (line {}): no road {:g} m {}", s.line, kWheelBase,
                          offset < 0 ? "behind" : "ahead");
        return false;
      }
    return true;
  }

  void CheckSpawn() {
    std::string why;
    // The tolerance is wide because a spawn may rest on the road or hang a little above it: with a
    // point height of 1 m, anything up to 2.5 m over the road passes.
    if (!StandsOnLevelRoad(c_.spawn.position, c_.spawn.yaw, c_.pointHeight, c_.pointHeight + 0.5f, why))
      Error(end_, "spawn", why);
  }

  void CheckPathPoints() {
    const size_t needed = 3;
    // Leaving here skips the checks of single points too, but the later checks still run and have
    // to cope with a short or empty path.
    if (c_.path.size() < needed) {
      Error(end_, "point", fmt::format("{} path point(s), at least {} needed", c_.path.size(), needed));
      return;
    }
    for (size_t i = 0; i < c_.path.size(); ++i) {
      const PathPoint& p = c_.path[i];
      std::string why;
      if (!StandsOnLevelRoad(p.position, p.yaw, c_.pointHeight, kPointTolerance, why))
        Error(p.line, "point", fmt::format("path point {} {}", i, why));
      // Point 0 is measured from the spawn and has just an upper limit, so it may lie right on the
      // spawn. From point 1 on, both spacing limits apply.
      const Vec3 prev = i == 0 ? c_.spawn.position : c_.path[i - 1].position;
      const float gap = engine::Distance(prev, p.position);
      if (i == 0 && gap > kSpawnToFirstPoint)
        Error(p.line, "point",
              fmt::format("path point 0 is {:.1f} m from the spawn (at most {:.0f}): a respawn before it moves nothing",
                          gap, kSpawnToFirstPoint));
      if (i > 0 && gap < kMinPointSpacing)
        Error(p.line, "point",
              fmt::format("path point {} is {:.1f} m from the one before (at least {:.0f})", i, gap, kMinPointSpacing));
      if (i > 0 && gap > kMaxPointSpacing)
        Error(p.line, "point",
              fmt::format("path point {} is {:.0f} m from the one before (at most {:.0f})", i, gap, kMaxPointSpacing));
    }
  }

  // Looks at the course from above and ignores height, so a path that cuts through the air over a
  // dip or under a crest still counts as on the road. Gaps count as road too, since the path has
  // to cross them.
  bool OnFootprint(Vec3 p) const {
    for (const auto& s : c_.solids) {
      // Undoes the yaw but not the pitch: x and z stay horizontal, and the slope is accounted for
      // in halfLength.
      const Vec3 local = CourseRotation(s.yaw).Inverse() * (p - s.center);
      const float pitch = std::abs(s.pitch) * engine::kDeg2Rad;
      // The shadow of a tilted box on the ground. A box 10 m long and 1 m thick at 30 degrees
      // covers 10 * 0.866 + 1 * 0.5 = 9.16 m, so the half length is 4.58 m.
      const float halfLength = 0.5f * (s.size.z * std::cos(pitch) + s.size.y * std::sin(pitch));
      if (std::abs(local.x) <= 0.5f * s.size.x && std::abs(local.z) <= halfLength) return true;
    }
    for (const auto& t : c_.track) {
      if (t.kind != TrackSegment::Kind::kGap) continue;
      const Vec3 local = CourseRotation(t.startYaw).Inverse() * (p - t.start);
      // A gap is measured from its start along its start heading. The 0.1 m at both ends closes
      // the seam to the neighbouring pieces against rounding.
      if (std::abs(local.x) <= 0.5f * t.width && local.z >= -0.1f && local.z <= t.length + 0.1f) return true;
    }
    return false;
  }

  void CheckPathOnRoad() {
    Vec3 prev = c_.spawn.position;
    for (size_t i = 0; i < c_.path.size(); ++i) {
      const Vec3 next = c_.path[i].position;
      const float length = engine::Distance(prev, next);
      // Keeps samples at most 1 m apart: a stretch of 12.4 m gets 13 steps and 12 samples between
      // its ends. The ends are left to CheckSpawn and CheckPathPoints, and a stretch of zero
      // length has no samples.
      const int steps = std::max(1, static_cast<int>(std::ceil(length)));
      for (int k = 1; k < steps; ++k) {
        const Vec3 p = engine::Lerp(prev, next, static_cast<float>(k) / static_cast<float>(steps));
        if (!OnFootprint(p)) {
          Error(c_.path[i].line, "point",
                fmt::format("the path to point {} leaves the road near {}: add points along the road", i, P(p)));
          // One message per stretch is enough; the next stretch is still checked.
          break;
        }
      }
      prev = next;
    }
  }

  // Has no range check: every jump must carry a valid index into the course's track.
  const TrackSegment& Gap(const CourseJump& j) const { return c_.track[static_cast<size_t>(j.gapSegment)]; }

  void CheckJumps() {
    for (const auto& j : c_.jumps) {
      const TrackSegment& gap = Gap(j);
      // The landing must work for a rider who is a little slow or fast as well. The first speed
      // that fails ends the loop, so a jump gets at most one message.
      for (float v : {j.speed - kJumpSpeedTolerance, j.speed, j.speed + kJumpSpeedTolerance}) {
        const JumpFlight f = FlyJump(c_, j, v);
        const std::string at = fmt::format("at {:g} m/s", v);
        if (!f.landed) {
          // Below the far edge when it gets there: it fell into the gap.
          const float horizontal = std::sqrt(f.launch.x * f.launch.x + f.launch.z * f.launch.z);
          // Dividing the gap by the horizontal launch speed gives the moment the bike is level
          // with the far side: 20 m at 16 m/s is 1.25 s. Its height then is compared with the
          // gap's end; a positive result means it is too low and fell in.
          const float below = gap.end.y - f.At(gap.length / horizontal).y;
          Error(j.line, "speed",
                below > 0
                    ? fmt::format("{} the bike drops into the gap: it reaches the far side {:.1f} m below the landing",
                                  at, below)
                    : fmt::format("{} the bike finds nothing to land on", at));
          break;
        }
        const SolidBox& s = c_.solids[static_cast<size_t>(f.solid)];
        // A valid landing is a piece later in the track than the gap and on the same chain. The
        // comparison comes first so that a solid with a negative segment is never used as an
        // index.
        const bool landingSide =
            s.segment > j.gapSegment && c_.track[static_cast<size_t>(s.segment)].chain == gap.chain;
        if (!landingSide) {
          Error(j.line, "speed",
                fmt::format("{} the bike hits the piece on line {} instead of the landing", at, s.line));
          break;
        }
        if (!f.onTop) {
          Error(j.line, "speed",
                fmt::format("{} the bike hits the front of the landing (line {}): lower it or take off faster", at,
                            s.line));
          break;
        }
        const float past = f.distance - gap.length;
        // The edge belongs to the piece directly after the gap, so the margin applies to that
        // piece alone. With a 20 m gap, a flight of 21.5 m lands 1.5 m past the edge. Landing on a
        // later piece is already well clear of it.
        if (s.segment == j.gapSegment + 1 && past < kLandingEdgeMargin) {
          Error(j.line, "speed",
                fmt::format("{} the bike touches down {:.1f} m past the landing's edge (at least {:g})", at, past,
                            kLandingEdgeMargin));
          break;
        }
        if (f.normalSpeed > kMaxLandingImpact) {
          Error(j.line, "speed",
                fmt::format("{} the bike comes down at {:.1f} m/s into the surface on line {} (at most {:g}): lengthen "
                            "or steepen the landing",
                            at, f.normalSpeed, s.line, kMaxLandingImpact));
          break;
        }
      }
    }
    for (size_t i = 0; i < c_.track.size(); ++i) {
      const TrackSegment& t = c_.track[i];
      // Gaps with a take-off speed are left out; the rest have to be crossed by a spline ride.
      if (t.kind != TrackSegment::Kind::kGap || t.speed > 0) continue;
      if (!Bridged(static_cast<int>(i)))
        Error(t.line, "speed", "missing: give the take-off speed, or let an Animate zone's spline ride cross the gap");
    }
  }

  // The spline's last point decides: it must lie above a piece that comes after the gap on the
  // same chain.
  bool Bridged(int gapSegment) const {
    const TrackSegment& gap = c_.track[static_cast<size_t>(gapSegment)];
    for (const auto* z : c_.ZonesOf(ZoneKind::kAnimate)) {
      const CourseSpline* s = c_.FindSpline(z->spline);
      // A missing or empty spline is passed over silently here because CheckSplineRide reports it
      // for the same zone.
      if (!s || s->points.empty()) continue;
      const auto hit = SurfaceBelow(c_, s->points.back());
      if (!hit) continue;
      const SolidBox& landing = c_.solids[static_cast<size_t>(hit->solid)];
      if (landing.segment > gapSegment && c_.track[static_cast<size_t>(landing.segment)].chain == gap.chain)
        return true;
    }
    return false;
  }

  void CheckRunUps() {
    for (const auto& j : c_.jumps) {
      const TrackSegment& gap = Gap(j);
      // Becomes the path point closest before the take-off on the jump's own chain, which is where
      // a fallen bike is put back. The 0.01 m leaves out a point on the take-off itself.
      const PathPoint* last = nullptr;
      for (const auto& p : c_.path)
        if (p.chain == gap.chain && p.along < gap.along - 0.01f && (!last || p.along > last->along)) last = &p;
      if (!last) {
        Error(j.line, "gap", "no path point before the take-off: a fallen bike could not be put back in front of it");
        continue;
      }
      // Becomes the nearest earlier jump on the same chain. If the last path point lies before
      // that one, a rider who falls at this jump would have to repeat the other first.
      const CourseJump* before = nullptr;
      for (const auto& other : c_.jumps) {
        const TrackSegment& g = Gap(other);
        if (g.chain == gap.chain && g.along < gap.along && (!before || g.along > Gap(*before).along)) before = &other;
      }
      if (before && last->along < Gap(*before).along) {
        Error(
            j.line, "gap",
            fmt::format("no path point between this take-off and the jump on line {}: each jump needs its own stretch",
                        before->line));
        continue;
      }
      // Both distances are measured along the chain, not in a straight line, so bends in the
      // approach count with their full length.
      const float runUp = gap.along - last->along;
      const float needed = RunUpNeeded(j.speed);
      if (runUp < needed)
        Error(j.line, "gap",
              fmt::format("the last path point before the take-off (line {}) is {:.0f} m from it; a bike put back "
                          "there needs {:.0f} m to reach {:g} m/s",
                          last->line, runUp, std::ceil(needed), j.speed));
    }
  }

  void CheckFinish() {
    const ZoneKind kind = race_ ? ZoneKind::kFinishLine : ZoneKind::kFinish;
    const std::string field = fmt::format("zone {}", ZoneTag(kind));
    const auto finishes = c_.ZonesOf(kind);
    if (finishes.empty()) {
      Error(end_, field,
            race_ ? "missing: a race course needs a finish line"
                  : "missing: a career or racing course needs a finish zone");
      return;
    }
    // The message goes to the second zone found; the checks below go on with the first.
    if (finishes.size() > 1) Error(finishes[1]->line, field, fmt::format("only one {} zone per course", ZoneTag(kind)));
    if (c_.path.size() < 2) return;
    const CourseZone& finish = *finishes.front();
    // Samples 201 points including both ends, so a 150 m stretch, the longest CheckPathPoints
    // accepts, is tested every 0.75 m.
    auto crosses = [&](Vec3 a, Vec3 b) {
      for (int k = 0; k <= 200; ++k)
        if (finish.Contains(engine::Lerp(a, b, static_cast<float>(k) / 200.0f))) return true;
      return false;
    };
    const size_t n = c_.path.size();
    if (!crosses(c_.path[n - 2].position, c_.path[n - 1].position))
      Error(finish.line, field,
            fmt::format(
                "the path's last stretch (point {} to {}) must run through it: the last point is only ever a target",
                n - 2, n - 1));
    Vec3 prev = c_.spawn.position;
    // Covers the stretches before the last one. With 5 points these end at points 0 to 3, while 3
    // to 4 is the one that must cross. As crosses includes the ends, a zone that already holds
    // point 3 is reported as too early.
    for (size_t i = 0; i + 1 < n; ++i) {
      if (crosses(prev, c_.path[i].position)) {
        Error(finish.line, field, fmt::format("the path reaches it before point {}: it would end the level early", i));
        break;
      }
      prev = c_.path[i].position;
    }
  }

  void CheckFallZones() {
    for (const auto& z : c_.zones) {
      if (!IsFallZone(z)) continue;
      auto report = [&](Vec3 p, std::string_view what) {
        Error(z.line, ZoneField(z), fmt::format("covers {} at {}: the bike would be put back there", what, P(p)));
      };
      // Limits a zone to one message, taken from the first thing found in the order path points,
      // road, flights.
      bool bad = false;
      for (size_t i = 0; i < c_.path.size() && !bad; ++i)
        if (z.Contains(c_.path[i].position)) {
          report(c_.path[i].position, fmt::format("path point {}", i));
          bad = true;
        }
      for (const auto& t : c_.track) {
        // Gaps are skipped because a fall zone is expected to lie in them.
        if (bad || t.kind == TrackSegment::Kind::kGap) continue;
        // Walks the piece in steps of 1 m and tests two heights at each, close to the surface and
        // at twice the point height, to catch both a zone that rises through the road and one that
        // hangs low over it.
        for (float s = 0; s <= t.length && !bad; s += 1.0f)
          for (float h : {0.3f, 2 * c_.pointHeight})
            if (const Vec3 p = t.At(s).position + Vec3{0, h, 0}; !bad && z.Contains(p)) {
              report(p, fmt::format("the road of line {}", t.line));
              bad = true;
            }
      }
      for (const auto& j : c_.jumps) {
        if (bad) break;
        // The slow flight dips lowest and the fast one reaches farthest, so a zone that clears the
        // nominal flight can still catch one of them.
        for (float v : {j.speed - kJumpSpeedTolerance, j.speed, j.speed + kJumpSpeedTolerance}) {
          const JumpFlight f = FlyJump(c_, j, v);
          for (const Vec3& p : f.samples)
            if (!bad && z.Contains(p + Vec3{0, c_.pointHeight, 0})) {
              report(p, fmt::format("the flight of the jump on line {} at {:g} m/s", j.line, v));
              bad = true;
            }
        }
      }
    }
  }

  void CheckZone(const CourseZone& z) {
    switch (z.kind) {
      case ZoneKind::kFlip:
      case ZoneKind::kFlip3:
        CheckFlip(z);
        break;
      case ZoneKind::kForce:
        // A negative chain means the zone has no position along the track, so there is no distance
        // to a take-off to measure.
        if (z.chain >= 0)
          for (const auto& j : c_.jumps) {
            const TrackSegment& gap = Gap(j);
            const float ahead = gap.along - z.along;
            // Distances from -1 count too, so a zone up to 1 m beyond the take-off is still
            // treated as being before it.
            if (gap.chain == z.chain && ahead >= -1 && ahead < kForceClearance)
              Error(z.line, ZoneField(z),
                    fmt::format("the jump on line {} takes off {:.0f} m after it (at least {:g}): a push changes the "
                                "take-off speed its landing is built for",
                                j.line, ahead, kForceClearance));
          }
        break;
      case ZoneKind::kFinalJump:
        if (z.camOffset.Length() < 3) Error(z.line, "cam", "the camera sits in the zone: move it at least 3 m away");
        for (const auto& s : c_.solids)
          if (s.Contains(z.CameraPosition())) {
            Error(z.line, "cam",
                  fmt::format("the camera at {} is inside the solid of line {}", P(z.CameraPosition()), s.line));
            // Leaves the loop over the solids, not the switch: one solid around the camera is
            // enough to report.
            break;
          }
        break;
      case ZoneKind::kAnimate:
        CheckSplineRide(z);
        break;
      default:
        break;
    }
  }

  // The steps build on each other, so the first failure returns: heading, a jump that passes
  // through, a straight approach, enough air time at three speeds and, for the twist, distance
  // from the lip.
  void CheckFlip(const CourseZone& z) {
    const bool twist = z.kind == ZoneKind::kFlip3;
    const float needed = twist ? kTwistAirTime : kFlipAirTime;
    if (OffHeadingZero(z.yaw) > kHeadingTolerance) {
      Error(z.line, ZoneField(z),
            fmt::format("stands at heading {:g}: flips turn the bike to heading 0, so the zone and its straight must "
                        "run along yaw 0",
                        z.yaw));
      return;
    }
    // Gives the seconds from take-off to the first flight sample inside the zone, or nothing if
    // the flight misses it. Samples are raised by the point height, as in CheckFallZones.
    auto entry = [&](const JumpFlight& f) -> std::optional<float> {
      for (size_t i = 0; i < f.samples.size(); ++i)
        if (z.Contains(f.samples[i] + Vec3{0, c_.pointHeight, 0}))
          return static_cast<float>(i) * JumpFlight::kSampleStep;
      return std::nullopt;
    };
    const CourseJump* jump = nullptr;
    // Takes the first jump in course order whose nominal flight enters the zone; the slower and
    // faster flights are tested further down.
    for (const auto& j : c_.jumps)
      if (!jump && entry(FlyJump(c_, j, j.speed))) jump = &j;
    if (!jump) {
      Error(z.line, ZoneField(z),
            fmt::format("no jump flies through it: the bike must be in the air for {:g} s after entering", needed));
      return;
    }
    const TrackSegment& gap = Gap(*jump);
    for (const auto& t : c_.track) {
      // Keeps the pieces that overlap the last kFlipRunUp metres before the gap. Pieces on other
      // chains, from the gap onwards, or ending before that stretch don't matter.
      if (t.chain != gap.chain || t.along >= gap.along || t.along + t.length < gap.along - kFlipRunUp) continue;
      if (OffHeadingZero(t.startYaw) > kHeadingTolerance || OffHeadingZero(t.endYaw) > kHeadingTolerance) {
        Error(z.line, ZoneField(z),
              fmt::format("the {:g} m before its take-off (line {}) must run straight along yaw 0; line {} does not",
                          kFlipRunUp, jump->line, t.line));
        return;
      }
    }
    for (float v : {jump->speed - kJumpSpeedTolerance, jump->speed, jump->speed + kJumpSpeedTolerance}) {
      const JumpFlight f = FlyJump(c_, *jump, v);
      const auto t = entry(f);
      if (!t) {
        Error(z.line, ZoneField(z), fmt::format("at {:g} m/s the bike misses it: make it taller or longer", v));
        return;
      }
      // What counts is the air time left after entering, not the whole flight: entering at 0.6 s
      // of a 2.4 s flight leaves 1.8 s.
      if (f.time - *t < needed) {
        Error(z.line, ZoneField(z),
              fmt::format("at {:g} m/s the bike is in the air {:.2f} s after entering it, {:g} s needed", v,
                          f.time - *t, needed));
        return;
      }
    }
    if (twist) {
      // Projects the zone's centre on the jump's heading and takes off half its depth to find its
      // near face: a centre 12 m past the lip and a depth of 6 m make it begin at 9 m. The small
      // allowance below lets a zone placed exactly at the limit pass despite rounding.
      const float start = Dot(z.center - jump->lip, CourseForward(jump->yaw)) - 0.5f * z.size.z;
      if (start < kTwistLipClearance - 1e-3f) {
        Error(z.line, ZoneField(z),
              fmt::format("begins {:.1f} m past the lip of the jump on line {}; at least {:g} m: a wheel still on "
                          "the kicker when the twist turns the bike throws it sideways",
                          start, jump->line, kTwistLipClearance));
        return;
      }
    }
  }

  void CheckSplineRide(const CourseZone& z) {
    const CourseSpline* s = c_.FindSpline(z.spline);
    if (!s) {
      Error(z.line, "spline", fmt::format("no spline named '{}'", z.spline));
      return;
    }
    // Drops repeated neighbours, because the end heading below comes from the last two points and
    // two equal ones would have no direction.
    std::vector<Vec3> distinct;
    for (const Vec3& p : s->points)
      if (distinct.empty() || engine::Distance(distinct.back(), p) > 0.01f) distinct.push_back(p);
    if (distinct.size() < 2) {
      Error(s->line, "spline", fmt::format("'{}' needs at least 2 distinct points", s->name));
      return;
    }
    // Half the zone's diagonal plus 3 m: a zone of 4 by 3 by 12 m has a diagonal of 13 m, so the
    // spline may start up to 9.5 m from its centre.
    const float reach = 0.5f * z.size.Length() + 3;
    if (engine::Distance(distinct.front(), z.center) > reach)
      Error(z.line, "spline",
            fmt::format("'{}' starts {:.0f} m from the zone: the ride would snap the bike there", s->name,
                        engine::Distance(distinct.front(), z.center)));
    const Vec3 dir = distinct.back() - distinct[distinct.size() - 2];
    // With x first, 0 degrees points along +z and 90 along +x. Any climb or drop in the last
    // stretch is ignored.
    const float heading = std::atan2(dir.x, dir.z) * engine::kRad2Deg;
    std::string why;
    if (!StandsOnLevelRoad(distinct.back(), heading, c_.pointHeight, c_.pointHeight + 1, why)) {
      Error(z.line, "spline", fmt::format("'{}' must end over level road: its last point {}", s->name, why));
      return;
    }
    // Can be used without a test, since StandsOnLevelRoad has just found a surface under the same
    // point.
    const auto hit = SurfaceBelow(c_, distinct.back());
    const SolidBox& road = c_.solids[static_cast<size_t>(hit->solid)];
    // A road may be ridden either way. A ride ending at 275 over a road at 90 is 175 off one way
    // but 5 off the other, so it passes.
    if (YawDifference(heading, road.yaw) > kSplineEndHeading &&
        YawDifference(heading, road.yaw + 180) > kSplineEndHeading)
      Error(z.line, "spline",
            fmt::format("'{}' ends heading {:.0f} over a road heading {:g}: the bike would leave the ride sideways",
                        s->name, heading, road.yaw));
  }

  // Opponents and the FinishAI zone need each other; a course with neither is fine and ends here
  // without a message.
  void CheckOpponents() {
    const auto goals = c_.ZonesOf(ZoneKind::kFinishAI);
    if (goals.size() > 1) Error(goals[1]->line, "zone FinishAI", "only one FinishAI zone per course");
    if (!goals.empty() && c_.opponents.empty())
      Error(goals.front()->line, "zone FinishAI", "no opponent rides to it: add an opponent");
    if (goals.empty() && !c_.opponents.empty())
      Error(c_.opponents.front().line, "opponent", "no FinishAI zone to ride to: add one at the finish");
    if (goals.empty()) return;
    const float playerTime = EstimatedRideTime(c_);
    for (const auto& o : c_.opponents) {
      if (o.route.size() < 2 || !goals.front()->Contains(o.route.back())) {
        Error(o.line, "opponent", "its ride along the first track never reaches the FinishAI zone");
        continue;
      }
      float length = 0;
      for (size_t i = 1; i < o.route.size(); ++i) length += engine::Distance(o.route[i - 1], o.route[i]);
      // Route length over a constant speed: 600 m at 12 m/s takes 50 s, which is an error if the
      // player's estimate is longer.
      const float arrival = length / o.speed;
      if (arrival < playerTime)
        Error(o.line, "speed",
              fmt::format("the opponent arrives after {:.0f} s, before a rider at {:g} m/s ({:.0f} s): slow it down",
                          arrival, kModerateSpeed, playerTime));
    }
  }

  // The race's grid and routes: 2 to 5 opponents, each starting on level road
  // and riding its route over the road and through the finish line.
  void CheckRacers() {
    // A wrong number of opponents is reported at the last one, or at the end of the course if
    // there are none.
    const int end = c_.opponents.empty() ? end_ : c_.opponents.back().line;
    if (c_.opponents.size() < kMinRaceOpponents || c_.opponents.size() > kMaxRaceOpponents)
      Error(end, "opponent",
            fmt::format("{} opponent(s); a race has {} to {}", c_.opponents.size(), kMinRaceOpponents,
                        kMaxRaceOpponents));
    const auto lines = c_.ZonesOf(ZoneKind::kFinishLine);
    for (size_t i = 0; i < c_.opponents.size(); ++i) {
      const CourseOpponent& o = c_.opponents[i];
      std::string why;
      if (!StandsOnLevelRoad(o.spawn.position, o.spawn.yaw, c_.pointHeight, c_.pointHeight + 0.5f, why))
        Error(o.line, "opponent", fmt::format("its grid place {}", why));
      // Compares with earlier opponents only, so a pair that is too close is reported once, on the
      // later line.
      for (size_t k = 0; k < i; ++k)
        if (engine::Distance(o.spawn.position, c_.opponents[k].spawn.position) < kGridSpacing)
          Error(o.line, "opponent",
                fmt::format("its grid place is within {:g} m of the opponent on line {}", kGridSpacing,
                            c_.opponents[k].line));
      if (engine::Distance(o.spawn.position, c_.spawn.position) < kGridSpacing)
        Error(o.line, "opponent", fmt::format("its grid place is within {:g} m of the spawn", kGridSpacing));
      bool crosses = false;
      for (size_t k = 0; k < o.route.size() && !lines.empty(); ++k)
        crosses = crosses || lines.front()->Contains(o.route[k]);
      // Without a finish line this stays quiet, as CheckFinish has already reported it missing.
      if (!lines.empty() && !crosses) Error(o.line, "opponent", "its route never crosses the finish line");
      // The last waypoint is the track's very end, on the edge of its last piece;
      // one point right above a crest's ridge is over neither ramp's face.
      auto offRoad = [&](Vec3 p) { return !SurfaceBelow(c_, p - Vec3{0, c_.pointHeight - 0.05f, 0}) && !OverGap(p); };
      // Two neighbouring waypoints must both be off the road to count, which forgives a single one
      // over a ridge. With 6 waypoints the last pair is 3 and 4, so the final one is left out;
      // adding 2 to k rather than subtracting from the size avoids unsigned wraparound on short
      // routes.
      for (size_t k = 0; k + 2 < o.route.size(); ++k) {
        const Vec3 p = o.route[k];
        if (offRoad(p) && offRoad(o.route[k + 1])) {
          Error(o.line, "side", fmt::format("its route leaves the road at {}", P(p)));
          break;
        }
      }
    }
  }

  // Needed because SurfaceBelow finds nothing over a gap, where a route may rightly pass. The half
  // metre at both ends covers waypoints near the edges.
  bool OverGap(Vec3 p) const {
    for (const auto& t : c_.track)
      if (t.kind == TrackSegment::Kind::kGap) {
        const Vec3 d = p - t.start;
        const Vec3 f = CourseForward(t.startYaw);
        const float along = Dot(Vec3{d.x, 0, d.z}, f);
        if (along >= -0.5f && along <= t.length + 0.5f && std::abs(Dot(d, CourseRight(t.startYaw))) <= 0.5f * t.width)
          return true;
      }
    return false;
  }

  // The race's zones belong to race courses, and a race has no FinishAI or finish zone of the stunt rider.
  void CheckRaceZones() {
    for (const auto& z : c_.zones) {
      const bool raceOnly = z.kind == ZoneKind::kAiCollider || z.kind == ZoneKind::kFinishLine;
      if (raceOnly && !race_) Error(z.line, ZoneField(z), "only on a race course (mode race)");
      if (race_ && (z.kind == ZoneKind::kFinishAI || z.kind == ZoneKind::kFinish))
        Error(z.line, ZoneField(z), "not on a race course: the finishline zone ends the race");
    }
  }

  const CourseData& c_;
  // Initialised from c_, so it has to stay declared after it: members are set up in order of
  // declaration.
  const bool race_ = c_.mode == CourseMode::kRace;
  int end_;
  std::vector<CourseError>& errors_;
};

}  // namespace

// The distance v * v / 2a to reach a speed from standstill, plus the margin. Twice the speed needs
// four times the distance before the margin.
float RunUpNeeded(float speed) { return speed * speed / (2 * kRunUpAcceleration) + kRunUpMargin; }

float EstimatedRideTime(const CourseData& course) { return course.PathLength() / kModerateSpeed; }

// A quarter more than the estimated ride plus 15 s: an estimate of 60 s needs a timer of at least
// 90 s.
float MinimumTimer(const CourseData& course) { return 1.25f * EstimatedRideTime(course) + 15.0f; }

// Finds the nearest solid whose top lies under the point, at any depth, or nothing if there is
// none.
std::optional<SurfaceHit> SurfaceBelow(const CourseData& course, Vec3 point) {
  std::optional<SurfaceHit> best;
  for (size_t i = 0; i < course.solids.size(); ++i) {
    const SolidBox& s = course.solids[i];
    // Works in the solid's own axes, so over a ramp the height is measured square to its surface,
    // not straight down.
    const Vec3 local = s.ToLocal(point);
    if (std::abs(local.x) > 0.5f * s.size.x || std::abs(local.z) > 0.5f * s.size.z) continue;
    const float height = local.y - 0.5f * s.size.y;
    // Solids whose top is above the point are skipped; the 5 cm lets a point that sits slightly in
    // the surface still find it.
    if (height < -0.05f) continue;
    // Where a level road meets a ramp both are under the point: the level one counts.
    const bool level = std::abs(s.pitch) <= kLevelPitch;
    const bool tie = best && std::abs(height - best->height) < 0.02f;
    const bool bestLevel = best && std::abs(course.solids[static_cast<size_t>(best->solid)].pitch) <= kLevelPitch;
    // Within 2 cm a level solid replaces a sloping one even if slightly farther: level at 1.01 m
    // wins over a ramp at 1.00 m, whichever comes first in the list. Between two of the same sort
    // the earlier stays.
    if (!best || (tie ? level && !bestLevel : height < best->height)) best = SurfaceHit{static_cast<int>(i), height};
  }
  return best;
}

// Adds to `errors` without clearing it, so problems found earlier by the caller are kept.
void ValidateCourse(const CourseData& course, int endLine, std::vector<CourseError>& errors) {
  Validator(course, endLine, errors).Run();
}

}  // namespace airtime
