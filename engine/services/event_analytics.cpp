#include "engine/services/event_analytics.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/services/json_text.h"

namespace engine {
namespace {

int64_t NowUnixMs() {
  using std::chrono::duration_cast, std::chrono::milliseconds, std::chrono::system_clock;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

EventAnalytics::EventAnalytics(std::filesystem::path dataDir, Mode mode) : dataDir_(std::move(dataDir)), mode_(mode) {
  std::error_code ec;
  // Done before the worker starts, so its first write finds the directory. A failure is only
  // logged.
  std::filesystem::create_directories(dataDir_, ec);
  if (ec) LogError("EventAnalytics: cannot create the data directory '{}': {}", dataDir_.string(), ec.message());
  worker_ = std::thread([this] { Run(); });
}

EventAnalytics::~EventAnalytics() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so the worker cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void EventAnalytics::RecordEvent(std::string_view name) {
  // Thrown before anything is queued, so Flush in this mode returns at once.
  if (mode_ == Mode::Failing) throw std::runtime_error("analytics not initialised");
  {
    std::lock_guard lock(mutex_);
    // Numbering and queueing share one lock, so queue order is number order. Numbers start at 1
    // for each instance while the file is appended to, so they can repeat across runs.
    queue_.push_back(Pending{std::string(name), ++lastQueued_, NowUnixMs()});
  }
  wake_.notify_one();
}

void EventAnalytics::Flush() {
  std::unique_lock lock(mutex_);
  // Events queued after this point are not waited for: with 3 queued the target stays 3 even if a
  // fourth arrives.
  const uint64_t target = lastQueued_;
  written_.wait(lock, [&] { return lastDone_ >= target; });
}

std::string EventAnalytics::FormatLine(std::string_view name, uint64_t seq, int64_t unixMs) {
  std::string line = "{\"event\":";
  AppendJsonString(line, name);
  // The doubled brace is fmt's escape for one closing brace; "start", 1, 1000 gives
  // {"event":"start","seq":1,"t":1000}.
  line += fmt::format(",\"seq\":{},\"t\":{}}}", seq, unixMs);
  return line;
}

void EventAnalytics::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    // Reached with an empty queue only when stopping, so pending events are written before the
    // thread ends.
    if (queue_.empty()) return;
    std::deque<Pending> batch;
    batch.swap(queue_);
    // Disk work runs unlocked so that RecordEvent does not wait for it.
    lock.unlock();
    Write(batch);
    lock.lock();
    // Advances after a failed write as well; otherwise Flush would block forever.
    lastDone_ = batch.back().seq;
    written_.notify_all();
  }
}

void EventAnalytics::Write(const std::deque<Pending>& batch) {
  std::string text;
  for (const auto& event : batch) {
    text += FormatLine(event.name, event.seq, event.unixMs);
    text += '\n';
  }
  const std::filesystem::path path = EventsFile();
  if (std::string error = AppendToFile(path, text); !error.empty() && !reportedWriteError_) {
    reportedWriteError_ = true;
    LogError("EventAnalytics: cannot write {} event(s) to '{}': {}; later failures are not logged", batch.size(),
             path.string(), error);
  }
}

}  // namespace engine
