#include "engine/store/open_progress_store.h"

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

}  // namespace

std::unique_ptr<ProgressStore> OpenProgressStore(const std::filesystem::path& file) {
  try {
    std::string dirError;
    if (std::filesystem::path dir = file.parent_path(); !dir.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      if (ec) {
        dirError = "cannot create directory " + dir.string() + " (" + ec.message() + "); ";
      }
    }

    SqliteStore::OpenResult opened = SqliteStore::Open(file);
    if (opened.status == SqliteStore::OpenStatus::Corrupt) {
      std::string error;
      std::filesystem::path moved = SqliteStore::MoveAside(file, &error);
      if (moved.empty()) {
        return InMemory(file, "it is not a usable progress store (" + opened.reason +
                                  ") and cannot be moved aside (" + error + "); it is left untouched");
      }
      LogError("Progress store {} is not usable: {}. Moved it to {} and started a fresh store", file.string(),
               opened.reason, moved.string());
      opened = SqliteStore::Open(file);
    }

    switch (opened.status) {
      case SqliteStore::OpenStatus::Ok:
        LogInfo("Progress store {}: {} key(s)", file.string(), opened.store->All().size());
        return std::move(opened.store);
      case SqliteStore::OpenStatus::ReadOnly: {
        LogError("Progress store {}: {}; its progress is loaded, but nothing will be saved this session",
                 file.string(), opened.reason);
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
