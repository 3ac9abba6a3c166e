#include "engine/render/window_loop.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/front_end.h"
#include "engine/render/input_router.h"

namespace engine {
namespace {

// Records what the loop asks for; its work advances a fake wall clock.
class FakeFrontEnd final : public FrontEnd {
 public:
  // Starts away from zero, so a loop that took the clock's reading for elapsed time would fail.
  double now = 100;
  double pollMs = 1, renderMs = 15;
  // A negative value means the window never closes.
  int closeAfterPolls = -1;
  bool failSaves = false;
  int polls = 0, renders = 0;
  bool captureArmed = false;
  std::vector<std::pair<std::string, double>> saved;  // file, world time
  std::vector<int> capturedRenders;
  World* world = nullptr;

  bool Open(const WindowSettings&) override { return true; }
  void SetArt(std::shared_ptr<Art>) override {}
  bool drawsPictures() const override { return true; }
  bool PollEvents(World&) override {
    now += pollMs / 1000;
    return closeAfterPolls < 0 || ++polls <= closeAfterPolls;
  }
  void Render(World&) override {
    now += renderMs / 1000;
    ++renders;
    if (captureArmed) capturedRenders.push_back(renders);
    captureArmed = false;
  }
  void CaptureNextFrame() override { captureArmed = true; }
  const RgbaImage& Picture() const override { return picture_; }
  bool SaveScreenshot(const std::filesystem::path& file) override {
    saved.emplace_back(file.string(), world->time().unscaledTime);
    return !failSaves;
  }
  std::optional<RgbaImage> LoadPicture(const std::filesystem::path&) override { return std::nullopt; }
  InputRouter& Router(World& w) override {
    if (!router_) router_ = std::make_unique<InputRouter>(w);
    return *router_;
  }
  const UiFrame& ui() const override { return ui_; }
  int width() const override { return 1280; }
  int height() const override { return 720; }

 private:
  RgbaImage picture_;
  UiFrame ui_;
  std::unique_ptr<InputRouter> router_;
};

class WindowLoopTest : public ::testing::Test {
 protected:
  WindowLoopResult Run(WindowLoopOptions options) {
    fe_.world = &world_;
    // Replaces any clock in the options. It reads the fake's time at each call, so the loop sees
    // time pass only through polls and renders.
    options.clock = [this] { return fe_.now; };
    return RunWindowLoop(world_, fe_, options);
  }
  World world_;
  FakeFrontEnd fe_;
};

struct PlanCase {
  const char* name;
  std::vector<std::filesystem::path> files;
  std::vector<double> times;
  std::vector<ScheduledScreenshot> expected;
  // Left empty when planning should succeed; otherwise the exact message, and no plan may come
  // back.
  std::string error;
};

class PlanScreenshotsTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanScreenshotsTest, PairsFilesWithTimes) {
  std::string error;
  auto plan = PlanScreenshots(GetParam().files, GetParam().times, &error);
  EXPECT_EQ(error, GetParam().error);
  if (GetParam().error.empty()) {
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, GetParam().expected);
  } else {
    EXPECT_FALSE(plan);
  }
}

// The error cases depend on the file system: the working directory must have no shots folder, and
// /tmp must exist as a folder. Where two files cannot be written, the message names the first. The
// case names become part of the test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanScreenshotsTest,
    ::testing::Values(
        PlanCase{"none", {}, {}, {}, ""},
        PlanCase{"file_without_time_is_taken_at_the_start", {"a.png"}, {}, {{"a.png", 0}}, ""},
        PlanCase{"in_time_order", {"late.png", "early.png"}, {3, 0.5}, {{"early.png", 0.5}, {"late.png", 3}}, ""},
        PlanCase{"more_times_than_files",
                 {"a.png"},
                 {1, 2},
                 {},
                 "--screenshot-at: 2 times given for 1 --screenshot files; give one file per time"},
        PlanCase{"folder_missing",
                 {"shots/a.png", "/nonexistent-airtime/b.png"},
                 {},
                 {},
                 "--screenshot: cannot write shots/a.png: the folder shots does not exist"},
        PlanCase{"folder_is_a_file",
                 {"/dev/null/a.png"},
                 {},
                 {},
                 "--screenshot: cannot write /dev/null/a.png: /dev/null is not a folder"},
        PlanCase{"folder_in_the_way",
                 {"/tmp"},
                 {},
                 {},
                 "--screenshot: cannot write /tmp: something other than a file is in the way"}),
    [](const ::testing::TestParamInfo<PlanCase>& p) { return std::string(p.param.name); });

TEST_F(WindowLoopTest, TakesEachScreenshotOnTheFirstFrameAtItsTimeThenStops) {
  // 16 ms a frame: frame n ends at world time about 0.016 (n - 1) (the first frame covers no time).
  WindowLoopOptions options;
  // The shots at 0.5 fall on frame 33: frame 32 ends at 31 * 0.016 = 0.496, still too early, and
  // frame 33 at 0.512.
  options.screenshots = {{"start.png", 0}, {"one.png", 0.5}, {"also_one.png", 0.5}};
  WindowLoopResult r = Run(options);
  ASSERT_EQ(fe_.saved.size(), 3u);
  EXPECT_EQ(fe_.saved[0], (std::pair<std::string, double>{"start.png", 0.0}));
  EXPECT_GE(fe_.saved[1].second, 0.5);
  EXPECT_LT(fe_.saved[1].second, 0.5 + 0.017);
  EXPECT_EQ(fe_.saved[2].second, fe_.saved[1].second) << "shots due together share a frame";
  // Three files need two captures, since the last two share one picture.
  EXPECT_EQ(fe_.capturedRenders.size(), 2u) << "the picture is captured on the render before the save";
  EXPECT_EQ(fe_.capturedRenders[0], 1);
  EXPECT_EQ(r.frames, static_cast<uint64_t>(fe_.renders)) << "stopped right after the last shot";
  EXPECT_EQ(fe_.capturedRenders[1], fe_.renders);
  EXPECT_TRUE(r.screenshotsSaved);
}

TEST_F(WindowLoopTest, AFailedScreenshotIsReportedAndTheOthersStillTaken) {
  fe_.failSaves = true;
  WindowLoopOptions options;
  options.screenshots = {{"a.png", 0}, {"b.png", 0.1}};
  WindowLoopResult r = Run(options);
  // Both attempts are recorded, so the first failure did not end the run before the second shot
  // was due.
  EXPECT_EQ(fe_.saved.size(), 2u);
  EXPECT_FALSE(r.screenshotsSaved);
}

TEST_F(WindowLoopTest, ProfileSplitsSimulationFromRenderingAfterTheFirstFrame) {
  WindowLoopOptions options;
  options.profileSeconds = 1.6;
  WindowLoopResult r = Run(options);
  ASSERT_TRUE(r.profile);
  EXPECT_EQ(r.profile->frames, 100u);  // 1.6 s at 16 ms a frame
  EXPECT_EQ(r.frames, 101u);
  EXPECT_NEAR(r.profile->simulation.meanMs, 1, 1e-6);
  EXPECT_NEAR(r.profile->rendering.meanMs, 15, 1e-6);
  EXPECT_NEAR(r.profile->total.p99Ms, 16, 1e-6);

  // With a gate (a race's release) nothing before it opens is measured.
  int asked = 0;
  options.profileFrom = [&asked] { return ++asked >= 30; };
  r = Run(options);
  ASSERT_TRUE(r.profile);
  EXPECT_EQ(r.profile->frames, 100u);
  EXPECT_EQ(r.frames, 131u) << "the first frame, 29 before the gate, its own, then 100 measured";
}

struct StopCase {
  const char* name;
  // Called before the loop starts, so it can set up the world, the fake and the options together.
  std::function<void(World&, FakeFrontEnd&, WindowLoopOptions&)> arrange;
  uint64_t frames;
};

class WindowLoopStopTest : public WindowLoopTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(WindowLoopStopTest, Stops) {
  WindowLoopOptions options;
  GetParam().arrange(world_, fe_, options);
  EXPECT_EQ(Run(options).frames, GetParam().frames);
}

// The cases also fix when each condition is looked at. A stop request that turns true on its
// fourth call prevents the fourth frame, while a quit made during the fourth call still lets that
// frame count. For the time limit, frame 7 ends at 0.096 and frame 8 at 0.112, the first to reach
// 0.1.
INSTANTIATE_TEST_SUITE_P(
    Reasons, WindowLoopStopTest,
    ::testing::Values(
        StopCase{"window_closed", [](World&, FakeFrontEnd& fe, WindowLoopOptions&) { fe.closeAfterPolls = 5; }, 5},
        StopCase{"game_quit",
                 [](World& w, FakeFrontEnd&, WindowLoopOptions& o) {
                   int frames = 0;
                   // The counter lives inside the closure, hence `mutable`. Run copies the options
                   // before the first call, so the copy starts counting from zero. Returning false
                   // makes the quit request the only reason to stop.
                   o.stopRequested = [&w, frames]() mutable {
                     if (++frames == 4) w.RequestQuit();
                     return false;
                   };
                 },
                 4},
        StopCase{"signal",
                 [](World&, FakeFrontEnd&, WindowLoopOptions& o) {
                   int frames = 0;
                   // False for three calls and true on the fourth, which leaves three completed
                   // frames.
                   o.stopRequested = [frames]() mutable { return ++frames > 3; };
                 },
                 3},
        // 16 ms frames: world time 0, 0.016, ... reaches 0.1 on the eighth frame.
        StopCase{"max_seconds", [](World&, FakeFrontEnd&, WindowLoopOptions& o) { o.maxSeconds = 0.1; }, 8}),
    [](const ::testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace engine
