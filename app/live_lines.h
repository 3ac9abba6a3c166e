#pragma once
// A scenario read from standard input as it arrives: whole lines, each
// within the line limit, the whole run within the script size limit, and a
// stop request heard while waiting.

#include <cstddef>
#include <functional>
#include <string>

namespace airtime {

// Why descriptor `fd` cannot carry a live script (a folder, a device that is not a terminal); empty when it can:
// a pipe, a terminal, a socket or a regular file.
std::string LiveInputProblem(int fd);

class LiveLines {
 public:
  enum class Status { kLine, kEnd, kError, kStopped };

  LiveLines(int fd, size_t maxLineBytes, size_t maxTotalBytes)
      : fd_(fd), maxLine_(maxLineBytes), maxTotal_(maxTotalBytes) {}

  // Waits for the next whole line (without its newline; a last line without one counts), the end of input, an
  // error (error() says what is wrong on line lineNumber() + 1) or `stop`. `idle` runs every `idleMs` while nothing
  // arrives.
  Status Next(std::string& line, const std::function<bool()>& stop, const std::function<void()>& idle,
              int idleMs = 100);
  const std::string& error() const { return error_; }
  // 1-based number of the line Next last gave.
  int lineNumber() const { return lineNumber_; }

 private:
  int fd_;
  size_t maxLine_;
  size_t maxTotal_;
  std::string pending_;
  size_t total_ = 0;
  bool ended_ = false;
  int lineNumber_ = 0;
  std::string error_;
};

}  // namespace airtime
