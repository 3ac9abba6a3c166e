#pragma once
// Stand-in for an event-analytics SDK: named events are queued and written by
// a worker thread of its own, one JSON line each, to events.jsonl in the data
// directory. Callable from any thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

class EventAnalytics {
 public:
  enum class Mode {
    Normal,
    Failing,  // RecordEvent throws, as an SDK that was never initialised does
  };

  static constexpr std::string_view kFileName = "events.jsonl";

  explicit EventAnalytics(std::filesystem::path dataDir, Mode mode = Mode::Normal);
  // Writes whatever is still queued, then stops the worker.
  ~EventAnalytics();
  EventAnalytics(const EventAnalytics&) = delete;
  EventAnalytics& operator=(const EventAnalytics&) = delete;

  // Queues the event and returns at once; throws std::runtime_error in Mode::Failing.
  void RecordEvent(std::string_view name);
  // Blocks until every event queued before the call has been written (or its write failed).
  void Flush();

  std::filesystem::path EventsFile() const { return dataDir_ / kFileName; }
  Mode GetMode() const { return mode_; }

  // One line of the file, without its newline: {"event":...,"seq":...,"t":...}.
  static std::string FormatLine(std::string_view name, uint64_t seq, int64_t unixMs);

 private:
  struct Pending {
    std::string name;
    uint64_t seq;
    int64_t unixMs;
  };

  void Run();
  void Write(const std::deque<Pending>& batch);

  const std::filesystem::path dataDir_;
  const Mode mode_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::deque<Pending> queue_;
  uint64_t lastQueued_ = 0;
  uint64_t lastDone_ = 0;
  bool stopping_ = false;
  bool reportedWriteError_ = false;  // worker thread: a file that cannot be written is said once
  std::thread worker_;               // last: starts after everything it reads exists
};

}  // namespace engine
