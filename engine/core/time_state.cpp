#include "engine/core/time_state.h"

#include <algorithm>

namespace engine {

FixedStepClock::Advance FixedStepClock::advance(double scaledDt) {
  accumulator_ += std::max(0.0, scaledDt);
  // A hair of tolerance: sixty additions of 1/60 must make sixty steps.
  constexpr double kEpsilon = 1e-9;
  Advance a;
  while (accumulator_ + kEpsilon >= fixedDt_ && a.steps < maxSteps_) {
    accumulator_ -= fixedDt_;
    ++a.steps;
  }
  if (accumulator_ + kEpsilon >= fixedDt_) accumulator_ = 0;  // dropped steps
  accumulator_ = std::max(0.0, accumulator_);
  a.alpha = accumulator_ / fixedDt_;
  return a;
}

double FrameTimer::Tick() {
  double t = now_();
  if (last_ < 0) {
    last_ = t;
    return 0;
  }
  double dt = std::clamp(t - last_, 0.0, maxDt_);
  last_ = t;
  return dt;
}

}  // namespace engine
