/*
 * Maps linear tween progress to eased progress, clamping first so that overshoot lands on an end
 * value.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace engine {

float ApplyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      // The halves meet at the midpoint: 2 * 0.25 and 1 - 2 * 0.25 both give 0.5.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    case Ease::InSine:
      // The end is returned outright because cosine in floating point need not reach exactly zero
      // there.
      return t >= 1 ? 1 : 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return t >= 1 ? 1 : std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return t >= 1 ? 1 : 0.5f * (1 - std::cos(t * kPi));
  }
  return t;
}

}  // namespace engine
