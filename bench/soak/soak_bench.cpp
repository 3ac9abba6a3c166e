// A soak: one process rides every career level on the autopilot, level after level, loop after loop,
// as a long scenario run does, with the log on (into a watch, as the scenario runner keeps it).
// One benchmark iteration is one loop over every level. It reports the resident memory at the start,
// after the first and second loops and at the end: once the first loops have warmed every cache and
// pool, the end should be no higher than after them.
//
//   build/default/bench/soak/bench_soak                       # 10 loops
//   build/default/bench/soak/bench_soak --loops=100           # longer

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/memory_store.h"
#include "game/course/course_loader.h"
#include "game/progress/world_services.h"
#include "game/scenes/game_setup.h"
#include "game/stunt/ingame_manager.h"

namespace {

int gLoops = 10;
// A ride that has not finished after this much game time is counted as stuck and left.
constexpr double kMaxRideSeconds = 600;

double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_SoakEveryCareerLevel(benchmark::State& state) {
  const int levels = airtime::LoadCourseSet(airtime::CourseMode::kCareer, airtime::ContentDir()).count();
  if (levels == 0) {
    state.SkipWithError("no career levels found");
    return;
  }
  engine::LogWatch watch({"Progress store"});
  engine::World world;
  airtime::GameConfig config;
  // Every bike owned and the best one chosen: no purchase pause between levels.
  config.store = std::make_unique<engine::MemoryStore>(std::vector<std::pair<std::string, int32_t>>{
      {"CurrentLevel", 1}, {"SelectedVehicle", 4}, {"car1", 1}, {"car2", 1}, {"car3", 1}, {"car4", 1}});
  airtime::InstallGame(world, std::move(config));
  world.input().autopilot = true;

  const double startMb = ResidentMb();
  double afterFirstMb = 0, afterSecondMb = 0;
  int64_t steps = 0;
  int rides = 0, stuck = 0, loop = 0;
  for (auto _ : state) {
    for (int level = 1; level <= levels; ++level) {
      airtime::Store(world).SetInt("CurrentLevel", level);
      world.LoadSceneNow(airtime::kCareerSceneIndex);
      world.Step();
      const double rideStart = world.time().unscaledTime;
      for (;;) {
        world.Step();
        ++steps;
        const airtime::IngameManager* manager = airtime::IngameManager::instance.Get();
        if (manager && manager->GameFinished) {
          ++rides;
          break;
        }
        if (!manager || world.time().unscaledTime - rideStart > kMaxRideSeconds) {
          ++stuck;
          break;
        }
      }
    }
    if (++loop == 1) afterFirstMb = ResidentMb();
    if (loop == 2) afterSecondMb = ResidentMb();
  }
  const double endMb = ResidentMb();
  state.counters["levels"] = levels;
  state.counters["rides"] = rides;
  state.counters["stuck"] = stuck;
  state.counters["sim_s_per_s"] =
      benchmark::Counter(static_cast<double>(steps) * world.time().fixedDeltaTime, benchmark::Counter::kIsRate);
  state.counters["rss_start_mb"] = startMb;
  state.counters["rss_after_loop1_mb"] = afterFirstMb;
  if (loop >= 2) state.counters["rss_after_loop2_mb"] = afterSecondMb;
  state.counters["rss_end_mb"] = endMb;
  state.counters["growth_after_loop1_mb"] = endMb - afterFirstMb;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--loops=", 8) == 0) {
      gLoops = std::max(1, std::atoi(argv[i] + 8));
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      --i;
    }
  }
  engine::InitLogging({{}, false});  // lines reach only the watch: formatted and matched, not printed
  benchmark::RegisterBenchmark("BM_SoakEveryCareerLevel", BM_SoakEveryCareerLevel)
      ->Iterations(gLoops)
      ->Unit(benchmark::kSecond)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
