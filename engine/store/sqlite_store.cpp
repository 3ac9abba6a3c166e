#include "engine/store/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUpsert =
    "INSERT INTO progress (name, value, checksum) VALUES (?1, ?2, ?3) ON CONFLICT (name) DO UPDATE SET value = "
    "excluded.value, checksum = excluded.checksum";
constexpr const char* kUncheckedUpsert =
    "INSERT INTO progress (name, value) VALUES (?1, ?2) ON CONFLICT (name) DO UPDATE SET value = excluded.value";
// Long enough to ride out a brief lock by a tool reading the file, short enough not to stall a frame for long.
constexpr int kBusyTimeoutMs = 100;
// SQLite finds these files by name beside the database, so they have to be moved or removed
// together with it.
constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};

// Appends to the whole name and keeps the extension: "progress.db" with "-wal" gives
// "progress.db-wal".
fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path result = file;
  result += std::string(suffix);
  return result;
}

// Owns a handle until Release passes it on. A failed sqlite3_open_v2 usually still yields a
// handle, which carries the error text and must be closed; a null one means there was no memory
// for it.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() {
    if (db != nullptr) {
      sqlite3_close_v2(db);
    }
  }
  sqlite3* Release() { return std::exchange(db, nullptr); }
  std::string Error() const { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }
};

// Finalizing a null statement does nothing, so this also holds when the prepare failed.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// An SQLite failure while checking a file: damage means the file is not ours to use.
struct Failure {
  int code = SQLITE_OK;
  std::string message;
  bool IsDamage() const {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff gives 11, SQLITE_CORRUPT.
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
  }
};

// Runs `sql` and hands every row's columns to `row`; returns false with `failure` set on an error.
template <class RowFn>
bool Query(sqlite3* db, const char* sql, Failure& failure, RowFn&& row) {
  Statement statement;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement.stmt, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(statement.stmt);
    if (rc == SQLITE_ROW) {
      // A callback that stops the query leaves `failure` untouched, so a caller that may stop
      // early needs a flag of its own to tell the two apart.
      if (!row(statement.stmt)) {
        return false;
      }
    } else if (rc == SQLITE_DONE) {
      return true;
    }
  }
  // Read while the statement still exists, as finalizing it on return could change the
  // connection's error state.
  failure = {sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
  return false;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  // The text is fetched before its byte count, because the count refers to the UTF-8 form just
  // produced. Using the count keeps any zero bytes inside the text, and NULL becomes an empty
  // string.
  return text == nullptr ? std::string() : std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

// A rename survives a power cut only once its directory has reached the disk.
void SyncDirectory(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void RemoveWithCompanions(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  for (const char* suffix : kCompanions) {
    fs::remove(WithSuffix(file, suffix), ec);
  }
}

bool AnyExists(const fs::path& file, bool includeMain) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link also counts as a name in use.
  if (includeMain && fs::exists(fs::symlink_status(file, ec))) {
    return true;
  }
  for (const char* suffix : kCompanions) {
    if (fs::exists(fs::symlink_status(WithSuffix(file, suffix), ec))) {
      return true;
    }
  }
  return false;
}

std::string LocalTimeStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp is 15 characters for a four-digit year, well inside the buffer.
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
  return text.data();
}

// SQLite opens a companion through a link and blocks on a FIFO; one that is not a regular file of its
// own holds no commit of ours, so it is set aside (never followed, never replayed) before SQLite looks.
void SetAsideOddCompanions(const fs::path& file) {
  for (const char* suffix : kCompanions) {
    const fs::path companion = WithSuffix(file, suffix);
    struct stat info {};
    if (::lstat(companion.c_str(), &info) != 0 || S_ISREG(info.st_mode)) continue;
    const std::string what = S_ISLNK(info.st_mode)    ? "a symbolic link"
                             : S_ISDIR(info.st_mode)  ? "a folder"
                             : S_ISFIFO(info.st_mode) ? "a FIFO (named pipe)"
                                                      : "not a regular file";
    const std::string stamp = LocalTimeStamp();
    fs::path target;
    for (int n = 1;; ++n) {
      target = WithSuffix(file, ".corrupt-" + stamp + (n == 1 ? "" : "-" + std::to_string(n)) + suffix);
      if (std::error_code ec; !fs::exists(fs::symlink_status(target, ec))) break;
    }
    std::error_code ec;
    fs::rename(companion, target, ec);
    if (ec) {
      LogError("Progress store {}: its {} is {}, and cannot be moved aside: {}", file.string(), suffix, what,
               ec.message());
    } else {
      LogError("Progress store {}: its {} is {}, not a file SQLite wrote; moved it to {}", file.string(), suffix, what,
               target.string());
    }
  }
}

// Builds an empty store under a temporary name and renames it into place; returns an error text or "".
std::string CreateStoreFile(const fs::path& file) {
  if (std::error_code ec; fs::exists(fs::symlink_status(file, ec))) return {};
  if (AnyExists(file, false)) {
    // Journal files without their database would be replayed into the new one; keep them for inspection.
    std::vector<std::string> found;
    for (const char* suffix : kCompanions) {
      if (std::error_code ec; fs::exists(fs::symlink_status(WithSuffix(file, suffix), ec))) {
        found.push_back(suffix);
      }
    }
    fs::path moved = SqliteStore::MoveAside(file, nullptr);
    std::string list;
    for (const std::string& suffix : found) {
      list += (list.empty() ? "" : ", ") + WithSuffix(moved, suffix).string();
    }
    LogError("Progress store {}: found journal files without their database; moved them to {}", file.string(), list);
  }
  // A name of our own, made exclusively (never through a planted link): a second process creating the
  // same store at the same moment builds its own and never touches this one.
  std::string pattern = WithSuffix(file, ".new-XXXXXX").string();
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    return "cannot create a new file beside it: " + std::string(std::strerror(errno));
  }
  ::close(fd);
  const fs::path temp = pattern;
  {
    Connection connection;
    int rc = sqlite3_open_v2(temp.c_str(), &connection.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_exec(connection.db, SqliteStore::kCreateTable, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
      std::string error = "cannot create " + temp.string() + ": " + connection.Error();
      sqlite3_close_v2(connection.Release());
      RemoveWithCompanions(temp);
      return error;
    }
    if (sqlite3_close(connection.Release()) != SQLITE_OK) {
      RemoveWithCompanions(temp);
      return "cannot finish " + temp.string();
    }
  }
  // Never over a store another process finished first: then that one is used.
  int rc = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && errno == EINVAL) {
    rc = ::link(temp.c_str(), file.c_str());
    if (rc == 0) ::unlink(temp.c_str());
  }
  if (rc != 0) {
    const int error = errno;
    RemoveWithCompanions(temp);
    if (error == EEXIST) return {};
    return "cannot rename " + temp.string() + " to " + file.filename().string() + ": " + std::strerror(error);
  }
  SyncDirectory(file.parent_path());
  return {};
}

// The first byte is the most significant: 0x10 0x00 gives 4096. The result has room for at most
// four bytes.
uint32_t BigEndian(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

bool HasContent(const fs::path& file) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  // A missing file or one whose size cannot be read counts as having no content.
  return !ec && size > 0;
}

// Why the file cannot be a whole SQLite database, judged from its header and size before SQLite
// touches it (SQLite would take an empty file for an empty database, reset a stale -shm beside a
// foreign one, and read a page cut short as if its missing tail were zeros).
std::string HeaderProblem(const fs::path& file) {
  constexpr std::string_view kMagic("SQLite format 3\0", 16);
  constexpr size_t kHeaderSize = 100;
  std::array<unsigned char, kHeaderSize> head{};
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return {};  // unreadable: SQLite's open reports why
  }
  ssize_t got = ::read(fd, head.data(), head.size());
  struct stat info {};
  bool haveSize = ::fstat(fd, &info) == 0;
  ::close(fd);
  if (got < 0 || !haveSize) {
    return {};
  }
  if (got == 0) {
    return "the file is empty (0 bytes), not an SQLite database";
  }
  if (got < static_cast<ssize_t>(kMagic.size()) ||
      std::string_view(reinterpret_cast<const char*>(head.data()), kMagic.size()) != kMagic) {
    return "it is not an SQLite database (it does not start with the SQLite header)";
  }
  const auto size = static_cast<uint64_t>(info.st_size);
  uint32_t pageSize = BigEndian(&head[16], 2);
  if (pageSize == 1) pageSize = 65536;
  if (got < static_cast<ssize_t>(kHeaderSize) || pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
    return "it is cut short or damaged inside its header (" + std::to_string(size) + " bytes)";
  }
  if (size % pageSize != 0) {
    return "it is cut short: " + std::to_string(size) + " bytes is not a whole number of " + std::to_string(pageSize) +
           "-byte pages";
  }
  // The header's page count is current when its two change counters agree; journals may legitimately
  // hold pages the main file does not have yet, so it only binds when there are none.
  const uint32_t pageCount = BigEndian(&head[28], 4);
  const bool countValid = pageCount != 0 && BigEndian(&head[24], 4) == BigEndian(&head[92], 4);
  if (countValid && !HasContent(WithSuffix(file, "-wal")) && !HasContent(WithSuffix(file, "-journal")) &&
      size != static_cast<uint64_t>(pageCount) * pageSize) {
    return "it is cut short or padded: " + std::to_string(size) + " bytes, but its header says " +
           std::to_string(pageCount) + " pages of " + std::to_string(pageSize) + " bytes";
  }
  return {};
}

// The reason `db` is not a progress store, or "" when its schema is exactly ours.
std::string SchemaProblem(sqlite3* db, Failure& failure, bool& checked) {
  bool haveTable = false;
  std::string tableSql;
  std::vector<std::string> others;
  bool ok = Query(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name", failure, [&](sqlite3_stmt* stmt) {
    std::string type = ColumnText(stmt, 0);
    std::string name = ColumnText(stmt, 1);
    if (type == "table" && name == "progress") {
      haveTable = true;
      tableSql = ColumnText(stmt, 2);
    } else {
      others.push_back(type + " \"" + name + "\"");
    }
    return true;
  });
  if (!ok) {
    return "cannot read its schema: " + failure.message;
  }
  if (!haveTable) {
    if (others.empty()) {
      return "it is an SQLite database without a \"progress\" table (empty)";
    }
    std::string list;
    for (const std::string& other : others) {
      list += (list.empty() ? "" : ", ") + other;
    }
    return "it is an SQLite database without a \"progress\" table (it holds " + list + ")";
  }
  checked = tableSql == SqliteStore::kCreateTable;
  if (!checked && tableSql != SqliteStore::kUncheckedTable) {
    return "its \"progress\" table has a different layout: " + tableSql;
  }
  if (!others.empty()) {
    return "it holds objects a progress store never has: " + others.front();
  }
  return {};
}

// Empty, or what is lost at the end of the -wal: SQLite replays frames up to the last whole, valid
// commit and silently drops the rest. Frames of an earlier generation (other salts) are not ours to count.
std::string WalTailLost(const fs::path& file) {
  constexpr size_t kWalHeader = 32;
  constexpr size_t kFrameHeader = 24;
  constexpr size_t kMaxWalBytes = 64u << 20;
  const fs::path wal = WithSuffix(file, "-wal");
  std::string bytes;
  {
    int fd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) <= kWalHeader ||
        static_cast<size_t>(info.st_size) > kMaxWalBytes) {
      ::close(fd);
      return {};
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const uint32_t magic = BigEndian(data, 4);
  if (bytes.size() < kWalHeader || (magic & 0xfffffffe) != 0x377f0682) return {};
  const bool bigEndianSums = (magic & 1) != 0;
  const uint32_t pageSize = BigEndian(data + 8, 4);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return {};
  // SQLite's running checksum over 8-byte words.
  uint32_t s0 = 0;
  uint32_t s1 = 0;
  auto sum = [&](const unsigned char* p, size_t n) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
      uint32_t x0 = bigEndianSums ? BigEndian(p + i, 4)
                                  : static_cast<uint32_t>(p[i] | p[i + 1] << 8 | p[i + 2] << 16 | p[i + 3] << 24);
      uint32_t x1 = bigEndianSums ? BigEndian(p + i + 4, 4)
                                  : static_cast<uint32_t>(p[i + 4] | p[i + 5] << 8 | p[i + 6] << 16 | p[i + 7] << 24);
      s0 += x0 + s1;
      s1 += x1 + s0;
    }
  };
  sum(data, 24);
  if (s0 != BigEndian(data + 24, 4) || s1 != BigEndian(data + 28, 4)) return {};
  const uint32_t salt1 = BigEndian(data + 16, 4);
  const uint32_t salt2 = BigEndian(data + 20, 4);
  const size_t frameSize = kFrameHeader + pageSize;
  size_t frames = 0;
  size_t committed = 0;
  size_t at = kWalHeader;
  for (; at + frameSize <= bytes.size(); at += frameSize, ++frames) {
    const unsigned char* frame = data + at;
    if (BigEndian(frame + 8, 4) != salt1 || BigEndian(frame + 12, 4) != salt2) break;
    const uint32_t keep0 = s0;
    const uint32_t keep1 = s1;
    sum(frame, 8);
    sum(frame + kFrameHeader, pageSize);
    if (s0 != BigEndian(frame + 16, 4) || s1 != BigEndian(frame + 20, 4)) {
      s0 = keep0;
      s1 = keep1;
      break;
    }
    if (BigEndian(frame + 4, 4) != 0) committed = frames + 1;
  }
  // What follows the last commit is ours when it carries this generation's salts.
  const bool ourTail = at + kFrameHeader <= bytes.size() && BigEndian(data + at + 8, 4) == salt1 &&
                       BigEndian(data + at + 12, 4) == salt2;
  if (committed == frames && !ourTail) return {};
  return "its -wal ends in a commit cut short or damaged after frame " + std::to_string(committed) +
         ": that write and any after it are lost (" + std::to_string(bytes.size()) + " bytes)";
}

// Gives every row of a store made before checksums its checksum, in one commit with the layout change.
std::string AddChecksums(sqlite3* db, const std::map<std::string, int32_t, std::less<>>& values) {
  auto error = [db] { return std::string(sqlite3_errmsg(db)); };
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return error();
  std::string failure;
  if (sqlite3_exec(db, "ALTER TABLE progress ADD COLUMN checksum INTEGER", nullptr, nullptr, nullptr) != SQLITE_OK) {
    failure = error();
  }
  if (failure.empty()) {
    Statement update;
    if (sqlite3_prepare_v2(db, "UPDATE progress SET checksum = ?1 WHERE name = ?2", -1, &update.stmt, nullptr) !=
        SQLITE_OK) {
      failure = error();
    }
    for (auto it = values.begin(); failure.empty() && it != values.end(); ++it) {
      sqlite3_bind_int64(update.stmt, 1, SqliteStore::Checksum(it->first, it->second));
      sqlite3_bind_text(update.stmt, 2, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
      if (sqlite3_step(update.stmt) != SQLITE_DONE) failure = error();
      sqlite3_reset(update.stmt);
    }
  }
  if (failure.empty() && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return {};
  if (failure.empty()) failure = error();
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return failure;
}

}  // namespace

int64_t SqliteStore::Checksum(std::string_view key, int32_t value) {
  // FNV-1a over the key, a separator and the value's bytes: any flipped bit in either changes it.
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (char c : key) mix(static_cast<unsigned char>(c));
  mix(0);
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) mix(static_cast<unsigned char>(bits >> shift));
  return static_cast<int64_t>(hash);
}

SqliteStore::OpenResult SqliteStore::Open(const fs::path& file) {
  OpenResult result;
  auto fail = [&result](OpenStatus status, std::string reason) {
    result.status = status;
    result.reason = std::move(reason);
    result.store.reset();
    return std::move(result);
  };

  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  if (ec && status.type() != fs::file_type::not_found) {
    return fail(OpenStatus::Unavailable, "cannot look at it: " + ec.message());
  }
  if (status.type() == fs::file_type::not_found) {
    if (std::string error = CreateStoreFile(file); !error.empty()) {
      return fail(OpenStatus::Unavailable, error);
    }
  } else if (status.type() != fs::file_type::regular) {
    return fail(OpenStatus::Unavailable, "it is not a regular file");
  } else {
    SetAsideOddCompanions(file);
    if (std::string problem = HeaderProblem(file); !problem.empty()) return fail(OpenStatus::Corrupt, problem);
  }

  Connection connection;
  int rc = sqlite3_open_v2(file.c_str(), &connection.db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc != SQLITE_OK) {
    return fail(OpenStatus::Unavailable, "cannot open it: " + connection.Error());
  }
  sqlite3* db = connection.db;
  // Until the file has passed its checks, closing must not checkpoint into it: a rejected file stays as it was.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  auto failOn = [&](const Failure& failure, const std::string& what) {
    return fail(failure.IsDamage() ? OpenStatus::Corrupt : OpenStatus::Unavailable,
                (failure.IsDamage() ? "SQLite cannot read it (" : "cannot " + what + " (") + failure.message + ")");
  };

  Failure failure;
  std::vector<std::string> problems;
  // The whole check, not the quick one: the file is small, and only it sees keys out of order or lost.
  if (!Query(db, "PRAGMA integrity_check(5)", failure, [&](sqlite3_stmt* stmt) {
        problems.push_back(ColumnText(stmt, 0));
        return true;
      })) {
    return failOn(failure, "check it");
  }
  std::string damage;
  if (problems.size() != 1 || problems.front() != "ok") {
    std::string list;
    for (const std::string& problem : problems) {
      list += (list.empty() ? "" : "; ") + problem;
    }
    std::replace(list.begin(), list.end(), '\n', ' ');
    damage = "it fails SQLite's integrity check: " + list;
  }
  bool checked = true;
  if (std::string problem = SchemaProblem(db, failure, checked); !problem.empty()) {
    if (!damage.empty()) return fail(OpenStatus::Corrupt, damage);
    return failure.code != SQLITE_OK ? failOn(failure, "read its schema") : fail(OpenStatus::Corrupt, problem);
  }

  // Rows are read one by one so that, in a damaged file, those that still verify are kept.
  std::map<std::string, int32_t, std::less<>> values;
  std::vector<std::string> badKeys;
  std::string badRow;
  const bool readAll =
      Query(db, checked ? "SELECT name, value, checksum FROM progress" : "SELECT name, value, NULL FROM progress",
            failure, [&](sqlite3_stmt* stmt) {
              std::string name = ColumnText(stmt, 0);
              sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
              if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT || sqlite3_column_type(stmt, 1) != SQLITE_INTEGER ||
                  value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
                if (badRow.empty()) badRow = "key \"" + name + "\" does not hold a 32-bit integer";
                badKeys.push_back(std::move(name));
                return true;
              }
              const auto narrow = static_cast<int32_t>(value);
              if (checked && (sqlite3_column_type(stmt, 2) != SQLITE_INTEGER ||
                              sqlite3_column_int64(stmt, 2) != SqliteStore::Checksum(name, narrow))) {
                if (badRow.empty()) badRow = "key \"" + name + "\" does not match its checksum";
                badKeys.push_back(std::move(name));
                return true;
              }
              if (!values.emplace(std::move(name), narrow).second && badRow.empty()) {
                badRow = "a key is stored twice";
              }
              return true;
            });
  if (!readAll && damage.empty() && !failure.IsDamage()) {
    return failOn(failure, "read its keys");
  }
  if (!readAll && damage.empty()) damage = "SQLite cannot read it (" + failure.message + ")";
  if (!badRow.empty()) {
    damage += (damage.empty() ? "" : "; ") + badRow;
    if (badKeys.size() > 1) damage += " (and " + std::to_string(badKeys.size() - 1) + " more)";
  }
  if (!damage.empty()) {
    result.status = OpenStatus::Corrupt;
    result.reason = damage;
    // Rows without checksums cannot be told from damage, so a damaged old store gives nothing back.
    result.verified.emplace();
    if (checked) result.verified->assign(values.begin(), values.end());
    return result;
  }

  if (std::string cut = WalTailLost(file); !cut.empty()) {
    LogError("Progress store {}: {}", file.string(), cut);
  }

  bool readOnly = sqlite3_db_readonly(db, "main") == 1;
  if (!readOnly) {
    std::string mode;
    if (!Query(db, "PRAGMA journal_mode=WAL", failure, [&](sqlite3_stmt* stmt) {
          mode = ColumnText(stmt, 0);
          return true;
        })) {
      return failOn(failure, "switch it to WAL mode");
    }
    const char* sync = "PRAGMA synchronous=NORMAL";
    if (mode != "wal") {
      // NORMAL is only corruption-proof together with WAL; without it pay for full syncs.
      LogError("Progress store {}: cannot use WAL mode (still \"{}\"); every write will wait for the disk",
               file.string(), mode);
      sync = "PRAGMA synchronous=FULL";
    }
    if (sqlite3_exec(db, sync, nullptr, nullptr, nullptr) != SQLITE_OK) {
      return failOn({sqlite3_extended_errcode(db), sqlite3_errmsg(db)}, "set its sync mode");
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (!checked) {
      if (std::string error = AddChecksums(db, values); error.empty()) {
        checked = true;
        LogInfo("Progress store {}: {} key(s) now keep checksums", file.string(), values.size());
      } else {
        LogError("Progress store {}: cannot add checksums to its keys ({}); they stay as they are", file.string(),
                 error);
      }
    }
  }

  std::unique_ptr<SqliteStore> store(new SqliteStore(file, connection.Release()));
  store->checked_ = checked;
  if (sqlite3_prepare_v3(db, checked ? kUpsert : kUncheckedUpsert, -1, SQLITE_PREPARE_PERSISTENT, &store->upsert_,
                         nullptr) != SQLITE_OK) {
    return fail(OpenStatus::Unavailable, std::string("cannot prepare its writes: ") + sqlite3_errmsg(db));
  }
  store->cache_ = std::move(values);
  result.store = std::move(store);
  if (readOnly) {
    result.status = OpenStatus::ReadOnly;
    result.reason = "the file is read-only";
  } else {
    result.status = OpenStatus::Ok;
  }
  return result;
}

fs::path SqliteStore::MoveAside(const fs::path& file, std::string* error) {
  std::string stamp = LocalTimeStamp();
  fs::path target;
  for (int n = 1;; ++n) {
    // The first try has no number, then come "-2", "-3" and so on. Companion names are tested too,
    // because a rename would silently replace files from an earlier move.
    target = WithSuffix(file, ".corrupt-" + stamp + (n == 1 ? "" : "-" + std::to_string(n)));
    if (!AnyExists(target, true)) {
      break;
    }
  }
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec))) {
    // The main file goes first: if it cannot be moved, its companions have not been touched and
    // the set stays together. An empty path tells the caller so.
    fs::rename(file, target, ec);
    if (ec) {
      if (error != nullptr) {
        *error = ec.message();
      }
      return {};
    }
  }
  for (const char* suffix : kCompanions) {
    fs::path companion = WithSuffix(file, suffix);
    if (fs::exists(fs::symlink_status(companion, ec))) {
      // Each companion keeps its suffix on the new name, so the moved database can still be opened
      // together with its WAL.
      fs::rename(companion, WithSuffix(target, suffix), ec);
      if (ec) {
        // A stale companion would be replayed into the fresh store; better gone than wrong.
        LogError("Progress store {}: cannot move {} aside ({}); removing it", file.string(), companion.string(),
                 ec.message());
        fs::remove(companion, ec);
      }
    }
  }
  SyncDirectory(file.parent_path());
  return target;
}

SqliteStore::SqliteStore(fs::path file, sqlite3* db) : file_(std::move(file)), db_(db) {}

SqliteStore::~SqliteStore() {
  // The last chance to write the values left over; those that still fail are logged and lost with
  // the map.
  RetryUnsaved();
  if (!unsaved_.empty()) {
    LogError("Progress store {}: {} value(s) could not be saved before closing, first key \"{}\"", file_.string(),
             unsaved_.size(), *unsaved_.begin());
  }
  // Finalized before the connection is closed. The statement may be null here when Open failed to
  // prepare it.
  sqlite3_finalize(upsert_);
  sqlite3_close_v2(db_);
}

int32_t SqliteStore::GetInt(std::string_view key, int32_t fallback) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? fallback : it->second;
}

void SqliteStore::SetInt(std::string_view key, int32_t value) {
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    it = cache_.emplace(std::string(key), value).first;
  } else if (it->second == value && unsaved_.find(key) == unsaved_.end()) {
    return;
  } else {
    it->second = value;
  }
  // One line for a spell of failures (a full disk fails every write after it), not one per write: the
  // first failure is logged, the next once a write has gone through and another fails.
  if (!Write(it->first, value, unsaved_.empty())) {
    unsaved_.insert(it->first);
    return;
  }
  if (auto unsaved = unsaved_.find(key); unsaved != unsaved_.end()) {
    unsaved_.erase(unsaved);
  }
  RetryUnsaved();
}

bool SqliteStore::HasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

std::vector<std::pair<std::string, int32_t>> SqliteStore::All() const { return {cache_.begin(), cache_.end()}; }

bool SqliteStore::Write(const std::string& key, int32_t value, bool logFailure) {
  int rc = SQLITE_TOOBIG;
  std::string message = sqlite3_errstr(rc);
  if (key.size() <= static_cast<size_t>(std::numeric_limits<int>::max())) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, value);
    if (checked_) sqlite3_bind_int64(upsert_, 3, Checksum(key, value));
    rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) {
      message = sqlite3_errmsg(db_);
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
  }
  if (rc == SQLITE_DONE) {
    return true;
  }
  if (logFailure) {
    LogError(
        "Progress store {}: cannot save key \"{}\" = {}: {} (kept in memory, retried with the next write; "
        "later failures are not logged until a write succeeds)",
        file_.string(), key, value, message);
  }
  return false;
}

void SqliteStore::RetryUnsaved() {
  if (unsaved_.empty()) {
    return;
  }
  size_t saved = 0;
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    // The lookup finds an entry for each key, because SetInt puts it in cache_ first and nothing
    // is ever erased there. The newest value is written, not the one that failed. Failures stay
    // quiet, as SetInt already logged them.
    if (Write(*it, cache_.find(*it)->second, false)) {
      // erase returns the next element, so the loop goes on without using the removed one.
      it = unsaved_.erase(it);
      ++saved;
    } else {
      ++it;
    }
  }
  if (saved > 0) {
    LogInfo("Progress store {}: saved {} value(s) that an earlier write could not", file_.string(), saved);
  }
}

}  // namespace engine
