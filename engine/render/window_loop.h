#pragma once
// The windowed run: real-time frames of events, world and rendering, with
// screenshots at set times and an optional frame-time profile.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/fwd.h"
#include "engine/render/frame_profile.h"
#include "engine/render/fwd.h"

namespace engine {

struct ScheduledScreenshot {
  std::filesystem::path file;
  double at = 0;  // seconds of the world's unscaled time
  bool operator==(const ScheduledScreenshot&) const = default;
};

// Why a screenshot could not be written to `file` (its folder missing or not writable, something
// that is not a file in its place); empty when it can.
std::string ScreenshotPathProblem(const std::filesystem::path& file);

// Pairs the n-th file with the n-th time (0 for files without one), in time order.
// More times than files, or a file that cannot be written, is an error described in `error`.
std::optional<std::vector<ScheduledScreenshot>> PlanScreenshots(const std::vector<std::filesystem::path>& files,
                                                                const std::vector<double>& times, std::string* error);

struct WindowLoopOptions {
  std::vector<ScheduledScreenshot> screenshots;
  // Measure this many seconds of wall time from the second frame on, then stop.
  std::optional<double> profileSeconds;
  // With it, the measurement starts at the first frame after the first where
  // it holds (a race's release), not before.
  std::function<bool()> profileFrom;
  // Stop once the world's unscaled time reaches this.
  std::optional<double> maxSeconds;
  // Polled every frame; true stops the loop (signals).
  std::function<bool()> stopRequested;
  // Wall clock in seconds; a steady clock when empty.
  std::function<double()> clock;
  // Game time per second of wall time (a replay watched faster or slower); the fixed step stays the same.
  double speed = 1;
};

struct WindowLoopResult {
  uint64_t frames = 0;
  bool screenshotsSaved = true;  // false when a file could not be written
  std::optional<FrameProfileSummary> profile;
};

// Runs until the window closes, the game quits, a limit or the profile ends,
// or, with screenshots and no limit, the last screenshot is written.
WindowLoopResult RunWindowLoop(World& world, FrontEnd& frontEnd, const WindowLoopOptions& options);

}  // namespace engine
