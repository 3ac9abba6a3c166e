// A career level of the real game, ridden by the autopilot from its spawn to
// its finish, again and again: the stunt scene with all its levels, the
// rider logic, zones, flips and the bike's physics, one fixed step a frame.
// The counter sim_s_per_s is simulated seconds per wall second; scene loads
// between rides are not timed.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/memory_store.h"
#include "game/scenes/game_setup.h"
#include "game/stunt/ingame_manager.h"

namespace {

void BM_CareerLevelOnAutopilot(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  engine::World world;
  airtime::GameConfig config;
  // The bike the level's upgrade rule wants, already owned: no purchase pause.
  config.store = std::make_unique<engine::MemoryStore>(std::vector<std::pair<std::string, int32_t>>{
      {"CurrentLevel", level}, {"SelectedVehicle", 4}, {"car1", 1}, {"car2", 1}, {"car3", 1}, {"car4", 1}});
  airtime::InstallGame(world, std::move(config));
  world.input().autopilot = true;
  auto start = [&world] {
    world.LoadSceneNow(airtime::kCareerSceneIndex);
    world.Step();
  };
  start();
  int64_t steps = 0;
  int rides = 0;
  for (auto _ : state) {
    world.Step();
    ++steps;
    const airtime::IngameManager* manager = airtime::IngameManager::instance.Get();
    if (!manager || manager->GameFinished || manager->showOnceAd) {
      state.PauseTiming();
      if (manager && manager->GameFinished) ++rides;
      start();
      state.ResumeTiming();
    }
  }
  state.counters["sim_s_per_s"] =
      benchmark::Counter(static_cast<double>(steps) * world.time().fixedDeltaTime, benchmark::Counter::kIsRate);
  state.counters["rides"] = rides;
}
BENCHMARK(BM_CareerLevelOnAutopilot)->DenseRange(1, 16)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

}  // namespace
int main(int argc, char** argv) {
  // Each ride logs its events, and without an analytics service an error each.
  spdlog::set_level(spdlog::level::off);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
