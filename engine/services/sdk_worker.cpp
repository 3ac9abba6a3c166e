#include "engine/services/sdk_worker.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"

namespace engine {

SdkWorker::SdkWorker(bool lockstep) : lockstep_(lockstep) {
  worker_ = std::thread([this] { Run(); });
}

SdkWorker::~SdkWorker() {
  Update(lastNow_);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void SdkWorker::Enqueue(double due, std::function<void()> work) {
  pending_.push_back(Job{due, nextSeq_++, std::move(work)});
}

void SdkWorker::Update(double now) {
  lastNow_ = std::max(lastNow_, now);
  std::vector<Job> due;
  std::vector<Job> later;
  for (auto& job : pending_) (job.due <= now ? due : later).push_back(std::move(job));
  pending_ = std::move(later);
  if (due.empty()) return;
  std::sort(due.begin(), due.end(),
            [](const Job& a, const Job& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  {
    std::lock_guard lock(mutex_);
    for (auto& job : due) queue_.push_back(std::move(job.work));
    handed_ += due.size();
  }
  wake_.notify_one();
  if (lockstep_) WaitIdle();
}

void SdkWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return done_ == handed_ || stopping_; });
}

void SdkWorker::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      work();
    } catch (const std::exception& e) {
      LogError("SDK thread: a callback threw: {}", e.what());
    } catch (...) {
      LogError("SDK thread: a callback threw");
    }
    work = nullptr;  // its captures die here, off the lock
    lock.lock();
    ++done_;
    idle_.notify_all();
  }
}

}  // namespace engine
