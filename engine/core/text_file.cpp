/*
 * Loads a whole file through one descriptor, checking its type and size before reading and the
 * size again afterwards. Failures come back as a message in the result, with no text, whether they
 * stem from a system call or from a broken limit.
 */
#include "engine/core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

std::filesystem::file_type TypeOf(mode_t mode) {
  using std::filesystem::file_type;
  if (S_ISREG(mode)) return file_type::regular;
  if (S_ISDIR(mode)) return file_type::directory;
  if (S_ISFIFO(mode)) return file_type::fifo;
  if (S_ISCHR(mode)) return file_type::character;
  if (S_ISBLK(mode)) return file_type::block;
  if (S_ISSOCK(mode)) return file_type::socket;
  return file_type::unknown;
}

// Closes the descriptor on every return path of ReadTextFile; a negative value means the open
// failed.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string DescribeFileType(std::filesystem::file_type type) {
  using std::filesystem::file_type;
  switch (type) {
    case file_type::regular: return "a regular file";
    case file_type::directory: return "a folder";
    case file_type::fifo: return "a FIFO (named pipe)";
    case file_type::character: return "a character device";
    case file_type::block: return "a block device";
    case file_type::socket: return "a socket";
    case file_type::symlink: return "a symbolic link";
    case file_type::not_found: return "missing";
    default: return "not a regular file";
  }
}

TextFileRead ReadTextFile(const std::filesystem::path& path, size_t maxBytes) {
  auto fail = [](std::string why) { return TextFileRead{std::nullopt, std::move(why)}; };
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait forever.
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) return fail(std::strerror(errno));
  struct stat info {};
  // Asking the open descriptor rather than the path ensures the type and size belong to the very
  // file being read, even if the path is replaced meanwhile.
  if (::fstat(file.fd, &info) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return fail("it is " + DescribeFileType(TypeOf(info.st_mode)) + ", not a regular file");
  // Checked before the buffer is sized, so an oversized file never causes a large allocation.
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    return fail("it is " + std::to_string(info.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                " a file of this kind may have");
  }
  std::string text;
  text.resize(static_cast<size_t>(info.st_size));
  size_t got = 0;
  // Read one byte past the size seen: a file that grew since is caught, not cut short.
  for (;;) {
    // A full buffer must grow before the next read, since a zero-length request would return 0 and
    // look like end of file. With a limit of 10 and a 10-byte file, it grows to 11 and the next
    // read returns 0; an eleventh byte would end the loop and fail below.
    if (got == text.size()) {
      if (text.size() > maxBytes) break;
      text.resize(std::min(maxBytes + 1, text.size() + 4096));
    }
    ssize_t n = ::read(file.fd, text.data() + got, text.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) {
    return fail("it grew past " + std::to_string(maxBytes) + " bytes, the most a file of this kind may have");
  }
  // Trims the unused tail, which also covers a file that shrank after its size was taken.
  text.resize(got);
  return {std::move(text), {}};
}

}  // namespace engine
