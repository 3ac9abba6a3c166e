#include "engine/store/data_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace engine {

namespace {

std::filesystem::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return home;
  }
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / "airtime";
  }
  std::filesystem::path home = HomeDir();
  if (home.empty()) {
    return "airtime";
  }
  return home / ".local" / "share" / "airtime";
}

DataDirLock::DataDirLock(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path file = dir / "airtime.lock";
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  struct stat info {};
  const bool notAFile = fd_ < 0 ? (errno == ELOOP || errno == EISDIR || errno == ENXIO)
                                : (::fstat(fd_, &info) == 0 && !S_ISREG(info.st_mode));
  if (notAFile) {
    // A link, folder or FIFO in the lock file's place holds no lock of ours, and running unlocked would
    // let two launches share the store: the folder itself is locked instead, as every Airtime meeting
    // the same thing there does.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) error_ = file.string() + " is not a regular file; the folder itself is locked instead";
  }
  if (fd_ < 0) {
    error_ = "cannot open " + (notAFile ? dir.string() : file.string()) + ": " + std::strerror(errno);
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::kHeld;
    return;
  }
  if (errno == EWOULDBLOCK) {
    state_ = State::kBusy;
  } else {
    error_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
  }
  ::close(fd_);
  fd_ = -1;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

int RemoveStaleTempFiles(const std::filesystem::path& dir) {
  // Prefixes of the temporary names the store and the SDK stand-ins write under; each is made fresh.
  constexpr std::array<std::string_view, 3> kPrefixes = {"progress.db.new", "consent_sdk.txt.tmp",
                                                         "games_service.txt.tmp"};
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (std::string_view prefix : kPrefixes) {
      if (name.rfind(prefix, 0) != 0) continue;
      // A link is removed itself; whatever it points at is never touched.
      if (::unlink(it->path().c_str()) == 0) ++removed;
      break;
    }
  }
  return removed;
}

}  // namespace engine
