/*
 * Advances a distance along the spline each frame and moves the object to the matching point. The
 * setters and Update all change distance_ and then call Place, except SetSpline, which only resets
 * the state and leaves the object where it is until a later call places it.
 */
#include "engine/tween/spline_mover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time_state.h"

namespace engine {

void SplineMover::SetSpline(Spline spline) {
  spline_ = std::move(spline);
  distance_ = 0;
  reachedEnd_ = false;
  if (!spline_.valid())
    LogError("SplineMover on '{}': the spline has {} distinct point(s) and needs {}; the object stays put", name(),
             spline_.points().size(), spline_.closed() ? 3 : 2);
}

void SplineMover::SetPosition(float normalised) {
  if (!std::isfinite(normalised)) {
    LogError("SplineMover on '{}': position {} refused; using 0", name(), normalised);
    normalised = 0;
  }
  SetDistance(normalised * spline_.length());
}

void SplineMover::SetDistance(float distance) {
  if (!std::isfinite(distance)) {
    LogError("SplineMover on '{}': distance {} refused; using 0", name(), distance);
    distance = 0;
  }
  distance_ = std::clamp(distance, 0.0f, spline_.length());
  // Cleared even when the new distance is the end itself, so the next arrival notifies again.
  reachedEnd_ = false;
  Place();
}

void SplineMover::Update() {
  const float dt = time().deltaTime;
  // Written as !(dt > 0) so that NaN is refused along with zero and negative steps.
  if (!spline_.valid() || !(dt > 0) || !std::isfinite(speed) || speed == 0) return;
  const float length = spline_.length();
  const bool forward = speed > 0;
  float d = distance_ + speed * dt;
  const bool arrived = forward ? d >= length : d <= 0;
  bool notify = false;
  if (!arrived) {
    reachedEnd_ = false;
  } else if (loop) {
    // Keeps the overshoot: on a length of 10, 12 becomes 2, and riding backwards -3 becomes 7.
    d = std::fmod(d, length);
    if (d < 0) d += length;
    notify = true;
  } else {
    d = forward ? length : 0;
    // Later frames at the end arrive again, but the flag is already set and they stay silent.
    notify = !reachedEnd_;
    reachedEnd_ = true;
  }
  distance_ = d;
  Place();
  // Called last, so a callback that repositions the mover is not overwritten by this frame.
  if (notify && onEndReached) onEndReached();
}

void SplineMover::Place() {
  if (!spline_.valid()) return;
  Transform& t = transform();
  const Vec3 point = spline_.PointAtDistance(distance_);
  if (!orientToPath) {
    t.SetPosition(point);
    return;
  }
  Vec3 dir = spline_.DirectionAtDistance(distance_);
  if (speed < 0) dir = -dir;
  t.SetPositionAndRotation(point, Quat::LookRotation(dir));
}

}  // namespace engine
