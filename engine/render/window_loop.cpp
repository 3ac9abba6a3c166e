#include "engine/render/window_loop.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/front_end.h"

namespace engine {

std::string ScreenshotPathProblem(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  // A bare file name has no parent path, so it is checked against the current folder.
  const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  const fs::file_status dirStatus = fs::status(dir, ec);
  if (dirStatus.type() == fs::file_type::not_found) return fmt::format("the folder {} does not exist", dir.string());
  if (!fs::is_directory(dirStatus)) return fmt::format("{} is not a folder", dir.string());
  // Creating a file needs both write and search permission on its folder.
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return fmt::format("the folder {} cannot be written ({})", dir.string(), std::strerror(errno));
  const fs::file_status fileStatus = fs::status(file, ec);
  if (fileStatus.type() == fs::file_type::not_found) return {};
  if (!fs::is_regular_file(fileStatus)) return "something other than a file is in the way";
  if (::access(file.c_str(), W_OK) != 0) return fmt::format("the file cannot be replaced ({})", std::strerror(errno));
  return {};
}

std::optional<std::vector<ScheduledScreenshot>> PlanScreenshots(const std::vector<std::filesystem::path>& files,
                                                                const std::vector<double>& times, std::string* error) {
  if (times.size() > files.size()) {
    if (error)
      *error = fmt::format("--screenshot-at: {} times given for {} --screenshot files; give one file per time",
                           times.size(), files.size());
    return std::nullopt;
  }
  std::vector<ScheduledScreenshot> plan;
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::string problem = ScreenshotPathProblem(files[i]); !problem.empty()) {
      if (error) *error = fmt::format("--screenshot: cannot write {}: {}", files[i].string(), problem);
      return std::nullopt;
    }
    // Paired by position before sorting: files a, b, c with times 5, 2 become c at 0, b at 2, a at
    // 5.
    plan.push_back({files[i], i < times.size() ? times[i] : 0.0});
  }
  std::stable_sort(plan.begin(), plan.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  return plan;
}

WindowLoopResult RunWindowLoop(World& world, FrontEnd& frontEnd, const WindowLoopOptions& options) {
  std::function<double()> clock = options.clock;
  if (!clock) {
    clock = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
  }
  std::vector<ScheduledScreenshot> shots = options.screenshots;
  std::stable_sort(shots.begin(), shots.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  const bool untilLastShot = !shots.empty() && !options.maxSeconds && !options.profileSeconds;

  WindowLoopResult result;
  FrameProfile profile;
  double profileStart = -1;
  size_t nextShot = 0;
  FrameTimer timer(clock);

  while (!(options.stopRequested && options.stopRequested())) {
    const double t0 = clock();
    if (!frontEnd.PollEvents(world)) break;
    world.Frame(timer.Tick() * options.speed);
    const double t1 = clock();
    const bool shotDue = nextShot < shots.size() && world.time().unscaledTime >= shots[nextShot].at;
    if (shotDue) frontEnd.CaptureNextFrame();
    frontEnd.Render(world);
    const double t2 = clock();
    ++result.frames;

    while (nextShot < shots.size() && world.time().unscaledTime >= shots[nextShot].at) {
      if (!frontEnd.SaveScreenshot(shots[nextShot].file))
        result.screenshotsSaved = false;
      else if (frontEnd.drawsPictures())
        LogInfo("Screenshot {} at {:.2f} s", shots[nextShot].file.string(), world.time().unscaledTime);
      ++nextShot;
    }

    if (options.profileSeconds) {
      // The first frame carries start-up work (shader builds), so the measurement starts after it.
      // With a gate, no frame is measured before it opens either.
      if (profileStart < 0) {
        if (!options.profileFrom || (result.frames > 1 && options.profileFrom())) profileStart = t2;
      } else {
        profile.Add((t1 - t0) * 1000.0, (t2 - t1) * 1000.0);
        if (t2 - profileStart >= *options.profileSeconds) break;
      }
    }
    if (world.quitRequested()) break;
    if (options.maxSeconds && world.time().unscaledTime >= *options.maxSeconds) break;
    if (untilLastShot && nextShot == shots.size()) break;
  }
  if (options.profileSeconds) result.profile = profile.Summarize();
  return result;
}

}  // namespace engine
