// Frame time of the window backend at 1280x720 on the render test's course,
// with and without shadows, and with 200 extra boxes. Simulation (events and
// the world's frame) and rendering are timed apart.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/core/world.h"
#include "engine/render/frame_profile.h"
#include "engine/render/front_end.h"
#include "engine/ui/renderer.h"
#include "tests/engine/render/render_test_course.h"

namespace {

// Seconds on the steady clock, whose zero point is arbitrary, so only the difference between two
// readings means anything.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The static is set on the first call, so all the benchmark's argument sets share one window. A
// failed open is remembered as null and not tried again, so callers must check the result before
// using it.
engine::FrontEnd* Window() {
  static std::unique_ptr<engine::FrontEnd> frontEnd = [] {
    auto fe = engine::CreateWindowFrontEnd();
    engine::WindowSettings settings;
    // With vsync on, a frame could wait for the display's refresh, and that wait would be counted
    // as rendering time.
    settings.vsync = false;
    settings.cacheDir = std::filesystem::temp_directory_path() / "airtime-bench-render";
    return fe->Open(settings) ? std::move(fe) : nullptr;
  }();
  return frontEnd.get();
}

void BM_CourseFrame(benchmark::State& state) {
  engine::FrontEnd* fe = Window();
  if (!fe) {
    state.SkipWithError("no window (run under xvfb-run)");
    return;
  }
  engine::World world;
  engine::render_test::InstallCourse(world);
  world.LoadSceneNow(engine::render_test::kCourseScene);
  world.GetService<engine::RenderSettings>()->shadows = state.range(0) != 0;
  for (int i = 0; i < state.range(1); ++i) {
    auto& box = world.CreateObject("Crate").AddComponent<engine::MeshRenderer>();
    // Rows of 20 along x, 1.5 apart and starting at -14, with rows 3 apart in z. Box 45 has column
    // 5 and row 2, so it stands at x = -6.5, z = 6.
    box.transform().SetPosition({static_cast<float>(i % 20) * 1.5f - 14, 0.5f, static_cast<float>(i / 20) * 3.0f});
    box.color = {0.8f, 0.6f, 0.3f, 1};
  }
  for (int i = 0; i < 30; ++i) {  // warm up: shaders, shadow textures
    fe->PollEvents(world);
    world.Frame(1.0 / 60.0);
    fe->Render(world);
  }
  engine::FrameProfile profile;
  for (auto _ : state) {
    const double t0 = Now();
    fe->PollEvents(world);
    world.Frame(1.0 / 60.0);
    // One reading both ends the simulation span and begins the rendering span, so no time falls
    // between them.
    const double t1 = Now();
    fe->Render(world);
    profile.Add((t1 - t0) * 1000, (Now() - t1) * 1000);
  }
  engine::FrameProfileSummary s = profile.Summarize();
  state.counters["sim_ms"] = s.simulation.meanMs;
  state.counters["render_ms"] = s.rendering.meanMs;
  state.counters["frame_ms"] = s.total.meanMs;
  state.counters["frame_p99_ms"] = s.total.p99Ms;
}

// The second argument is the number of added boxes. Real time is used so that time spent waiting,
// not just CPU time, counts towards the three seconds.
BENCHMARK(BM_CourseFrame)
    ->ArgNames({"shadows", "extra_boxes"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 200})
    ->Args({1, 200})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
