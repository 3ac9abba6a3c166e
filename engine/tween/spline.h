#pragma once
// A smooth curve through control points (centripetal Catmull-Rom, so no
// cusps or loops between close points), measured by arc length so that
// distances along it are world units.

#include <cstddef>
#include <vector>

#include "engine/core/fwd.h"
#include "engine/core/math.h"

namespace engine {

class Spline {
 public:
  Spline() = default;
  // Repeated neighbouring points are dropped. A closed spline runs back to its first point.
  explicit Spline(std::vector<Vec3> points, bool closed = false);
  // Through the world positions of the active direct children of `parent`, in order.
  static Spline FromChildren(const Transform& parent, bool closed = false);

  const std::vector<Vec3>& points() const { return points_; }
  bool closed() const { return closed_; }
  // At least two distinct points (three when closed); an invalid spline has length 0.
  bool valid() const { return length_ > 0; }
  float length() const { return length_; }

  // The point `distance` units along the curve, clamped to its ends (wrapped when closed).
  Vec3 PointAtDistance(float distance) const;
  // The unit direction of travel there.
  Vec3 DirectionAtDistance(float distance) const;
  // The point at a share 0..1 of the length.
  Vec3 PointAt(float normalised) const { return PointAtDistance(normalised * length_); }
  // The distance along the curve of control point `index` (0 if out of range).
  float DistanceOfPoint(size_t index) const;

 private:
  size_t SegmentCount() const;
  Vec3 ControlPoint(long index) const;
  // The curve at a parameter whose whole part is the segment, the rest the share through it.
  Vec3 Evaluate(double param) const;
  double ParamAtDistance(float distance) const;
  float WrapDistance(float distance) const;

  // What Evaluate needs of a segment, worked out once: its four control points and centripetal knots.
  struct Segment {
    Vec3 p0, p1, p2, p3;
    float t1, t2, t3;
  };

  std::vector<Vec3> points_;
  std::vector<Segment> segments_;
  bool closed_ = false;
  std::vector<float> cumulative_;  // arc length at each sample, kSamples per segment
  float length_ = 0;
};

}  // namespace engine
