/*
 * Collects simulation and rendering times as two parallel lists, one entry a frame, and reduces
 * them to means and 99th percentiles. Summarize adds the lists frame by frame before ranking, so
 * the total's p99 belongs to whole frames and is not the sum of the two sides' p99s. FormatProfile
 * puts the result on one line.
 */
#include "engine/render/frame_profile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {
namespace {

FrameTimes Times(std::vector<double> ms) {
  if (ms.empty()) return {};
  FrameTimes t;
  t.meanMs = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  // Counted from 1: 250 frames give ceil(247.5) = 248, so index 247; a single frame gives rank 1,
  // index 0.
  const auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(ms.size())));
  // Only this one position needs its sorted value, so a full sort is not needed.
  std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(rank - 1), ms.end());
  t.p99Ms = ms[rank - 1];
  return t;
}

}  // namespace

void FrameProfile::Add(double simulationMs, double renderingMs) {
  simulation_.push_back(simulationMs);
  rendering_.push_back(renderingMs);
}

FrameProfileSummary FrameProfile::Summarize() const {
  FrameProfileSummary s;
  s.frames = simulation_.size();
  std::vector<double> total(simulation_.size());
  for (size_t i = 0; i < total.size(); ++i) total[i] = simulation_[i] + rendering_[i];
  s.seconds = std::accumulate(total.begin(), total.end(), 0.0) / 1000.0;
  // Gives its storage away, so the seconds have to be summed first.
  s.total = Times(std::move(total));
  s.simulation = Times(simulation_);
  s.rendering = Times(rendering_);
  return s;
}

std::string FormatProfile(const FrameProfileSummary& s) {
  // Shares of the mean frame, so a slow frame says which side to look at.
  auto share = [&s](double ms) { return s.total.meanMs > 0 ? 100 * ms / s.total.meanMs : 0.0; };
  return fmt::format(
      "profile: {} frames in {:.1f} s, frame mean {:.2f} ms p99 {:.2f} ms; simulation {:.0f}% mean {:.2f} ms p99 "
      "{:.2f} ms; rendering {:.0f}% mean {:.2f} ms p99 {:.2f} ms",
      s.frames, s.seconds, s.total.meanMs, s.total.p99Ms, share(s.simulation.meanMs), s.simulation.meanMs,
      s.simulation.p99Ms, share(s.rendering.meanMs), s.rendering.meanMs, s.rendering.p99Ms);
}

}  // namespace engine
