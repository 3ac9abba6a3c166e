#pragma once
// Logging for the whole game: spdlog's default logger, info and error only.
// Lines go to stderr and, once InitLogging has a file, to the log file.

#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LogOptions {
  std::filesystem::path file;  // empty: no file
  bool toStderr = true;
};

// Replaces the default logger's sinks. Safe to call more than once.
void InitLogging(const LogOptions& options);

template <class... Args>
void LogInfo(fmt::format_string<Args...> format, Args&&... args) {
  spdlog::info(format, std::forward<Args>(args)...);
}

template <class... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
  spdlog::error(format, std::forward<Args>(args)...);
}

// Records every line logged while it lives; tests assert on it.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() const;
  bool Contains(std::string_view text) const;
  size_t Count(std::string_view text) const;
  void Clear();

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

// Watches the log for a fixed set of texts, remembering only which of them some line has held
// since it was made: memory stays bounded however long the run (for a script's `expect log`).
class LogWatch {
 public:
  // `recentBytes` of the latest lines are also kept (0: none), so that a text watched later, as a live
  // script names it, still finds the lines logged shortly before.
  explicit LogWatch(std::vector<std::string> texts, size_t recentBytes = 0);
  ~LogWatch();
  LogWatch(const LogWatch&) = delete;
  LogWatch& operator=(const LogWatch&) = delete;

  // Whether a line holding `text` has been logged; false for a text it was not told to watch.
  bool Seen(std::string_view text) const;
  // Watches one more text from now on, seen at once when a kept recent line holds it.
  void Watch(const std::string& text);

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace engine
