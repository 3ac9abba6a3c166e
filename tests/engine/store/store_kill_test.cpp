// A writer process is killed at random moments, over and over. After every kill the store
// must open without taking the corruption path and hold every write the writer saw return.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iostream>
#include <map>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/store/open_progress_store.h"
#include "engine/store/sqlite_store.h"
#include "tests/engine/store/store_test_files.h"

namespace engine {
namespace {

constexpr int kKills = 150;
constexpr int kKeys = 16;
constexpr int kMaxReportsBeforeKill = 80;
constexpr int32_t kMaxWritesPerRun = 100000;

std::string KeyFor(int32_t seq) { return "key" + std::to_string(seq % kKeys); }

// The child: writes seq, seq+1, ... and reports each write after SetInt has returned.
[[noreturn]] void RunWriter(const std::filesystem::path& file, int reportFd, int32_t firstSeq) {
  spdlog::set_level(spdlog::level::err);
  std::unique_ptr<ProgressStore> store = OpenProgressStore(file);
  if (dynamic_cast<SqliteStore*>(store.get()) == nullptr) {
    _exit(4);
  }
  for (int32_t seq = firstSeq; seq < firstSeq + kMaxWritesPerRun; ++seq) {
    store->SetInt(KeyFor(seq), seq);
    if (write(reportFd, &seq, sizeof seq) != sizeof seq) {
      _exit(3);
    }
  }
  _exit(0);
}

// Reads one report; false at end of stream.
bool ReadReport(int fd, int32_t& seq) {
  ssize_t n = 0;
  do {
    n = read(fd, &seq, sizeof seq);
  } while (n < 0 && errno == EINTR);
  return n == sizeof seq;
}

TEST(StoreKill, EveryReturnedWriteSurvivesSigkill) {
  test::ScratchDir dir;
  const std::filesystem::path file = dir / "progress.db";
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> pickReports(0, kMaxReportsBeforeKill);
  std::uniform_int_distribution<int> pickSpin(0, 40000);

  std::map<std::string, int32_t> stored;
  int32_t nextSeq = 1;
  int inFlightLanded = 0;
  int reportsTotal = 0;
  for (int run = 0; run < kKills; ++run) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      RunWriter(file, fds[1], nextSeq);
    }
    close(fds[1]);

    std::map<std::string, int32_t> reported = stored;
    int32_t lastSeq = nextSeq - 1;
    auto take = [&]() {
      int32_t seq = 0;
      if (!ReadReport(fds[0], seq)) {
        return false;
      }
      EXPECT_EQ(seq, lastSeq + 1);
      lastSeq = seq;
      reported[KeyFor(seq)] = seq;
      ++reportsTotal;
      return true;
    };
    int wanted = pickReports(rng);
    for (int i = 0; i < wanted && take(); ++i) {
    }
    // A spin, not a sleep: it only moves the kill to a random point inside the next write.
    volatile int spin = pickSpin(rng);
    while (spin > 0) {
      spin = spin - 1;
    }
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    while (take()) {
    }
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "run " << run << ": the writer ended by itself, status " << status;

    LogCapture log;
    SqliteStore::OpenResult opened = SqliteStore::Open(file);
    ASSERT_EQ(opened.status, SqliteStore::OpenStatus::Ok) << "run " << run << ": " << opened.reason;
    // A kill in the middle of a commit leaves its frame cut short; that write never returned.
    for (const std::string& line : log.Lines()) {
      EXPECT_NE(line.find("-wal ends in a commit cut short"), std::string::npos) << "run " << run << ": " << line;
    }
    std::map<std::string, int32_t> actual;
    for (const auto& [key, value] : opened.store->All()) {
      actual[key] = value;
    }
    // The write after the last report may have committed before the kill too.
    std::map<std::string, int32_t> withInFlight = reported;
    withInFlight[KeyFor(lastSeq + 1)] = lastSeq + 1;
    if (actual == withInFlight && actual != reported) {
      ++inFlightLanded;
    }
    ASSERT_TRUE(actual == reported || actual == withInFlight)
        << "run " << run << ": a reported write was lost or changed (last reported " << lastSeq << ")";
    stored = actual;
    nextSeq = lastSeq + 2;
  }
  std::cout << kKills << " kills, " << reportsTotal << " reported writes checked, " << inFlightLanded
            << " unreported in-flight writes had landed\n";
}

}  // namespace
}  // namespace engine
