#include "engine/store/open_progress_store.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/memory_store.h"
#include "engine/store/sqlite_store.h"

namespace engine {

namespace {

std::unique_ptr<ProgressStore> InMemory(const std::filesystem::path& file, const std::string& reason,
                                        const std::vector<std::pair<std::string, int32_t>>& seed = {}) {
  LogError("Progress store {}: {}; keeping progress in memory only, nothing will be saved this session", file.string(),
           reason);
  return MemoryStore::NotSaving(seed);
}

// Empty when the process may create files in `dir`, else why not.
std::string FolderNotWritable(const std::filesystem::path& dir) {
  // An empty directory comes from a bare file name and means the working directory.
  if (::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0) return {};
  return std::strerror(errno);
}

// SQLite needs to create the WAL's shared-memory file beside a store before it can read it, so a
// store in a folder we cannot write is read from a private copy (with its -wal, whose commits count).
std::unique_ptr<ProgressStore> ReadFromCopy(const std::filesystem::path& file, const std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "airtime-progress-XXXXXX").string();
  if (ec || ::mkdtemp(pattern.data()) == nullptr) {
    return InMemory(file, why + " and no private copy can be made to read it");
  }
  const fs::path copyDir = pattern;
  const fs::path copy = copyDir / file.filename();
  fs::copy_file(file, copy, ec);
  std::string wal = file.string() + "-wal";
  if (!ec && fs::exists(wal)) fs::copy_file(wal, copy.string() + "-wal", ec);
  std::unique_ptr<ProgressStore> result;
  if (ec) {
    result = InMemory(file, why + " and it cannot be copied to be read (" + ec.message() + ")");
  } else if (SqliteStore::OpenResult opened = SqliteStore::Open(copy); opened.store) {
    auto values = opened.store->All();
    opened.store.reset();
    LogError("Progress store {}: {}; its progress is loaded ({} key(s)), but nothing will be saved this session",
             file.string(), why, values.size());
    result = MemoryStore::NotSaving(values);
  } else {
    result = InMemory(file, why + " and it cannot be read: " + opened.reason);
  }
  fs::remove_all(copyDir, ec);
  return result;
}

}  // namespace

std::unique_ptr<ProgressStore> OpenProgressStore(const std::filesystem::path& file) {
  try {
    std::string dirError;
    std::error_code ignored;
    if (std::filesystem::path dir = file.parent_path(); !dir.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      if (ec) {
        dirError = "cannot create directory " + dir.string() + " (" + ec.message() + "); ";
      }
    }

    SqliteStore::OpenResult opened = SqliteStore::Open(file);
    std::vector<std::pair<std::string, int32_t>> verified;
    if (opened.status == SqliteStore::OpenStatus::Corrupt) {
      const std::string reason = opened.reason;
      std::string error;
      std::filesystem::path moved = SqliteStore::MoveAside(file, &error);
      if (moved.empty()) {
        return InMemory(file, "it is not a usable progress store (" + opened.reason + ") and cannot be moved aside (" +
                                  error + "); it is left untouched");
      }
      if (opened.verified) verified = std::move(*opened.verified);
      opened = SqliteStore::Open(file);
      if (verified.empty()) {
        LogError("Progress store {} is not usable: {}. Moved it to {} and started a fresh store", file.string(), reason,
                 moved.string());
      } else {
        LogError("Progress store {} is damaged: {}. Moved it to {} and started from the {} value(s) that verify",
                 file.string(), reason, moved.string(), verified.size());
        if (opened.store) {
          for (const auto& [key, value] : verified) opened.store->SetInt(key, value);
        }
      }
    }

    // A store that is there but cannot be used in place (a read-only folder, a full disk) is still the
    // player's progress: it is read from a copy, and nothing is saved.
    if (opened.status == SqliteStore::OpenStatus::Unavailable && verified.empty() &&
        std::filesystem::is_regular_file(file, ignored)) {
      if (std::string why = FolderNotWritable(file.parent_path()); !why.empty()) {
        return ReadFromCopy(file, "its folder is read-only (" + why + ")");
      }
      return ReadFromCopy(file, "it cannot be used in place (" + opened.reason + "; is the disk full?)");
    }

    switch (opened.status) {
      case SqliteStore::OpenStatus::Ok:
        LogInfo("Progress store {}: {} key(s)", file.string(), opened.store->All().size());
        return std::move(opened.store);
      case SqliteStore::OpenStatus::ReadOnly: {
        LogError("Progress store {}: {}; its progress is loaded, but nothing will be saved this session", file.string(),
                 opened.reason);
        return MemoryStore::NotSaving(opened.store->All());
      }
      case SqliteStore::OpenStatus::Corrupt:
      case SqliteStore::OpenStatus::Unavailable:
        break;
    }
    return InMemory(file, dirError + opened.reason, verified);
  } catch (const std::exception& e) {
    return InMemory(file, std::string("unexpected failure: ") + e.what());
  }
}

}  // namespace engine
