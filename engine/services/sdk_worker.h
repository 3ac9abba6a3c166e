#pragma once
// The thread a platform SDK stand-in answers on. Work is handed in from the
// main thread with a delay in unscaled game seconds; the owner's frame hook
// (Update) passes due work to the thread and, in lockstep mode, waits for it,
// so the reports it posts reach the next frame's main-thread queue: the same
// run gives the same frames every time.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class SdkWorker {
 public:
  explicit SdkWorker(bool lockstep = true);
  // Finishes the work already due at the last Update (or handed over), such as writing an answer
  // given in the last frame, then stops the thread; work whose time has not come is dropped.
  ~SdkWorker();
  SdkWorker(const SdkWorker&) = delete;
  SdkWorker& operator=(const SdkWorker&) = delete;

  // Main thread: runs `work` on the SDK thread once `now` has passed `due`.
  void Enqueue(double due, std::function<void()> work);
  // Main thread, once a frame: hands over what is due at `now`.
  void Update(double now);
  // Blocks until the thread has run everything handed to it so far.
  void WaitIdle();

 private:
  struct Job {
    double due = 0;
    uint64_t seq = 0;
    std::function<void()> work;
  };
  void Run();

  const bool lockstep_;
  std::vector<Job> pending_;  // main thread
  uint64_t nextSeq_ = 1;
  double lastNow_ = 0;  // main thread

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  uint64_t handed_ = 0;
  uint64_t done_ = 0;
  bool stopping_ = false;
  std::thread worker_;  // last: starts after everything it reads exists
};

}  // namespace engine
