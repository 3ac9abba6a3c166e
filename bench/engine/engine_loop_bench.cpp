// One frame of the engine loop with N objects, each with an updating
// component. Reports the cost per component update.

#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

struct Spinner : engine::Component {
  float angle = 0;
  void Update() override { angle += time().deltaTime; }
};

void BM_Frame(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  for (int i = 0; i < count; ++i) world.CreateObject("Spinner").AddComponent<Spinner>();
  world.Step();  // Starts
  for (auto _ : state) world.Step();
  state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scheduled calls and routines add per-frame work of their own.
struct Waiter : engine::Component {
  engine::Routine Loop() {
    for (;;) co_await engine::WaitSeconds{0.5f};
  }
  void Start() override { StartRoutine(Loop()); }
};

void BM_FrameWithRoutines(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  for (int i = 0; i < count; ++i) world.CreateObject("Waiter").AddComponent<Waiter>();
  world.Step();
  for (auto _ : state) world.Step();
}
BENCHMARK(BM_FrameWithRoutines)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SceneLoad(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  engine::World world;
  world.scenes().Register(0, "S", [count](engine::World& w) {
    for (int i = 0; i < count; ++i) w.CreateObject("Spinner").AddComponent<Spinner>();
  });
  for (auto _ : state) world.LoadSceneNow(0);
}
BENCHMARK(BM_SceneLoad)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::err);  // scene loads log at info
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
