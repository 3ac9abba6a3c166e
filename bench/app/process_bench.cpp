// What a player waits for, process by process, side by side in one run:
//   FirstLoad/<scene>/<level>: the first load of a stunt scene in a fresh
//     process (forked, so nothing is cached), in milliseconds;
//   StartUp: the whole headless executable from exec to exit, building the
//     first scene and running its first frame (its Starts), in milliseconds;
//   WholeRide/<level>: every career level, the executable starting straight
//     in the career scene and riding the level on autopilot to the complete
//     panel; sim_s_per_s is the ride's simulated seconds over the median
//     run's wall time. The process's fixed costs (loading its libraries, opening,
//     committing and closing the progress store with their disk syncs, the
//     SDK threads) weigh most on the shortest rides.
// Figures only; nothing here is a test.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/data_dir.h"
#include "engine/store/memory_store.h"
#include "engine/store/open_progress_store.h"
#include "game/scenes/game_setup.h"
#include "game/stunt/ingame_manager.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The bike the level's upgrade rule wants, already owned: no purchase pause.
std::vector<std::pair<std::string, int32_t>> RideKeys(int level) {
  return {{"CurrentLevel", level},
          {"CurrentLevelRacingNew", level},
          {"SelectedVehicle", 4},
          {"car1", 1},
          {"car2", 1},
          {"car3", 1},
          {"car4", 1}};
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// --- first load in a fresh process -------------------------------------------------

double FirstLoadMs(int scene, int level) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    engine::World world;
    airtime::GameConfig config;
    config.store = std::make_unique<engine::MemoryStore>(RideKeys(level));
    airtime::InstallGame(world, std::move(config));
    const auto start = Clock::now();
    world.LoadSceneNow(scene);
    const double ms = Ms(Clock::now() - start);
    (void)!write(fds[1], &ms, sizeof ms);
    _exit(0);
  }
  close(fds[1]);
  double ms = -1;
  if (read(fds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return ms;
}

void BM_FirstLoad(benchmark::State& state) {
  const int scene = static_cast<int>(state.range(0));
  const int level = static_cast<int>(state.range(1));
  double total = 0;
  for (auto _ : state) {
    const double ms = FirstLoadMs(scene, level);
    if (ms < 0) state.SkipWithError("the child did not report");
    total += ms;
    state.SetIterationTime(ms / 1000);
  }
  state.counters["first_load_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstLoad)
    ->ArgNames({"scene", "level"})
    ->Args({airtime::kCareerSceneIndex, 1})
    ->Args({airtime::kCareerSceneIndex, 8})
    ->Args({airtime::kCareerSceneIndex, 16})
    ->Args({airtime::kRacingSetSceneIndex, 1})
    ->Args({airtime::kFreeModeSceneIndex, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// --- the whole executable ----------------------------------------------------------

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "airtime-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Wall milliseconds of one run of the executable, or -1 when it failed.
double RunMs(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string exe = AIRTIME_EXECUTABLE;
  argv.push_back(exe.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = Ms(Clock::now() - start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

void BM_StartUp(benchmark::State& state) {
  TempDir dir;
  for (auto _ : state) {
    // One frame: the first scene's Start runs, then the process ends.
    const double ms = RunMs({"--headless", "--max-seconds", "0.001", "--data-dir", dir.path.string()});
    if (ms < 0) state.SkipWithError("the executable failed");
    state.SetIterationTime(ms / 1000);
  }
}
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A data folder whose progress holds the ride's keys and nothing else.
std::unique_ptr<TempDir> RideDir(int level) {
  auto dir = std::make_unique<TempDir>();
  auto store = engine::OpenProgressStore(dir->path / engine::kProgressFileName);
  for (const auto& [key, value] : RideKeys(level)) store->SetInt(key, value);
  return dir;
}

// Simulated seconds from the scene's start to the complete panel, ridden here
// from the same progress as the executable's.
double RideSeconds(int level) {
  const auto dir = RideDir(level);
  engine::World world;
  airtime::GameConfig config;
  config.store = engine::OpenProgressStore(dir->path / engine::kProgressFileName);
  config.dataDir = dir->path;
  airtime::InstallGame(world, std::move(config));
  world.input().autopilot = true;
  world.LoadSceneNow(airtime::kCareerSceneIndex);
  for (int step = 1; step < 60 * 60 * 10; ++step) {
    world.Step();
    const airtime::IngameManager* m = airtime::IngameManager::instance.Get();
    const engine::GameObject* panel = m ? m->MissionCompletePanel.Get() : nullptr;
    if (panel && panel->activeInHierarchy()) return step * world.time().fixedDeltaTime;
  }
  return -1;
}

void BM_WholeRide(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const double seconds = RideSeconds(level);
  if (seconds < 0) {
    state.SkipWithError("the autopilot did not reach the complete panel");
    return;
  }
  std::vector<double> runs;
  for (auto _ : state) {
    const auto dir = RideDir(level);  // each ride from the same progress
    const fs::path script = dir->path / "ride.scn";
    // A frame more than the ride took here: the panel must be up by then.
    std::ofstream(script) << "autopilot on\nwait " << seconds + 1.0 / 60 << "\nexpect active MissionCompletePanel\n";
    // The seed of the ride measured here (the world's default).
    const double ms = RunMs({"--headless", "--seed", "1", "--scene", std::to_string(airtime::kCareerSceneIndex),
                             "--data-dir", dir->path.string(), "--run", script.string()});
    if (ms < 0) {
      state.SkipWithError("the executable did not reach the complete panel");
      break;
    }
    runs.push_back(ms);
    state.SetIterationTime(ms / 1000);
  }
  if (runs.empty()) return;
  // The median run: a shared machine's other work lands on single runs.
  std::sort(runs.begin(), runs.end());
  state.counters["ride_s"] = seconds;
  state.counters["median_ms"] = runs[runs.size() / 2];
  state.counters["sim_s_per_s"] = seconds / (runs[runs.size() / 2] / 1000);
}
BENCHMARK(BM_WholeRide)->DenseRange(1, 16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  spdlog::set_level(spdlog::level::off);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
