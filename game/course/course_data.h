#pragma once
// A stunt course as loaded from its data file: settings, the solid pieces the
// bike rides on, the ride line of each track, path points, trigger zones,
// splines and opponents. Plain values; the builder turns them into objects.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace airtime {

// Which level set a course belongs to.
enum class CourseMode { kCareer, kRacing, kFreeRide, kRace };

// The trigger zones of a course. All but kFinishAI are the rider's zone tags.
enum class ZoneKind {
  kFinish,
  kCollider,
  kForce,
  kFlip,
  kFlip2,
  kFlip3,
  kFlip4,
  kFlip5,
  kFlip6,
  kOldBike,
  kFinalJump,
  kAnimate,
  kFinishAI,
  kAiCollider,  // race: puts a fallen opponent back on its route
  kFinishLine,  // race: the finish line that decides the order
};

// The zone's tag, spelt as the rider tests it ("finish", "flip3", "Animate", "FinishAI").
std::string_view ZoneTag(ZoneKind kind);
// The kind for a tag; empty for an unknown one. Case-sensitive.
std::optional<ZoneKind> ZoneKindFromTag(std::string_view tag);
std::string_view ModeName(CourseMode mode);
std::optional<CourseMode> ModeFromName(std::string_view name);

// Rotation of course objects: pitch about the object's X axis (negative
// tilts the front up), then heading (yaw) about world Y; degrees.
engine::Quat CourseRotation(float yaw, float pitch = 0);
// Unit direction of travel at a heading and a slope (degrees, slope up positive).
engine::Vec3 CourseForward(float yaw, float slope = 0);
// Unit vector to the right of a heading, level.
engine::Vec3 CourseRight(float yaw);

// A solid block: road, ramp, turn segment or free box.
struct SolidBox {
  enum class Kind { kRoad, kRamp, kTurn, kBox };
  Kind kind = Kind::kRoad;
  engine::Vec3 center;
  engine::Vec3 size;  // width (X), thickness (Y), length (Z), in the box's axes
  float yaw = 0;
  float pitch = 0;
  engine::Color color;
  int segment = -1;  // the track segment it belongs to; -1 for a free box
  int line = 0;

  engine::Quat rotation() const { return CourseRotation(yaw, pitch); }
  engine::Vec3 up() const { return rotation() * engine::Vec3::Up(); }
  // Inside the box, shrunk by `margin` on every side.
  bool Contains(engine::Vec3 point, float margin = 0) const;
  // The point in the box's axes, relative to its centre.
  engine::Vec3 ToLocal(engine::Vec3 point) const;
};

// One statement of a track: a stretch of its ride line (on the road surface, centre).
struct TrackSegment {
  enum class Kind { kRoad, kRamp, kTurn, kGap };
  Kind kind = Kind::kRoad;
  int chain = 0;     // which track (0 is the first `start`)
  float along = 0;   // distance along the chain at its start
  float length = 0;  // ride-line length (a gap: its horizontal length)
  engine::Vec3 start;
  engine::Vec3 end;
  float startYaw = 0;
  float endYaw = 0;
  float startSlope = 0;  // degrees, up positive
  float endSlope = 0;
  float width = 8;
  float rise = 0;       // ramp: height gained; gap: minus the drop
  bool curve = false;   // ramp: bends to meet level road at its low end
  float turnAngle = 0;  // turn: degrees, positive to the right
  float radius = 0;     // turn: centre-line radius
  float speed = 0;      // gap: design take-off speed (0: bridged by a spline ride)
  int line = 0;

  struct Sample {
    engine::Vec3 position;
    float yaw = 0;
    float slope = 0;
  };
  // The ride line `s` units from the segment's start (clamped); a gap is a straight line.
  Sample At(float s) const;
};

// A jump: the take-off at the end of the segment before a gap.
struct CourseJump {
  int gapSegment = 0;
  engine::Vec3 lip;  // the road surface where the wheels leave it
  float yaw = 0;
  float slope = 0;  // take-off angle, degrees
  float speed = 0;  // design take-off speed
  int line = 0;
};

struct PathPoint {
  engine::Vec3 position;  // on the ride line, `pointHeight` above the road
  float yaw = 0;
  float speed = 0;  // speed to hold on the way to this point (0: free)
  int chain = 0;
  float along = 0;  // distance along its chain
  int line = 0;
};

struct CourseZone {
  ZoneKind kind = ZoneKind::kCollider;
  engine::Vec3 center;
  engine::Vec3 size;
  float yaw = 0;
  engine::Vec3 force;        // force: relative acceleration given once on entry
  engine::Vec3 camOffset;    // finaljump: camera position in the zone's axes (right, up, forward)
  std::string spline;        // Animate: the spline ride
  float speed = 20;          // Animate: spline speed
  bool freeze = false;       // Animate: stop the bike when the ride ends
  bool useVelocity = false;  // Animate: push the bike forward when the ride ends
  int chain = -1;            // the track it was placed on; -1 when placed with `at`
  float along = 0;           // distance along that track
  int line = 0;

  engine::Quat rotation() const { return CourseRotation(yaw); }
  bool Contains(engine::Vec3 point, float margin = 0) const;
  engine::Vec3 CameraPosition() const { return center + rotation() * camOffset; }
};

struct CourseSpline {
  std::string name;
  std::vector<engine::Vec3> points;
  int line = 0;  // its first point
};

struct CoursePose {
  engine::Vec3 position;
  float yaw = 0;
};

// A rider tagged "opponent" that rides the first track's line to the FinishAI
// zone; on a race course, a bike on the grid that races the whole track.
struct CourseOpponent {
  float speed = 12;
  float side = 0;  // lane offset to the right of the ride line
  int line = 0;
  std::vector<engine::Vec3> route;  // filled by the loader
  float back = 0;                   // race: grid place this far behind the spawn (negative: ahead)
  float cut = 0;                    // race: share of the road it cuts toward the inside of turns
  CoursePose spawn;                 // race: filled by the loader
};

// An object carried along a spline's points, e.g. an intro camera flight.
struct CourseFlyby {
  std::string spline;
  float speed = 1;
  float damping = 1;
  float reach = 1;
  int line = 0;
};

struct CourseData {
  std::string file;
  CourseMode mode = CourseMode::kCareer;
  int level = 0;  // 1 up; 0 for the free-ride course
  std::string title;
  float timer = 120;      // LevelTimer, seconds
  float pointHeight = 1;  // path points, spawn and routes sit this far above the road
  CoursePose spawn;
  CoursePose camera;
  engine::Vec3 effect;  // the completion effect

  std::vector<SolidBox> solids;
  std::vector<TrackSegment> track;
  std::vector<CourseJump> jumps;
  std::vector<PathPoint> path;
  std::vector<CourseZone> zones;
  std::vector<CourseSpline> splines;
  std::vector<CourseOpponent> opponents;
  std::optional<CourseFlyby> flyby;

  const CourseSpline* FindSpline(std::string_view name) const;
  std::vector<const CourseZone*> ZonesOf(ZoneKind kind) const;
  size_t CountZones(ZoneKind kind) const;
  // Length of the path from the spawn through every path point.
  float PathLength() const;
};

// One problem found in a course file.
struct CourseError {
  std::string file;
  int line = 0;
  std::string field;
  std::string reason;

  // "FILE:LINE: field: reason"
  std::string ToString() const;
};

struct CourseLoadResult {
  std::optional<CourseData> course;  // set only when there are no errors
  std::vector<CourseError> errors;

  bool ok() const { return course.has_value() && errors.empty(); }
};

}  // namespace airtime
