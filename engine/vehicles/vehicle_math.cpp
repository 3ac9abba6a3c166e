/*
 * Geometry and smoothing helpers that return a fixed fallback instead of dividing by a near-zero
 * length or time.
 */
#include "engine/vehicles/vehicle_math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vec3 HeadingOf(Quat rotation) {
  Vec3 right = rotation * Vec3::Right();
  right.y = 0;
  if (right.SqrLength() < 1e-6f) {
    Vec3 fwd = rotation * Vec3::Forward();
    fwd.y = 0;
    return fwd.SqrLength() < 1e-6f ? Vec3::Forward() : fwd.Normalized();
  }
  // Upside down in a loop, forward points back along the ground but right is unchanged; +X crossed
  // with up gives +Z.
  return Cross(right.Normalized(), Vec3::Up());
}

float SignedYawDegrees(Vec3 from, Vec3 to) {
  from.y = 0;
  to.y = 0;
  if (from.SqrLength() < 1e-12f || to.SqrLength() < 1e-12f) return 0;
  // Turning right about +Y takes +Z toward +X.
  const float cross = from.z * to.x - from.x * to.z;
  return std::atan2(cross, Dot(from, to)) * kRad2Deg;
}

Vec3 AngularVelocityBetween(Quat from, Quat to, float seconds) {
  if (!(seconds > 0)) return {};
  Quat d = (to * from.Inverse()).Normalized();
  // A quaternion and its negative are the same turn; w >= 0 picks the short way, so 270 degrees
  // becomes 90 the other way.
  if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
  const float s = std::sqrt(std::max(0.0f, 1 - d.w * d.w));
  if (s < 1e-7f) return {};
  const float angle = 2 * std::atan2(s, d.w);
  return Vec3{d.x, d.y, d.z} * (angle / (s * seconds));
}

float SmoothFactor(float sharpness, float dt) {
  if (!(dt > 0)) return 0;
  if (!(sharpness > 0)) return 1;  // no smoothing: snap
  // Sharpness 8 over 1/60 s gives 1 - exp(-0.133), about 0.125 of the remaining gap.
  return 1 - std::exp(-sharpness * dt);
}

}  // namespace engine
