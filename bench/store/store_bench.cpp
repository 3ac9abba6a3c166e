// Cost of the progress store's calls. The SQLite file lives in $TMPDIR (or /tmp): point
// TMPDIR at the disk you care about. Each SetInt writes a changed value, so every call commits.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

// The keys a career run touches, built as the game builds them.
std::vector<std::string> GameKeys() {
  std::vector<std::string> keys = {"TotalPoints",     "UnlockedLevels", "CurrentLevel", "CurrentLevelRacingNew",
                                   "SelectedVehicle", "SoundControl",   "showrateus",   "AchiDB1"};
  for (int i = 1; i <= 4; ++i) {
    keys.push_back("car" + std::to_string(i));
  }
  for (int i = 1; i <= 20; ++i) {
    keys.push_back("FirstAttempt" + std::to_string(i));
  }
  return keys;
}

// Holds a SQLite store on disk for the length of one benchmark. The store pointer is null when
// opening failed, so each benchmark tests it before doing anything else.
class ScratchStore {
 public:
  ScratchStore() {
    std::string pattern = (fs::temp_directory_path() / "airtime-bench-XXXXXX").string();
    dir_ = mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::temp_directory_path();
    auto opened = engine::SqliteStore::Open(dir_ / "progress.db");
    store = std::move(opened.store);
  }
  ~ScratchStore() {
    // The store is destroyed before the removal, so it no longer holds its database file when that
    // file is deleted.
    store.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::unique_ptr<engine::SqliteStore> store;

 private:
  fs::path dir_;
};

// Takes the sample at the rounded-down rank, without interpolating: 1000 samples at 0.99 give
// 989.01, so index 989. Only a partial sort is done, which reorders the caller's vector. An empty
// vector gives 0.
double Percentile(std::vector<double>& samples, double share) {
  if (samples.empty()) {
    return 0;
  }
  auto index = static_cast<size_t>(share * static_cast<double>(samples.size() - 1));
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(index), samples.end());
  return samples[index];
}

void BM_SqliteSetInt(benchmark::State& state) {
  ScratchStore scratch;
  if (!scratch.store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  std::vector<std::string> keys = GameKeys();
  std::vector<double> micros;
  // Room for 1,048,576 samples up front, so that growing the vector does not disturb the run until
  // that many calls have been made.
  micros.reserve(1 << 20);
  int32_t value = 0;
  size_t next = 0;
  for (auto _ : state) {
    // Each call is timed on its own because the library's average cannot give percentiles. Storing
    // the sample falls outside this span, though it still counts in the library's own time.
    auto start = std::chrono::steady_clock::now();
    // The value rises on every call whatever the key, so a key never gets the same number twice
    // running: the first key receives 1, then 33 after a full round of 32.
    scratch.store->SetInt(keys[next], ++value);
    auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    next = (next + 1) % keys.size();
  }
  double sum = 0;
  for (double m : micros) {
    sum += m;
  }
  // The percentile calls below reorder the samples, which changes neither the sum nor the maximum.
  state.counters["mean_us"] = micros.empty() ? 0 : sum / static_cast<double>(micros.size());
  state.counters["p50_us"] = Percentile(micros, 0.50);
  state.counters["p99_us"] = Percentile(micros, 0.99);
  state.counters["p999_us"] = Percentile(micros, 0.999);
  state.counters["max_us"] = micros.empty() ? 0 : *std::max_element(micros.begin(), micros.end());
}
BENCHMARK(BM_SqliteSetInt)->MinTime(2.0);

void BM_SqliteSetIntUnchanged(benchmark::State& state) {
  ScratchStore scratch;
  if (!scratch.store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  // Stored once before timing, so that even the first timed call writes a value that is already
  // there.
  scratch.store->SetInt("SoundControl", 1);
  for (auto _ : state) {
    scratch.store->SetInt("SoundControl", 1);
  }
}
BENCHMARK(BM_SqliteSetIntUnchanged);

// Reads the keys in rotation, with -1 as the default for a missing one. The result is handed to
// DoNotOptimize so that the compiler cannot drop the read.
template <class Store>
void GetIntOn(benchmark::State& state, const Store& store, const std::vector<std::string>& keys) {
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.GetInt(keys[next], -1));
    next = (next + 1) % keys.size();
  }
}

void BM_SqliteGetInt(benchmark::State& state) {
  ScratchStore scratch;
  if (!scratch.store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  std::vector<std::string> keys = GameKeys();
  // Every second key is written, indexes 0 to 30, so 16 of the 32 exist and the timed reads
  // alternate between found and missing.
  for (size_t i = 0; i < keys.size(); i += 2) {
    scratch.store->SetInt(keys[i], static_cast<int32_t>(i));
  }
  GetIntOn(state, *scratch.store, keys);  // half present, half absent
}
BENCHMARK(BM_SqliteGetInt);

// Uses the same key rotation and rising values as the SQLite write benchmark, giving a figure for
// comparison without a database.
void BM_MemorySetInt(benchmark::State& state) {
  engine::MemoryStore store;
  std::vector<std::string> keys = GameKeys();
  int32_t value = 0;
  size_t next = 0;
  for (auto _ : state) {
    store.SetInt(keys[next], ++value);
    next = (next + 1) % keys.size();
  }
}
BENCHMARK(BM_MemorySetInt);

void BM_SqliteOpen(benchmark::State& state) {
  ScratchStore scratch;
  if (!scratch.store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  for (const std::string& key : GameKeys()) {
    scratch.store->SetInt(key, 1);
  }
  fs::path file = scratch.store->File();
  for (auto _ : state) {
    // The scratch store stays open on this same file throughout. The opened result is a temporary
    // destroyed at the end of the statement, so each iteration pays for closing as well as
    // opening.
    benchmark::DoNotOptimize(engine::SqliteStore::Open(file).store);
  }
}
BENCHMARK(BM_SqliteOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
