#pragma once
// Frame times of a windowed run, split into simulation (events and the
// world's frame) and rendering, summarised as mean and 99th percentile.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

struct FrameTimes {
  double meanMs = 0;
  double p99Ms = 0;  // nearest rank
};

struct FrameProfileSummary {
  size_t frames = 0;
  double seconds = 0;  // wall time covered
  FrameTimes total, simulation, rendering;
};

class FrameProfile {
 public:
  void Add(double simulationMs, double renderingMs);
  size_t frames() const { return simulation_.size(); }
  FrameProfileSummary Summarize() const;

 private:
  std::vector<double> simulation_, rendering_;
};

// One line: "profile: 600 frames in 5.0 s, frame mean 6.10 ms p99 9.32 ms; simulation 4% mean ...;
// rendering 96% mean ...", the shares being of the mean frame.
std::string FormatProfile(const FrameProfileSummary& summary);

}  // namespace engine
