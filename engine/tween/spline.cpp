/*
 * Builds a curve once and then answers questions about it by distance. The constructor filters the
 * points, stores the knots of each segment, then samples the curve into a running table of arc
 * lengths. Queries wrap or clamp a distance, search that table for a curve parameter and evaluate
 * the segment it falls in. Too few points leave both tables empty and the length 0, so public
 * queries check valid() before touching them.
 */
#include "engine/tween/spline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

constexpr int kSamples = 64;  // per segment, for the arc-length table
constexpr float kSamePoint = 1e-5f;

// Linear interpolation that gives a at ta and b at tb, and extrapolates outside them. The two must
// differ, which is why the constructor puts a floor under its knot steps.
Vec3 Mix(Vec3 a, Vec3 b, float ta, float tb, float t) {
  const float span = tb - ta;
  return a * ((tb - t) / span) + b * ((t - ta) / span);
}

}  // namespace

Spline::Spline(std::vector<Vec3> points, bool closed) : closed_(closed) {
  // Each point is compared with the last one kept, not the last one read, so a run of tiny steps
  // is dropped until it has moved far enough in total.
  for (const Vec3& p : points)
    if (points_.empty() || Distance(points_.back(), p) > kSamePoint) points_.push_back(p);
  while (closed_ && points_.size() > 1 && Distance(points_.back(), points_.front()) <= kSamePoint) points_.pop_back();

  const size_t needed = closed_ ? 3 : 2;
  if (points_.size() < needed) return;
  const size_t segments = SegmentCount();
  // Centripetal knots: spacing by the square root of each chord (Barry and Goldman's pyramid).
  auto knot = [](Vec3 a, Vec3 b) { return std::max(std::sqrt(Distance(a, b)), 1e-4f); };
  segments_.reserve(segments);
  for (size_t i = 0; i < segments; ++i) {
    const long s = static_cast<long>(i);
    Segment g{ControlPoint(s - 1), ControlPoint(s), ControlPoint(s + 1), ControlPoint(s + 2), 0, 0, 0};
    g.t1 = 0 + knot(g.p0, g.p1);
    g.t2 = g.t1 + knot(g.p1, g.p2);
    g.t3 = g.t2 + knot(g.p2, g.p3);
    segments_.push_back(g);
  }
  // Evaluate reads segments_, so the table can only be filled after the loop above. Two segments
  // give 129 entries, with entry 64 at the second control point.
  cumulative_.reserve(segments * kSamples + 1);
  cumulative_.push_back(0);
  Vec3 prev = points_.front();
  for (size_t i = 1; i <= segments * kSamples; ++i) {
    Vec3 p = Evaluate(static_cast<double>(i) / kSamples);
    cumulative_.push_back(cumulative_.back() + Distance(prev, p));
    prev = p;
  }
  length_ = cumulative_.back();
}

Spline Spline::FromChildren(const Transform& parent, bool closed) {
  std::vector<Vec3> points;
  for (int i = 0; i < parent.childCount(); ++i) {
    Transform* child = parent.GetChild(i);
    if (child && child->gameObject().activeInHierarchy()) points.push_back(child->position());
  }
  return Spline(std::move(points), closed);
}

size_t Spline::SegmentCount() const { return closed_ ? points_.size() : points_.size() - 1; }

Vec3 Spline::ControlPoint(long index) const {
  const long n = static_cast<long>(points_.size());
  // The second modulo handles negative indices: with 4 points, -1 % 4 is -1, plus 4 is 3, the last
  // point.
  if (closed_) return points_[static_cast<size_t>(((index % n) + n) % n)];
  // Mirrored phantom points beyond the ends keep the end segments straight-ish.
  if (index < 0) return points_[0] * 2.0f - points_[1];
  if (index >= n) return points_[n - 1] * 2.0f - points_[n - 2];
  return points_[static_cast<size_t>(index)];
}

Vec3 Spline::Evaluate(double param) const {
  const size_t segments = SegmentCount();
  param = std::clamp(param, 0.0, static_cast<double>(segments));
  long s = static_cast<long>(param);
  // The very end belongs to the last segment: with 3 segments, 3.0 becomes segment 2 with u = 1
  // instead of indexing past the array.
  if (s >= static_cast<long>(segments)) s = static_cast<long>(segments) - 1;
  const float u = static_cast<float>(param - static_cast<double>(s));
  const Segment& g = segments_[static_cast<size_t>(s)];
  const Vec3 p0 = g.p0, p1 = g.p1, p2 = g.p2, p3 = g.p3;
  // Returning the control points themselves makes neighbouring segments meet without rounding
  // error.
  if (u <= 0) return p1;
  if (u >= 1) return p2;
  const float t0 = 0, t1 = g.t1, t2 = g.t2, t3 = g.t3;
  const float t = t1 + (t2 - t1) * u;
  const Vec3 a1 = Mix(p0, p1, t0, t1, t), a2 = Mix(p1, p2, t1, t2, t), a3 = Mix(p2, p3, t2, t3, t);
  const Vec3 b1 = Mix(a1, a2, t0, t2, t), b2 = Mix(a2, a3, t1, t3, t);
  return Mix(b1, b2, t1, t2, t);
}

float Spline::WrapDistance(float distance) const {
  if (!std::isfinite(distance)) return 0;
  if (!closed_) return std::clamp(distance, 0.0f, length_);
  // fmod keeps the sign of its input: on a length of 10, -3 stays -3 and is then lifted to 7.
  // Callers have checked valid(), so the divisor is above zero.
  float d = std::fmod(distance, length_);
  return d < 0 ? d + length_ : d;
}

double Spline::ParamAtDistance(float distance) const {
  const float d = WrapDistance(distance);
  // Finds the first sample beyond d; the one before it opens the interval to interpolate in.
  auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), d);
  size_t i = it == cumulative_.begin() ? 0 : static_cast<size_t>(it - cumulative_.begin()) - 1;
  // At the full length the search runs off the table. With 65 entries, i drops from 64 to 63 and
  // frac becomes 1, so i + 1 stays in range.
  i = std::min(i, cumulative_.size() - 2);
  const float span = cumulative_[i + 1] - cumulative_[i];
  const double frac = span > 0 ? std::clamp((d - cumulative_[i]) / span, 0.0f, 1.0f) : 0.0;
  return (static_cast<double>(i) + frac) / kSamples;
}

Vec3 Spline::PointAtDistance(float distance) const {
  if (points_.empty()) return {};
  if (!valid()) return points_.front();
  return Evaluate(ParamAtDistance(distance));
}

Vec3 Spline::DirectionAtDistance(float distance) const {
  if (!valid()) return Vec3::Forward();
  const double param = ParamAtDistance(distance);
  // Half a sample to either side, giving a central difference for the tangent.
  const double h = 0.5 / kSamples;
  const double top = static_cast<double>(SegmentCount());
  double a = param - h, b = param + h;
  if (!closed_) {
    a = std::max(a, 0.0);
    b = std::min(b, top);
  }
  // On a closed curve the samples step across the seam, so the direction there blends the last and
  // first segments.
  auto at = [&](double p) { return closed_ ? Evaluate(p < 0 ? p + top : (p > top ? p - top : p)) : Evaluate(p); };
  Vec3 dir = (at(b) - at(a)).Normalized();
  return dir.SqrLength() > 0 ? dir : (points_.back() - points_.front()).Normalized();
}

float Spline::DistanceOfPoint(size_t index) const {
  if (!valid() || index >= points_.size()) return 0;
  // Control points fall on whole segments, so index 2 reads entry 128 without a search.
  return cumulative_[index * kSamples];
}

}  // namespace engine
