#pragma once
// Frame time as game code reads it, and the pure clock that turns real
// elapsed time into fixed steps.

#include <cstdint>
#include <functional>

namespace engine {

struct TimeState {
  float timeScale = 1.0f;
  float deltaTime = 0;  // scaled; the fixed step inside FixedUpdate
  float unscaledDeltaTime = 0;
  double time = 0;  // scaled seconds since the world started
  double unscaledTime = 0;
  float fixedDeltaTime = 1.0f / 60.0f;
  double fixedTime = 0;  // scaled time of the last fixed step
  uint64_t frameCount = 0;
  bool inFixedStep = false;
  bool suspended = false;  // the app away or a full-screen ad over it: the scaled clock stands still
};

// Accumulates scaled time and hands out whole fixed steps (Fiedler's
// "Fix Your Timestep"). Pure: no clock is read here.
class FixedStepClock {
 public:
  struct Advance {
    int steps = 0;
    double alpha = 0;  // leftover share of a step, for interpolation
  };

  explicit FixedStepClock(double fixedDt, int maxStepsPerFrame = 8) : fixedDt_(fixedDt), maxSteps_(maxStepsPerFrame) {}

  // `scaledDt` is real elapsed time times the time scale. Steps beyond the
  // per-frame maximum are dropped so a stall cannot spiral.
  Advance advance(double scaledDt);
  double fixedDt() const { return fixedDt_; }
  void SetFixedDt(double dt) { fixedDt_ = dt; }
  void Reset() { accumulator_ = 0; }

 private:
  double fixedDt_;
  int maxSteps_;
  double accumulator_ = 0;
};

// Measures real frame time from an injected clock (seconds), clamped so a
// debugger break or a slow load does not arrive as one huge frame.
class FrameTimer {
 public:
  explicit FrameTimer(std::function<double()> now, double maxDt = 0.25) : now_(std::move(now)), maxDt_(maxDt) {}
  double Tick();

 private:
  std::function<double()> now_;
  double maxDt_;
  double last_ = -1;
};

}  // namespace engine
