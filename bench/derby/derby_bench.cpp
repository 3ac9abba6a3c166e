// A derby arena of the real game played headless: the derby scene, its
// manager, the AI drivers, the damage model and the cars' physics, one fixed
// step a frame, with the player's autopilot hunting. The arena is made in
// code with 10 or 100 AI cars on a floor sized to hold them; a finished
// round starts again. The counter sim_s_per_s is simulated seconds per wall
// second; scene loads are not timed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/memory_store.h"
#include "game/derby/derby_arena.h"
#include "game/derby/derby_mode_igm.h"
#include "game/scenes/derby_scene.h"
#include "game/scenes/game_setup.h"

namespace {

constexpr int kBenchSceneIndex = 90;

// Cars on rings round the middle, each driving its own ring.
airtime::ArenaData RingArena(int cars) {
  airtime::ArenaData a;
  a.file = "bench";
  a.level = 1;
  a.title = "Bench";
  a.timer = 1800;
  a.aispeed = 40;
  const int perRing = 10;
  const int rings = (cars + perRing - 1) / perRing;
  const float side = 40.0f + 24.0f * static_cast<float>(rings);
  a.floorWidth = a.floorDepth = side;
  a.player = {0, -(side / 2 - 6), 0, 0};
  a.health.push_back({side / 4, 0, 0, 0});
  a.hazards.push_back({side / 2 - 5, side / 2 - 5, 3, 1, 3, 0, 0});
  for (int k = 0; k < cars; ++k) {
    const float radius = 12.0f + 12.0f * static_cast<float>(k / perRing);
    const float phi = 6.2831853f * static_cast<float>(k % perRing) / perRing + 0.3f * static_cast<float>(k / perRing);
    a.cars.push_back({radius * std::sin(phi), radius * std::cos(phi), phi * 57.29578f + 90, 0});
    airtime::ArenaRoute route;
    for (int j = 1; j <= 8; ++j) {
      const float b = phi + 0.785398f * static_cast<float>(j);
      route.points.push_back({radius * std::sin(b), radius * std::cos(b), 0, 0});
    }
    a.routes.push_back(std::move(route));
  }
  return a;
}

void BM_DerbyArena(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  engine::World world;
  airtime::GameConfig config;
  config.store = std::make_unique<engine::MemoryStore>(
      std::vector<std::pair<std::string, int32_t>>{{"CurrentLevel", 1}, {"SoundControl", 1}});
  airtime::InstallGame(world, std::move(config));
  const std::vector<std::optional<airtime::ArenaData>> arenas{RingArena(cars)};
  world.scenes().Register(kBenchSceneIndex, "DerbyBench",
                          [arenas](engine::World& w) { airtime::BuildDerbySceneFrom(w, arenas); });
  world.input().autopilot = true;
  // Found once a round: a search of every object each step would be measured with the game.
  engine::Handle<airtime::DerbyModeIGM> manager;
  auto start = [&world, &manager] {
    world.LoadSceneNow(kBenchSceneIndex);
    world.Step();
    manager = world.FindObjectOfType<airtime::DerbyModeIGM>();
    if (manager) manager->startTheRace();
  };
  start();
  int64_t steps = 0;
  int rounds = 0;
  for (auto _ : state) {
    world.Step();
    ++steps;
    if (!manager || manager->GameFinished) {
      state.PauseTiming();
      ++rounds;
      start();
      state.ResumeTiming();
    }
  }
  state.counters["sim_s_per_s"] =
      benchmark::Counter(static_cast<double>(steps) * world.time().fixedDeltaTime, benchmark::Counter::kIsRate);
  state.counters["rounds"] = rounds;
}
BENCHMARK(BM_DerbyArena)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->MinTime(3.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::off);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
