#pragma once
// Where the game keeps its files on a desktop.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The progress store's file name inside the data directory.
inline constexpr std::string_view kProgressFileName = "progress.db";

// $XDG_DATA_HOME/airtime when that is set to an absolute path, else ~/.local/share/airtime
// (home from $HOME, else the password database); "airtime" in the working directory as a last resort.
std::filesystem::path DefaultDataDir();

// Holds the data directory for this process (an exclusive lock on its "airtime.lock"), so that a
// second Airtime started on the same directory can be told so before it touches anything.
class DataDirLock {
 public:
  enum class State {
    kHeld,      // this process has the directory
    kBusy,      // another process holds it
    kUnlocked,  // no lock could be taken (a read-only folder): nothing will be written anyway
  };
  // Creates the directory when missing and takes the lock without waiting.
  explicit DataDirLock(const std::filesystem::path& dir);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  State state() const { return state_; }
  // For kUnlocked: why; for kHeld, when the folder was locked in place of its lock file: why.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  State state_ = State::kUnlocked;
  std::string error_;
};

// Removes the temporary files an interrupted earlier run left in `dir` (the store's and the SDK
// stand-ins'); call only while holding the directory. Returns how many.
int RemoveStaleTempFiles(const std::filesystem::path& dir);

}  // namespace engine
