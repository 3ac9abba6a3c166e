#pragma once
// Easing curves for tweens: progress in [0, 1] to eased progress, 0 and 1 fixed.

namespace engine {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
};

// Eased progress for `t`, which is clamped to [0, 1].
float ApplyEase(Ease ease, float t);

}  // namespace engine
