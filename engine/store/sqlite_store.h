#pragma once
// The progress store on disk: one SQLite file holding one table of keys.
//
// Durability: the file runs in WAL mode with synchronous=NORMAL and every
// SetInt is its own commit. Once SetInt returns, the value survives the
// process being killed at any moment. An operating-system crash or power cut
// may roll back the last few commits, but the file is never left corrupt.
//
// Each row keeps a checksum of its key and value, and the whole file is
// checked at open: a row that does not match is damage, not progress.
//
// Reads come from a copy of the table loaded at open, so GetInt never touches
// the disk. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/progress_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteStore final : public ProgressStore {
 public:
  enum class OpenStatus {
    Ok,
    Corrupt,      // not a progress store (damaged, empty, foreign): move it aside
    ReadOnly,     // opened and loaded, but writes cannot reach the file
    Unavailable,  // cannot be read at all (missing directory, permissions, locked)
  };

  struct OpenResult {
    OpenStatus status = OpenStatus::Unavailable;
    std::unique_ptr<SqliteStore> store;  // set for Ok and ReadOnly
    std::string reason;                  // why, for every status but Ok
    // Corrupt only: the rows whose checksums still match, when the table could be read at all.
    std::optional<std::vector<std::pair<std::string, int32_t>>> verified;
  };

  // The exact schema a progress store holds; anything else is treated as corrupt.
  static constexpr const char* kCreateTable =
      "CREATE TABLE progress (name TEXT NOT NULL COLLATE BINARY PRIMARY KEY, "
      "value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647), checksum INTEGER) STRICT, "
      "WITHOUT ROWID";
  // Stores made before rows had checksums; they load as they are and gain them when next opened for writing.
  static constexpr const char* kUncheckedTable =
      "CREATE TABLE progress (name TEXT NOT NULL COLLATE BINARY PRIMARY KEY, "
      "value INTEGER NOT NULL CHECK (value BETWEEN -2147483648 AND 2147483647)) STRICT, WITHOUT ROWID";

  // The checksum a row of this key and value keeps.
  static int64_t Checksum(std::string_view key, int32_t value);

  // Opens `file`, creating it when absent (built under a temporary name and renamed into
  // place, so a half-made file never exists); checks integrity and schema, loads every key.
  // Leaves a file it rejects byte for byte as it found it.
  static OpenResult Open(const std::filesystem::path& file);

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  int32_t GetInt(std::string_view key, int32_t fallback = 0) const override;
  // Writes through in its own commit; on an SQLite error logs the key and the reason, keeps the
  // value in memory and retries it with the next write.
  void SetInt(std::string_view key, int32_t value) override;
  bool HasKey(std::string_view key) const override;
  std::vector<std::pair<std::string, int32_t>> All() const override;

  // Renames `file` and whichever of its -wal, -shm and -journal companions exist to
  // `file`.corrupt-<local time>[-n] (companions keep their suffix); returns the new main name,
  // or an empty path with `error` set when the main file could not be moved.
  static std::filesystem::path MoveAside(const std::filesystem::path& file, std::string* error);

  const std::filesystem::path& File() const { return file_; }
  // Keys whose latest value has not reached the file yet.
  size_t UnsavedCount() const override { return unsaved_.size(); }
  std::vector<std::string> UnsavedKeys() const override { return {unsaved_.begin(), unsaved_.end()}; }
  void RetryUnsaved() override;

 private:
  SqliteStore(std::filesystem::path file, sqlite3* db);
  bool Write(const std::string& key, int32_t value, bool logFailure);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  bool checked_ = true;  // rows carry checksums
  std::map<std::string, int32_t, std::less<>> cache_;
  std::set<std::string, std::less<>> unsaved_;
};

}  // namespace engine
