// What a seek in the replay viewer costs in a 90 s run: from its end back to a share of it (the ride
// starts again in a fresh world and rides there), a step back at the end (the dearest: all but one step
// ridden again) and a second forward (ridden on). Career level 1, race 1 and derby arena 1, each ridden
// with press/release inputs that change four times a second.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/memory_store.h"
#include "game/replay/replay_file.h"
#include "game/scenes/derby_scene.h"
#include "game/scenes/game_setup.h"
#include "game/scenes/race_scene.h"
#include "game/scenes/stunt_scenes.h"
#include "game/scenes/viewer_scene.h"
#include "game/viewer/replay_viewer.h"

namespace {

constexpr uint32_t kNinetySeconds = 90 * 60;

// Throttle held, a steer one way then the other and a lean, changing every quarter second.
uint8_t RiderBits(uint32_t step) {
  static constexpr uint8_t kPattern[] = {0x01, 0x05, 0x01, 0x09, 0x01, 0x21, 0x00, 0x02};
  return kPattern[(step / 15) % 8];
}

const char* SceneOf(int64_t which) {
  return which == 0 ? airtime::kCareerSceneName : which == 1 ? airtime::kRaceSceneName : airtime::kDerbySceneName;
}

struct Viewing {
  engine::World game;
  airtime::ReplayViewer* viewer = nullptr;

  explicit Viewing(const char* scene) {
    airtime::GameConfig config;
    config.store = std::make_unique<engine::MemoryStore>(
        std::vector<std::pair<std::string, int32_t>>{{"CurrentLevel", 1}, {"CurrentLevelRacingNew", 1}});
    airtime::InstallGame(game, std::move(config));
    airtime::Replay replay;
    replay.physicsIdentity = airtime::BuildPhysicsIdentity();
    replay.scene = scene;
    replay.seed = 3;
    replay.level = 1;
    for (uint32_t step = 0; step < kNinetySeconds; ++step) replay.Append(RiderBits(step));
    airtime::SetReplayToWatch(game, std::move(replay));
    game.LoadSceneNow(airtime::kReplayViewerName);
    viewer = game.FindObjectOfType<airtime::ReplayViewer>();
    viewer->Pause();
  }
};

void BM_SeekBackFromTheEnd(benchmark::State& state) {
  engine::InitLogging({{}, false});
  Viewing viewing(SceneOf(state.range(0)));
  airtime::ReplayViewer& viewer = *viewing.viewer;
  const auto target = static_cast<uint32_t>(kNinetySeconds * state.range(1) / 100);
  for (auto _ : state) {
    state.PauseTiming();
    viewer.SeekTo(kNinetySeconds);
    state.ResumeTiming();
    viewer.SeekTo(target);
  }
  state.SetLabel(std::string(SceneOf(state.range(0))) + ", to " + std::to_string(state.range(1)) + "%");
}
BENCHMARK(BM_SeekBackFromTheEnd)->ArgsProduct({{0, 1, 2}, {0, 50, 90}})->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StepBackAtTheEnd(benchmark::State& state) {
  engine::InitLogging({{}, false});
  Viewing viewing(SceneOf(state.range(0)));
  airtime::ReplayViewer& viewer = *viewing.viewer;
  for (auto _ : state) {
    state.PauseTiming();
    viewer.SeekTo(kNinetySeconds);
    state.ResumeTiming();
    viewer.StepBack();
  }
  state.SetLabel(SceneOf(state.range(0)));
}
BENCHMARK(BM_StepBackAtTheEnd)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SeekOneSecondOn(benchmark::State& state) {
  engine::InitLogging({{}, false});
  Viewing viewing(SceneOf(state.range(0)));
  airtime::ReplayViewer& viewer = *viewing.viewer;
  for (auto _ : state) {
    state.PauseTiming();
    viewer.SeekTo(kNinetySeconds / 2);
    state.ResumeTiming();
    viewer.SeekTo(kNinetySeconds / 2 + 60);
  }
  state.SetLabel(SceneOf(state.range(0)));
}
BENCHMARK(BM_SeekOneSecondOn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
