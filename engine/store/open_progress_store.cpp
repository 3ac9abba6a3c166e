/*
 * Turns a file path into a progress store and falls back step by step when the file cannot be
 * used. A corrupt file is moved aside and opening is tried once more; a store that can only be
 * read has its values copied into a MemoryStore; anything else ends in an empty MemoryStore. Each
 * fallback is logged with its reason, and exceptions from the steps in between are caught and
 * handled the same way.
 */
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

std::unique_ptr<ProgressStore> InMemory(const std::filesystem::path& file, const std::string& reason) {
  LogError("Progress store {}: {}; keeping progress in memory only, nothing will be saved this session",
           file.string(), reason);
  return std::make_unique<MemoryStore>();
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
  // mkdtemp replaces the X characters in the string itself, so pattern holds the real directory
  // name afterwards.
  if (ec || ::mkdtemp(pattern.data()) == nullptr) {
    return InMemory(file, "its folder is read-only (" + why + ") and no private copy can be made to read it");
  }
  const fs::path copyDir = pattern;
  const fs::path copy = copyDir / file.filename();
  fs::copy_file(file, copy, ec);
  std::string wal = file.string() + "-wal";
  // A missing -wal is normal and leaves ec clear; one that exists but cannot be copied counts as a
  // failure, as its commits would be lost silently.
  if (!ec && fs::exists(wal)) fs::copy_file(wal, copy.string() + "-wal", ec);
  std::unique_ptr<ProgressStore> result;
  if (ec) {
    result = InMemory(file, "its folder is read-only (" + why + ") and it cannot be copied to be read (" +
                                ec.message() + ")");
  } else if (SqliteStore::OpenResult opened = SqliteStore::Open(copy); opened.store) {
    // The values are taken out and the SQLite store closed before its directory is removed below;
    // only the MemoryStore lives on.
    auto values = opened.store->All();
    opened.store.reset();
    LogError("Progress store {}: its folder is read-only ({}); its progress is loaded ({} key(s)), but nothing "
             "will be saved this session",
             file.string(), why, values.size());
    result = std::make_unique<MemoryStore>(values);
  } else {
    result = InMemory(file, "its folder is read-only (" + why + ") and it cannot be read: " + opened.reason);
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
        // Not a reason to stop yet: the open below decides, and this text is only put in front of
        // its reason if no store comes out.
        dirError = "cannot create directory " + dir.string() + " (" + ec.message() + "); ";
      }
    }

    SqliteStore::OpenResult opened = SqliteStore::Open(file);
    if (opened.status == SqliteStore::OpenStatus::Corrupt) {
      std::string error;
      std::filesystem::path moved = SqliteStore::MoveAside(file, &error);
      if (moved.empty()) {
        // Returning here keeps the second open away from a file that is still in place.
        return InMemory(file, "it is not a usable progress store (" + opened.reason +
                                  ") and cannot be moved aside (" + error + "); it is left untouched");
      }
      LogError("Progress store {} is not usable: {}. Moved it to {} and started a fresh store", file.string(),
               opened.reason, moved.string());
      // The path is free now, so this open creates a new file. If that fails too, the checks below
      // deal with the new status.
      opened = SqliteStore::Open(file);
    }

    // Only an existing file is worth copying, and only when the folder is what stands in the way;
    // other causes fall through to the switch.
    if (opened.status == SqliteStore::OpenStatus::Unavailable &&
        std::filesystem::is_regular_file(file, ignored)) {
      if (std::string why = FolderNotWritable(file.parent_path()); !why.empty()) return ReadFromCopy(file, why);
    }

    switch (opened.status) {
      case SqliteStore::OpenStatus::Ok:
        LogInfo("Progress store {}: {} key(s)", file.string(), opened.store->All().size());
        // The move is needed because the store is a member of a local, which a plain return would
        // try to copy.
        return std::move(opened.store);
      case SqliteStore::OpenStatus::ReadOnly: {
        LogError("Progress store {}: {}; its progress is loaded, but nothing will be saved this session",
                 file.string(), opened.reason);
        // Writes then succeed in memory instead of failing one by one against a read-only file.
        return std::make_unique<MemoryStore>(opened.store->All());
      }
      case SqliteStore::OpenStatus::Corrupt:
      case SqliteStore::OpenStatus::Unavailable:
        break;
    }
    return InMemory(file, dirError + opened.reason);
  } catch (const std::exception& e) {
    return InMemory(file, std::string("unexpected failure: ") + e.what());
  }
}

}  // namespace engine
