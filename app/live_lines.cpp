#include "app/live_lines.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/text_file.h"

namespace airtime {

std::string LiveInputProblem(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  if (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode)) return {};
  if (S_ISCHR(st.st_mode) && isatty(fd)) return {};
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (S_ISCHR(st.st_mode)) return "it is a character device, not a pipe or a terminal";
  if (S_ISBLK(st.st_mode)) return "it is a block device";
  return "it is not a pipe, a terminal or a file";
}

LiveLines::Status LiveLines::Next(std::string& line, const std::function<bool()>& stop,
                                  const std::function<void()>& idle, int idleMs) {
  for (;;) {
    const size_t newline = pending_.find('\n');
    if (newline != std::string::npos || (ended_ && !pending_.empty())) {
      const size_t end = newline == std::string::npos ? pending_.size() : newline;
      line.assign(pending_, 0, end);
      pending_.erase(0, newline == std::string::npos ? end : end + 1);
      ++lineNumber_;
      return Status::kLine;
    }
    if (ended_) return Status::kEnd;
    // A line that has outgrown the limit is refused before it is read to its end.
    if (pending_.size() > maxLine_ + 1) {
      error_ = "the line is longer than " + std::to_string(maxLine_) + " bytes, the most a line may hold";
      return Status::kError;
    }
    if (stop && stop()) return Status::kStopped;

    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, idleMs);
    if (ready < 0 && errno != EINTR) {
      error_ = std::string("reading failed: ") + std::strerror(errno);
      return Status::kError;
    }
    if (ready <= 0) {
      if (idle) idle();
      continue;
    }
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      error_ = std::string("reading failed: ") + std::strerror(errno);
      return Status::kError;
    }
    if (n == 0) {
      ended_ = true;
      continue;
    }
    total_ += static_cast<size_t>(n);
    if (total_ > maxTotal_) {
      error_ = "more than " + std::to_string(maxTotal_) + " bytes have arrived, the most a script may hold";
      return Status::kError;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace airtime
