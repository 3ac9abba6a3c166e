// A race level of the real game, headless: the race scene with its ten
// levels, the player's bike on the autopilot and the opponents on their AI
// driver, one fixed step a frame, again and again. The counter sim_s_per_s
// is simulated seconds per wall second; scene loads between races are not
// timed.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/memory_store.h"
#include "game/race/race_mode_igm.h"
#include "game/scenes/game_setup.h"
#include "game/scenes/menu_scene.h"

namespace {

bool Over(const airtime::RaceModeIGM& m) {
  auto shown = [](const engine::Handle<engine::GameObject>& o) { return o && o->activeInHierarchy(); };
  return m.GameFinished || shown(m.MissionFailPanel) || shown(m.timeFinishedPanel);
}

void BM_RaceLevelOnAutopilot(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  engine::World world;
  airtime::GameConfig config;
  config.store = std::make_unique<engine::MemoryStore>(
      std::vector<std::pair<std::string, int32_t>>{{"CurrentLevel", level}, {"SelectedVehicle", 0}});
  airtime::InstallGame(world, std::move(config));
  world.input().autopilot = true;
  engine::Handle<airtime::RaceModeIGM> manager;
  size_t opponents = 0;
  auto start = [&] {
    world.LoadSceneNow(airtime::kSecondModeIndex);
    world.Step();
    manager = world.FindObjectOfType<airtime::RaceModeIGM>();
    opponents = manager ? manager->AICar.size() : 0;
  };
  start();
  int64_t steps = 0;
  int races = 0;
  for (auto _ : state) {
    world.Step();
    ++steps;
    if (!manager || Over(*manager)) {
      state.PauseTiming();
      ++races;
      start();
      state.ResumeTiming();
    }
  }
  state.counters["sim_s_per_s"] =
      benchmark::Counter(static_cast<double>(steps) * world.time().fixedDeltaTime, benchmark::Counter::kIsRate);
  state.counters["races"] = races;
  state.counters["opponents"] = static_cast<double>(opponents);
}
// Level 1 has two opponents, 9 and 10 five.
BENCHMARK(BM_RaceLevelOnAutopilot)->Arg(1)->Arg(9)->Arg(10)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::off);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
