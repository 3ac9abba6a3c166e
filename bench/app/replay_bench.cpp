// What recording a replay costs: a career level ridden with press/release inputs, stepped plain and
// with the recorder on its before-step hook; the recorder's own work per step; and the size of the
// file a 90 s ride makes, for a rider who changes inputs four times a second and for one who
// changes them every step (the worst case).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/memory_store.h"
#include "game/replay/replay_file.h"
#include "game/replay/replay_session.h"
#include "game/scenes/game_setup.h"
#include "game/stunt/ingame_manager.h"

namespace {

// Throttle held, a steer one way then the other and a lean, changing every quarter second.
uint8_t RiderBits(int64_t step) {
  static constexpr uint8_t kPattern[] = {0x01, 0x05, 0x01, 0x09, 0x01, 0x21, 0x00, 0x02};
  return kPattern[(step / 15) % 8];
}

void Apply(engine::InputState& input, uint8_t bits) {
  for (int i = 0; i < engine::kVehicleInputCount; ++i)
    input.Set(static_cast<engine::VehicleInput>(i), (bits >> i) & 1u);
}

void BM_CareerRideStep(benchmark::State& state) {
  const bool recording = state.range(0) != 0;
  engine::InitLogging({{}, false});
  engine::World world;
  airtime::GameConfig config;
  config.store =
      std::make_unique<engine::MemoryStore>(std::vector<std::pair<std::string, int32_t>>{{"CurrentLevel", 1}});
  airtime::InstallGame(world, std::move(config));
  world.LoadSceneNow(airtime::kCareerSceneIndex);
  world.Step();
  airtime::ReplaySession session;
  if (recording) {
    airtime::Replay header;
    header.scene = world.activeScene().name;
    session.Record(world, header);
  }
  int64_t step = 0;
  for (auto _ : state) {
    Apply(world.input(), RiderBits(step++));
    world.Step();
    // A ride longer than a level: back to its start, untimed.
    if (step % 3600 == 0) {
      state.PauseTiming();
      world.LoadSceneNow(airtime::kCareerSceneIndex);
      world.Step();
      state.ResumeTiming();
    }
  }
  state.SetLabel(recording ? "recording" : "plain");
}
BENCHMARK(BM_CareerRideStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RecorderPerStep(benchmark::State& state) {
  engine::InputState input;
  airtime::Replay replay;
  int64_t step = 0;
  for (auto _ : state) {
    Apply(input, RiderBits(step++));
    replay.Append(airtime::ReplayHeldBits(input));
    benchmark::DoNotOptimize(replay.runs.data());
    if (replay.runs.size() > 1 << 20) replay.runs.clear();
  }
}
BENCHMARK(BM_RecorderPerStep);

void BM_NinetySecondFile(benchmark::State& state) {
  const bool everyStep = state.range(0) != 0;
  airtime::Replay replay;
  replay.physicsIdentity = airtime::BuildPhysicsIdentity();
  replay.scene = "StuntCareer";
  for (int64_t step = 0; step < 90 * 60; ++step)
    replay.Append(everyStep ? static_cast<uint8_t>(step % 2) : RiderBits(step));
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = airtime::EncodeReplay(replay).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetLabel(everyStep ? "inputs change every step" : "inputs change 4 times a second");
}
BENCHMARK(BM_NinetySecondFile)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
