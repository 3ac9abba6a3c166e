#pragma once
// Small vector helpers the controllers, drivers and cameras share.

#include "engine/core/math.h"

namespace engine {

inline Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) { return v - normal * Dot(v, normal); }
// Horizontal heading of a rotation, read from its right axis so that a pitch
// (even a full loop) leaves it alone; +Z when the right axis is vertical.
Vec3 HeadingOf(Quat rotation);
// Angle in degrees from `from` to `to` about world up (positive turns right), both horizontal.
float SignedYawDegrees(Vec3 from, Vec3 to);
// The constant angular velocity (rad/s, world axes) that turns `from` into `to` in `seconds`.
Vec3 AngularVelocityBetween(Quat from, Quat to, float seconds);
// Exponential smoothing factor for a sharpness (1/s) over dt.
float SmoothFactor(float sharpness, float dt);

}  // namespace engine
