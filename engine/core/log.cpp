#include "engine/core/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>

#include "engine/core/text_file.h"

namespace engine {

namespace {

// The log file as a descriptor opened by OpenForAppend: a FIFO or a device in its place is never
// opened, so logging can never block the game.
class AppendFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit AppendFileSink(int fd) : fd_(fd) {}
  ~AppendFileSink() override { ::close(fd_); }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    size_t written = 0;
    while (written < line.size()) {
      ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // a full disk loses log lines, never the game
      written += static_cast<size_t>(n);
    }
  }
  void flush_() override {}

 private:
  int fd_;
};

}  // namespace

void InitLogging(const LogOptions& options) {
  auto logger = spdlog::default_logger();
  logger->sinks().clear();
  if (options.toStderr) {
    logger->sinks().push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
  }
  if (!options.file.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.file.parent_path(), ec);
    std::string error;
    if (int fd = OpenForAppend(options.file, &error); fd >= 0) {
      logger->sinks().push_back(std::make_shared<AppendFileSink>(fd));
    } else {
      std::fprintf(stderr, "airtime: cannot write the log file %s: %s; the log goes to stderr only\n",
                   options.file.c_str(), error.c_str());
    }
  }
  logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
  logger->set_level(spdlog::level::info);
  logger->flush_on(spdlog::level::info);
}

struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
  std::vector<std::string> lines;
  std::mutex& Mutex() { return mutex_; }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // The payload is the bare message, without the pattern's time and level; it is copied because
    // the view may not outlive the call.
    lines.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { spdlog::default_logger()->sinks().push_back(sink_); }

LogCapture::~LogCapture() {
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard lock(sink_->Mutex());
  return sink_->lines;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

size_t LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(sink_->Mutex());
  return static_cast<size_t>(std::count_if(sink_->lines.begin(), sink_->lines.end(),
                                           [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(sink_->Mutex());
  sink_->lines.clear();
}

struct LogWatch::Sink : spdlog::sinks::base_sink<std::mutex> {
  std::vector<std::string> texts;  // sorted
  std::vector<bool> seen;
  std::deque<std::string> recent;
  size_t recentBytes = 0;
  size_t recentLimit = 0;
  std::mutex& Mutex() { return mutex_; }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::string_view line(msg.payload.data(), msg.payload.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      if (!seen[i] && line.find(texts[i]) != std::string_view::npos) seen[i] = true;
    }
    if (recentLimit == 0) return;
    recent.emplace_back(line);
    recentBytes += line.size();
    while (recentBytes > recentLimit && !recent.empty()) {
      recentBytes -= recent.front().size();
      recent.pop_front();
    }
  }
  void flush_() override {}
};

LogWatch::LogWatch(std::vector<std::string> texts, size_t recentBytes) : sink_(std::make_shared<Sink>()) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  sink_->seen.assign(texts.size(), false);
  sink_->texts = std::move(texts);
  sink_->recentLimit = recentBytes;
  spdlog::default_logger()->sinks().push_back(sink_);
}

LogWatch::~LogWatch() {
  auto& sinks = spdlog::default_logger()->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

bool LogWatch::Seen(std::string_view text) const {
  std::lock_guard lock(sink_->Mutex());
  auto it = std::lower_bound(sink_->texts.begin(), sink_->texts.end(), text);
  // lower_bound may land on a greater text, so equality is checked before its index selects the
  // flag.
  return it != sink_->texts.end() && *it == text && sink_->seen[static_cast<size_t>(it - sink_->texts.begin())];
}

void LogWatch::Watch(const std::string& text) {
  std::lock_guard lock(sink_->Mutex());
  auto it = std::lower_bound(sink_->texts.begin(), sink_->texts.end(), text);
  if (it != sink_->texts.end() && *it == text) return;
  const bool seen = std::any_of(sink_->recent.begin(), sink_->recent.end(),
                                [&](const std::string& line) { return line.find(text) != std::string::npos; });
  const auto at = it - sink_->texts.begin();
  sink_->texts.insert(it, text);
  sink_->seen.insert(sink_->seen.begin() + at, seen);
}

}  // namespace engine
