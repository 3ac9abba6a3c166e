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
    case file_type::regular:
      return "a regular file";
    case file_type::directory:
      return "a folder";
    case file_type::fifo:
      return "a FIFO (named pipe)";
    case file_type::character:
      return "a character device";
    case file_type::block:
      return "a block device";
    case file_type::socket:
      return "a socket";
    case file_type::symlink:
      return "a symbolic link";
    case file_type::not_found:
      return "missing";
    default:
      return "not a regular file";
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

std::string TemporaryPrefix(const std::filesystem::path& path) { return path.string() + ".tmp-"; }

std::string ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  std::string temp = TemporaryPrefix(path) + "XXXXXX";
  // mkostemp creates with O_EXCL: a name taken by anything, a link included, is never opened.
  Fd out{::mkostemp(temp.data(), O_CLOEXEC)};
  if (out.fd < 0) return "cannot create " + temp + ": " + std::strerror(errno);
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(out.fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string why = "cannot write " + temp + ": " + std::strerror(n < 0 ? errno : EIO);
      ::unlink(temp.c_str());
      return why;
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(out.fd) != 0) {
    std::string why = "cannot write " + temp + " to the disk: " + std::strerror(errno);
    ::unlink(temp.c_str());
    return why;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string why = "cannot rename " + temp + " to " + path.filename().string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return why;
  }
  // The rename lasts through a power cut only once the folder has reached the disk.
  const std::filesystem::path dir = path.parent_path();
  if (Fd folder{::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}; folder.fd >= 0) {
    ::fsync(folder.fd);
  }
  return {};
}

int OpenForAppend(const std::filesystem::path& path, std::string* error) {
  // O_NONBLOCK: opening a FIFO with no reader would otherwise wait forever (or fail at once, as here).
  // O_NOFOLLOW: a link planted in the record's place (even a dangling one) would have the records
  // appended to, or created as, some other file.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0644);
  if (fd < 0) {
    if (error) {
      *error = errno == ENXIO   ? "it is a FIFO (named pipe), not a regular file"
               : errno == ELOOP ? "it is a symbolic link, not a regular file (records are not written through links)"
                                : std::strerror(errno);
    }
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error) *error = "it is " + DescribeFileType(TypeOf(info.st_mode)) + ", not a regular file";
    ::close(fd);
    return -1;
  }
  // Writes wait for the disk as usual; only the open had to be kept from blocking.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string AppendToFile(const std::filesystem::path& path, std::string_view bytes) {
  std::string error;
  Fd out{OpenForAppend(path, &error)};
  if (out.fd < 0) return error;
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(out.fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::strerror(n < 0 ? errno : EIO);
    written += static_cast<size_t>(n);
  }
  return {};
}

std::string RotateIfOver(const std::filesystem::path& path, uintmax_t maxBytes) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
  if (!S_ISREG(info.st_mode) || static_cast<uintmax_t>(info.st_size) <= maxBytes) return {};
  const std::string old = path.string() + ".1";
  if (::rename(path.c_str(), old.c_str()) != 0) return "cannot rename it to " + old + ": " + std::strerror(errno);
  return {};
}

}  // namespace engine
