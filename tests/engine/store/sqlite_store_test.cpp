// The SQLite store's file handling: bad files are moved aside with their bytes intact,
// unusable places fall back to memory, and failed writes are neither thrown nor forgotten.

#include "engine/store/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/memory_store.h"
#include "engine/store/open_progress_store.h"
#include "tests/engine/store/store_test_files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Runs the statements in order over a plain SQLite connection, creating the file if it is absent,
// so a test can build databases that the store itself would not make. A failed ASSERT returns from
// this helper alone; the calling test goes on.
void ExecSql(const fs::path& file, const std::vector<std::string>& statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  for (const std::string& sql : statements) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
  }
  sqlite3_close(db);
}

// Returns the first column of the last row, because the callback overwrites `text` for each row. A
// NULL value, a query with no rows and a failed open or query all give "".
std::string QueryText(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string text;
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
    sqlite3_exec(
        db, sql,
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) = values[0] != nullptr ? values[0] : "";
          // Zero tells sqlite3_exec to go on; any other value would abort the query.
          return 0;
        },
        &text, nullptr);
  }
  // Outside the `if` because sqlite3_open can hand back a handle even when it fails, and that
  // handle needs closing too. Closing null does nothing.
  sqlite3_close(db);
  return text;
}

// A real store with enough keys to span several pages, closed again.
void MakeStore(const fs::path& file, int keys) {
  // With `keys` at 0 the result is a valid store file without rows.
  auto opened = SqliteStore::Open(file);
  ASSERT_EQ(opened.status, SqliteStore::OpenStatus::Ok) << opened.reason;
  for (int i = 0; i < keys; ++i) {
    // Padding makes each key at least 53 characters long. 300 keys then hold 16390 bytes of key
    // text, just over four 4096-byte pages, which the truncation and damage cases below rely on.
    opened.store->SetInt("FirstAttempt" + std::to_string(i) + std::string(40, 'x'), i);
  }
}

// Keeps `share` of the file plus `extra` bytes. A 32768-byte file with 0.7 and 1000 becomes 22937
// + 1000 = 23937 bytes: five whole 4096-byte pages and part of a sixth.
void Truncate(const fs::path& file, double share, int extra) {
  auto size = static_cast<double>(fs::file_size(file));
  fs::resize_file(file, static_cast<uintmax_t>(size * share) + static_cast<uintmax_t>(extra));
}

// The fixed seed makes each call with the same size return the same bytes, so a test can call it
// again to get the expected content instead of keeping a copy.
std::string SeededGarbage(size_t size) {
  std::mt19937 rng(99);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(rng() & 0xff);
  }
  return bytes;
}

// Judges by the end of the name alone. The name must be longer than the suffix, so a file called
// just "-wal" does not count.
bool IsCompanion(const fs::path& file) {
  std::string name = file.filename().string();
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::string_view s(suffix);
    if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
      return true;
    }
  }
  return false;
}

// The moved-aside main files in `dir`.
std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> found;
  // The prefix also matches moved companions, since they carry the backup's name plus their
  // suffix. Without the filter one database could count as two or three.
  for (const fs::path& file : test::FilesStartingWith(dir, "progress.db.corrupt-")) {
    if (!IsCompanion(file)) {
      found.push_back(file);
    }
  }
  return found;
}

// The parts may stand in any order but must share one line; parts spread over two lines do not
// match.
bool SomeLineHasAll(const LogCapture& log, const std::vector<std::string>& parts) {
  for (const std::string& line : log.Lines()) {
    bool all = true;
    for (const std::string& part : parts) {
      all = all && line.find(part) != std::string::npos;
    }
    if (all) {
      return true;
    }
  }
  return false;
}

// Used as the failure message of the assertions, so a failed run shows what the store logged.
std::string Dump(const LogCapture& log) {
  std::string text;
  for (const std::string& line : log.Lines()) {
    text += "  " + line + "\n";
  }
  return text;
}

struct BadFile {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* reason;          // part of the logged error
  bool keepsVerified = false;  // the rows that still verify are kept
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadFile. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

class BadStoreFile : public testing::TestWithParam<BadFile> {};

TEST_P(BadStoreFile, IsMovedAsideIntactAndAFreshStoreStarts) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  GetParam().make(file);
  ASSERT_TRUE(fs::exists(file));
  std::string original = test::ReadBytes(file);

  LogCapture log;
  std::unique_ptr<ProgressStore> store = OpenProgressStore(file);
  ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << Dump(log);
  // Only a readable table of our layout can give back rows that verify; each of them is one written.
  for (const auto& [key, value] : store->All()) {
    EXPECT_TRUE(GetParam().keepsVerified) << key;
    EXPECT_EQ(key, "FirstAttempt" + std::to_string(value) + std::string(40, 'x'));
  }

  std::vector<fs::path> moved = MovedAside(dir.Path());
  ASSERT_EQ(moved.size(), 1u) << Dump(log);
  EXPECT_TRUE(test::ReadBytes(moved[0]) == original) << "the moved-aside bytes differ from the original";
  EXPECT_TRUE(SomeLineHasAll(log, {file.string(), moved[0].string(), GetParam().reason})) << Dump(log);

  store->SetInt("TotalPoints", 2000);
  store.reset();
  auto reopened = SqliteStore::Open(file);
  ASSERT_EQ(reopened.status, SqliteStore::OpenStatus::Ok) << reopened.reason;
  EXPECT_EQ(reopened.store->GetInt("TotalPoints"), 2000);
}

const char* const kNotSqlite = "does not start with the SQLite header";
const char* const kCutShort = "cut short";

INSTANTIATE_TEST_SUITE_P(
    Files, BadStoreFile,
    testing::Values(
        BadFile{"EmptyFile", [](const fs::path& f) { test::WriteBytes(f, ""); }, "empty"},
        BadFile{"TextFile", [](const fs::path& f) { test::WriteBytes(f, "TotalPoints=2000\nSoundControl=1\n"); },
                kNotSqlite},
        BadFile{"GarbageBytes", [](const fs::path& f) { test::WriteBytes(f, SeededGarbage(8192)); }, kNotSqlite},
        BadFile{"TruncatedInsideTheHeader",
                [](const fs::path& f) {
                  MakeStore(f, 300);
                  fs::resize_file(f, 60);
                },
                kCutShort},
        BadFile{"TruncatedToHalf",
                [](const fs::path& f) {
                  MakeStore(f, 300);
                  Truncate(f, 0.5, 0);
                },
                kCutShort},
        BadFile{"TruncatedMidPage",
                [](const fs::path& f) {
                  MakeStore(f, 300);
                  Truncate(f, 0.7, 1000);
                },
                kCutShort},
        // SQLite reads a last page missing its tail as zeros and passes its own checks.
        BadFile{"CutShortByOneByte",
                [](const fs::path& f) {
                  MakeStore(f, 300);
                  fs::resize_file(f, fs::file_size(f) - 1);
                },
                "is not a whole number of 4096-byte pages"},
        BadFile{"CutShortByThirtyFiveBytes",
                [](const fs::path& f) {
                  MakeStore(f, 300);
                  fs::resize_file(f, fs::file_size(f) - 35);
                },
                kCutShort},
        BadFile{"CutShortByAWholePage",
                [](const fs::path& f) {
                  MakeStore(f, 300);
                  fs::resize_file(f, fs::file_size(f) - 4096);
                },
                "but its header says"},
        BadFile{"DamagedPage",
                [](const fs::path& f) {
                  MakeStore(f, 300);
                  std::string bytes = test::ReadBytes(f);
                  bytes.replace(3 * 4096 + 8, 2000, SeededGarbage(2000));
                  test::WriteBytes(f, bytes);
                },
                "fails SQLite's integrity check: *** in database main ***", true},
        BadFile{"EmptySqliteDatabase", [](const fs::path& f) { ExecSql(f, {"PRAGMA user_version = 3"}); },
                "without a \"progress\" table (empty)"},
        BadFile{"ForeignDatabase",
                [](const fs::path& f) {
                  ExecSql(f, {"CREATE TABLE scores (id INTEGER PRIMARY KEY, player TEXT)",
                              "INSERT INTO scores (player) VALUES ('someone')"});
                },
                "without a \"progress\" table (it holds table \"scores\")"},
        BadFile{"ProgressTableWithOtherColumns",
                [](const fs::path& f) {
                  ExecSql(f, {"CREATE TABLE progress (key TEXT, value INTEGER)",
                              "INSERT INTO progress VALUES ('TotalPoints', 2000)"});
                },
                "different layout: CREATE TABLE progress (key TEXT, value INTEGER)"},
        BadFile{"ProgressTableWithLooserTypes",
                [](const fs::path& f) {
                  ExecSql(f, {"CREATE TABLE progress (name TEXT NOT NULL COLLATE BINARY PRIMARY KEY, value INTEGER "
                              "NOT NULL) WITHOUT ROWID",
                              "INSERT INTO progress VALUES ('TotalPoints', 'lots')"});
                },
                "different layout"},
        BadFile{"OurTableBesideAnotherOne",
                [](const fs::path& f) {
                  ExecSql(f, {SqliteStore::kUncheckedTable, "CREATE TABLE extra (x)",
                              "INSERT INTO progress VALUES ('TotalPoints', 2000)"});
                },
                "never has: table \"extra\""}),
    [](const testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });

// A database and its companions belong together: a -wal left behind would end up beside the new
// database, which it has nothing to do with.
TEST(SqliteStoreFiles, CompanionsMoveAsideWithTheirDatabase) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  test::WriteBytes(file, "not a database at all");
  // SQLite may rewrite or delete these two when it opens a database, so finding the same bytes
  // later requires that they were moved before that could happen.
  test::WriteBytes(dir / "progress.db-wal", "wal bytes");
  test::WriteBytes(dir / "progress.db-shm", "shm bytes");

  LogCapture log;
  auto store = OpenProgressStore(file);
  ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << Dump(log);
  std::vector<fs::path> moved = MovedAside(dir.Path());
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(test::ReadBytes(moved[0]), "not a database at all");
  // The suffix follows the backup's full name, which is how SQLite looks for a companion, so the
  // moved set can still be opened as one database.
  EXPECT_EQ(test::ReadBytes(moved[0].string() + "-wal"), "wal bytes");
  EXPECT_TRUE(test::ReadBytes(moved[0].string() + "-shm") == "shm bytes");
  store->SetInt("car1", 1);
  store.reset();
  EXPECT_EQ(OpenProgressStore(file)->GetInt("car1"), 1);
}

// A companion that is not a file SQLite wrote (planted, or left by a tool) is set aside before SQLite
// opens it: a FIFO would block it, a link would have it read and write some other file, and a folder or a
// device would cost the good store it sits beside.
TEST(SqliteStoreFiles, ACompanionThatIsNotARegularFileIsSetAsideAndTheStoreLoads) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    for (const std::string kind : {"fifo", "zero", "folder", "outside"}) {
      SCOPED_TRACE(std::string(suffix) + " as " + kind);
      test::ScratchDir dir;
      const fs::path file = dir / "progress.db";
      const fs::path companion = dir / ("progress.db" + std::string(suffix));
      const fs::path outside = dir / "outside.txt";
      test::WriteBytes(outside, "someone else's file");
      OpenProgressStore(file)->SetInt("car1", 7);
      ASSERT_FALSE(fs::exists(fs::symlink_status(companion)));
      if (kind == "fifo") {
        ASSERT_EQ(::mkfifo(companion.c_str(), 0600), 0);
      }
      if (kind == "zero") fs::create_symlink("/dev/zero", companion);
      if (kind == "folder") fs::create_directory(companion);
      if (kind == "outside") fs::create_symlink(outside, companion);

      LogCapture log;
      auto store = OpenProgressStore(file);
      ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << Dump(log);
      EXPECT_EQ(store->GetInt("car1"), 7);
      store->SetInt("car2", 8);
      EXPECT_EQ(store->UnsavedCount(), 0u);
      store.reset();
      EXPECT_EQ(test::ReadBytes(outside), "someone else's file");
      EXPECT_TRUE(SomeLineHasAll(log, {file.string(), std::string("its ") + suffix + " is", "moved it to"}))
          << Dump(log);
      const std::vector<fs::path> aside = test::FilesStartingWith(dir.Path(), "progress.db.corrupt-");
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_TRUE(aside[0].string().ends_with(suffix)) << aside[0];
      EXPECT_EQ(OpenProgressStore(file)->GetInt("car2"), 8);
    }
  }
}

// Two bad files at the same path must end up under two backup names; reusing one name would
// overwrite the first backup.
TEST(SqliteStoreFiles, EachBadFileKeepsItsOwnBackup) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  test::WriteBytes(file, "first bad file");
  OpenProgressStore(file).reset();
  // Clears away the fresh database from the first open. Companions go too, or they would be moved
  // aside with the second file; fs::remove just returns false if a clean close has already deleted
  // them.
  fs::remove(file);
  fs::remove(dir / "progress.db-wal");
  fs::remove(dir / "progress.db-shm");
  test::WriteBytes(file, "second bad file");
  OpenProgressStore(file).reset();

  std::vector<std::string> contents;
  for (const fs::path& moved : MovedAside(dir.Path())) {
    contents.push_back(test::ReadBytes(moved));
  }
  // Backup names need not sort by age, so the contents are sorted before the comparison.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first bad file", "second bad file"}));
}

// With no main file there is nothing the -wal could belong to. It has to leave the path before a
// new database is created there, and it is kept as a backup rather than deleted.
TEST(SqliteStoreFiles, JournalWithoutItsDatabaseIsKeptButNotReplayed) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  test::WriteBytes(dir / "progress.db-wal", SeededGarbage(5000));

  LogCapture log;
  auto store = OpenProgressStore(file);
  ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << Dump(log);
  EXPECT_TRUE(store->All().empty());
  // Searches by prefix because MovedAside drops companions, and a lone companion is what is
  // expected here.
  std::vector<fs::path> wals = test::FilesStartingWith(dir.Path(), "progress.db.corrupt-");
  ASSERT_EQ(wals.size(), 1u);
  EXPECT_TRUE(test::ReadBytes(wals[0]) == SeededGarbage(5000));
  EXPECT_EQ(wals[0].filename().string().substr(wals[0].filename().string().size() - 4), "-wal");
  EXPECT_TRUE(SomeLineHasAll(log, {file.string(), "without their database", wals[0].string()})) << Dump(log);
}

// A leftover may be another process's store in the making: it is neither used nor removed here.
TEST(SqliteStoreFiles, LeftoverOfAnInterruptedCreationIsLeftAlone) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  test::WriteBytes(dir / "progress.db.new", "half-made");
  fs::create_symlink(dir / "outside", dir / "progress.db.new-AAAAAA");

  auto opened = SqliteStore::Open(file);
  ASSERT_EQ(opened.status, SqliteStore::OpenStatus::Ok) << opened.reason;
  EXPECT_EQ(test::ReadBytes(dir / "progress.db.new"), "half-made");
  EXPECT_FALSE(fs::exists(dir / "outside"));
  EXPECT_TRUE(MovedAside(dir.Path()).empty());
  EXPECT_EQ(test::FilesStartingWith(dir.Path(), "progress.db.new").size(), 2u);
}

// Two processes creating the same fresh store at once: each write either of them saw succeed is in it.
TEST(SqliteStoreFiles, TwoProcessesCreatingOneStoreKeepEveryWriteTheySaved) {
  constexpr int kTrials = 20;
  constexpr int kKeys = 60;
  for (int trial = 0; trial < kTrials; ++trial) {
    test::ScratchDir dir;
    fs::path file = dir / "progress.db";
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        auto opened = SqliteStore::Open(file);
        if (!opened.store) {
          // Refused before saying anything was saved: nothing of this writer's is owed.
          std::string all;
          for (int i = 0; i < kKeys; ++i) all += "W" + std::to_string(writer) + "K" + std::to_string(i) + "\n";
          test::WriteBytes(dir / ("unsaved" + std::to_string(writer)), all);
          std::fprintf(stderr, "writer %d refused: %s\n", writer, opened.reason.c_str());
          _exit(0);
        }
        for (int i = 0; i < kKeys; ++i) opened.store->SetInt("W" + std::to_string(writer) + "K" + std::to_string(i), i);
        opened.store->RetryUnsaved();
        // Unsaved keys go to a file the parent leaves out of its check.
        std::string unsaved;
        for (const std::string& key : opened.store->UnsavedKeys()) unsaved += key + "\n";
        test::WriteBytes(dir / ("unsaved" + std::to_string(writer)), unsaved);
        _exit(0);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "trial " << trial << " status " << status;
    }
    auto reopened = SqliteStore::Open(file);
    ASSERT_EQ(reopened.status, SqliteStore::OpenStatus::Ok) << reopened.reason;
    for (int writer = 0; writer < 2; ++writer) {
      const std::string unsaved = test::ReadBytes(dir / ("unsaved" + std::to_string(writer)));
      for (int i = 0; i < kKeys; ++i) {
        const std::string key = "W" + std::to_string(writer) + "K" + std::to_string(i);
        if (unsaved.find(key + "\n") != std::string::npos) continue;
        EXPECT_EQ(reopened.store->GetInt(key, -1), i) << "trial " << trial << " key " << key;
      }
    }
  }
}

TEST(SqliteStoreFiles, NewFileHasOurSchemaInWalMode) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  // Closes the store at once, so the queries below read what was left on disk.
  SqliteStore::Open(file).store.reset();
  // WAL mode is recorded in the database file, so a separate connection sees it without setting
  // it.
  EXPECT_EQ(QueryText(file, "PRAGMA journal_mode"), "wal");
  // SQLite keeps the CREATE statement's text, so this compares the whole layout. It drops parts
  // such as IF NOT EXISTS, so kCreateTable has to be written without them.
  EXPECT_EQ(QueryText(file, "SELECT sql FROM sqlite_schema WHERE name = 'progress'"), SqliteStore::kCreateTable);
}

TEST(SqliteStoreFiles, MissingDirectoriesAreCreated) {
  test::ScratchDir dir;
  fs::path file = dir / "a" / "b" / "progress.db";
  auto store = OpenProgressStore(file);
  ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
  store->SetInt("x", 1);
  store.reset();
  EXPECT_EQ(OpenProgressStore(file)->GetInt("x"), 1);
}

struct Unusable {
  const char* name;
  std::function<fs::path(const test::ScratchDir&)> make;  // returns the store path
};

void PrintTo(const Unusable& place, std::ostream* out) { *out << place.name; }

class UnusablePlace : public testing::TestWithParam<Unusable> {};

// Here the place is at fault and not a file's content, so the store must work in memory, name the
// path in the log and move nothing aside.
TEST_P(UnusablePlace, FallsBackToMemoryAndSaysSo) {
  test::ScratchDir dir;
  fs::path file = GetParam().make(dir);
  LogCapture log;
  auto store = OpenProgressStore(file);
  ASSERT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr) << Dump(log);
  EXPECT_TRUE(SomeLineHasAll(log, {file.string(), "in memory only"})) << Dump(log);
  store->SetInt("TotalPoints", 2000);
  EXPECT_EQ(store->GetInt("TotalPoints"), 2000);
  EXPECT_TRUE(MovedAside(dir.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Places, UnusablePlace,
                         testing::Values(Unusable{"ParentIsAFile",
                                                  [](const test::ScratchDir& d) {
                                                    // A regular file stands where a folder is needed, so
                                                    // the parent directory cannot be created.
                                                    test::WriteBytes(d / "blocker", "x");
                                                    return d / "blocker" / "progress.db";
                                                  }},
                                         Unusable{"PathIsADirectory",
                                                  [](const test::ScratchDir& d) {
                                                    fs::create_directory(d / "progress.db");
                                                    // A file inside keeps a plain remove from deleting
                                                    // the directory, and a rename would show up in the
                                                    // MovedAside check.
                                                    test::WriteBytes(d / "progress.db" / "mine", "keep");
                                                    return d / "progress.db";
                                                  }}),
                         [](const testing::TestParamInfo<Unusable>& param) { return std::string(param.param.name); });

// Runs `check` in a child process that cannot write where root could (root ignores permissions);
// returns what the child reported, "" when it passed.
std::string RunUnprivileged(const std::function<std::string()>& check) {
  // A failed GoogleTest assertion in the child would not reach the parent, so `check` returns text
  // and a pipe carries it back.
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string result = "cannot drop privileges";
    // The group goes first, because a process that has given up root can no longer change it. If
    // dropping fails, `check` does not run and the default text fails the test; a process that is
    // not root runs `check` as it is.
    if (geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0)) result = check();
    if (write(fds[1], result.data(), result.size()) < 0) _exit(2);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(0);
  }
  // While the parent holds its own write end open, the read loop below never sees the end of the
  // stream.
  close(fds[1]);
  std::string report;
  char buffer[512];
  // Reads to the end before waiting: a child with a report larger than the pipe's buffer blocks in
  // write, and waiting for it first would hang both.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Makes the report non-empty even if the child crashed before writing, so a crash cannot pass as
  // "".
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child did not finish cleanly)";
  return report;
}

TEST(SqliteStoreFiles, ReadOnlyFileKeepsItsProgressInMemory) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  MakeStore(file, 0);
  // The temporary store is destroyed at the end of the statement, which closes the file before its
  // permissions change.
  OpenProgressStore(file)->SetInt("UnlockedLevels", 7);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // mkdtemp creates the folder for its owner alone, so without this the unprivileged child could
  // not even reach the file.
  fs::permissions(dir.Path(), fs::perms::all);  // the folder stays writable: only the file is not

  std::string report = RunUnprivileged([&]() -> std::string {
    // Captured inside the child, because what is logged after the fork stays in the child's
    // memory.
    LogCapture log;
    auto store = OpenProgressStore(file);
    if (dynamic_cast<MemoryStore*>(store.get()) == nullptr) return "not kept in memory:\n" + Dump(log);
    if (store->GetInt("UnlockedLevels") != 7) return "UnlockedLevels was not loaded:\n" + Dump(log);
    if (!SomeLineHasAll(log, {file.string(), "read-only"})) return "no line says the file is read-only:\n" + Dump(log);
    return {};
  });
  EXPECT_EQ(report, "");
}

// The folder is read-only in each case; what varies is the file's own mode and where the last
// commit sits.
struct ReadOnlyFolder {
  const char* name;
  fs::perms filePerms;
  bool lastWriteInWal;  // the last commit still sits in the -wal, not yet in the main file
};

void PrintTo(const ReadOnlyFolder& c, std::ostream* out) { *out << c.name; }

class ReadOnlyFolderStore : public testing::TestWithParam<ReadOnlyFolder> {};

TEST_P(ReadOnlyFolderStore, LoadsTheProgressAndSaysNothingWillBeSaved) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  MakeStore(file, 0);
  OpenProgressStore(file)->SetInt("UnlockedLevels", 7);
  if (GetParam().lastWriteInWal) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::string insert = "INSERT INTO progress VALUES ('TotalPoints', 2692460, " +
                               std::to_string(SqliteStore::Checksum("TotalPoints", 2692460)) + ")";
    ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
    fs::remove(file.string() + "-shm");
  }
  fs::permissions(file, GetParam().filePerms);
  fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  if (GetParam().lastWriteInWal) fs::permissions(file.string() + "-wal", fs::perms::all);

  std::string report = RunUnprivileged([&]() -> std::string {
    LogCapture log;
    auto store = OpenProgressStore(file);
    if (store->GetInt("UnlockedLevels") != 7) return "UnlockedLevels was not loaded:\n" + Dump(log);
    if (GetParam().lastWriteInWal && store->GetInt("TotalPoints") != 2692460) {
      return "the commit in the -wal was not loaded:\n" + Dump(log);
    }
    if (!SomeLineHasAll(log, {file.string(), "read-only", "progress is loaded", "nothing will be saved"})) {
      return "no line says the progress is loaded and nothing will be saved:\n" + Dump(log);
    }
    store->SetInt("UnlockedLevels", 8);
    if (store->GetInt("UnlockedLevels") != 8) return "a write is not kept for the session";
    return {};
  });
  EXPECT_EQ(report, "");
  EXPECT_TRUE(MovedAside(dir.Path()).empty());
  EXPECT_FALSE(fs::exists(file.string() + "-shm")) << "the folder was written";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ReadOnlyFolderStore,
    testing::Values(ReadOnlyFolder{"ReadOnlyFile",
                                   fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
                    ReadOnlyFolder{"WritableFile", fs::perms::all, false},
                    ReadOnlyFolder{"LastWriteInTheWal", fs::perms::all, true}),
    [](const testing::TestParamInfo<ReadOnlyFolder>& param) { return std::string(param.param.name); });

// A write that fails must stay readable, be counted as unsaved and go to disk with the next write
// that succeeds.
TEST(SqliteStoreWrites, FailedWriteIsLoggedKeptAndRetried) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  auto opened = SqliteStore::Open(file);
  ASSERT_EQ(opened.status, SqliteStore::OpenStatus::Ok);
  SqliteStore& store = *opened.store;

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // Takes the write lock at once instead of at the first write, so the store's next write finds
  // the database locked.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    store.SetInt("TotalPoints", 2500);
    EXPECT_TRUE(SomeLineHasAll(log, {file.string(), "\"TotalPoints\" = 2500", "database is locked"})) << Dump(log);
  }
  EXPECT_EQ(store.GetInt("TotalPoints"), 2500);
  EXPECT_EQ(store.UnsavedCount(), 1u);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // Writes a different key, so the count can drop to 0 only if the pending "TotalPoints" is saved
  // as well.
  store.SetInt("car1", 1);
  EXPECT_EQ(store.UnsavedCount(), 0u);
  opened.store.reset();
  auto reopened = SqliteStore::Open(file);
  ASSERT_EQ(reopened.status, SqliteStore::OpenStatus::Ok);
  // Compared as a list, so order counts: in byte order the capital T comes before the small c.
  EXPECT_EQ(reopened.store->All(), (std::vector<std::pair<std::string, int32_t>>{{"TotalPoints", 2500}, {"car1", 1}}));
}

// Rows that no longer match their checksums are damage; the rows that do are what the game starts from.
// A spell of failing writes (a full disk fails them all) is one log line, not one per write; a failure
// after the store has saved again starts a new spell and is logged again.
TEST(SqliteStoreWrites, ASpellOfFailedWritesIsLoggedOnce) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  auto opened = SqliteStore::Open(file);
  ASSERT_EQ(opened.status, SqliteStore::OpenStatus::Ok);
  SqliteStore& store = *opened.store;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);

  LogCapture log;
  for (int spell = 0; spell < 2; ++spell) {
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const char* key : {"TotalPoints", "car1", "TotalPoints"}) store.SetInt(key, spell * 10 + 1);
    EXPECT_EQ(log.Count("cannot save key"), static_cast<size_t>(spell + 1)) << Dump(log);
    EXPECT_EQ(store.UnsavedCount(), 2u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    store.SetInt("Probe", spell);
    EXPECT_EQ(store.UnsavedCount(), 0u);
  }
  sqlite3_close(other);
  opened.store.reset();
  EXPECT_EQ(SqliteStore::Open(file).store->GetInt("car1"), 11);
}

struct ChangedRow {
  const char* name;
  const char* sql;  // run on a store holding K0..K9 = 1000..1009
  const char* reason;
  std::vector<std::string> lost;
};

void PrintTo(const ChangedRow& change, std::ostream* out) { *out << change.name; }

class ChangedStoreRow : public testing::TestWithParam<ChangedRow> {};

TEST_P(ChangedStoreRow, IsDamageAndOnlyTheRowsThatVerifyAreKept) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  {
    auto store = OpenProgressStore(file);
    for (int i = 0; i < 10; ++i) store->SetInt("K" + std::to_string(i), 1000 + i);
  }
  ExecSql(file, {GetParam().sql});

  LogCapture log;
  auto store = OpenProgressStore(file);
  ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << Dump(log);
  EXPECT_TRUE(SomeLineHasAll(log, {file.string(), "is damaged", GetParam().reason, "value(s) that verify"}))
      << Dump(log);
  ASSERT_EQ(MovedAside(dir.Path()).size(), 1u);
  for (int i = 0; i < 10; ++i) {
    const std::string key = "K" + std::to_string(i);
    const auto& lost = GetParam().lost;
    if (std::find(lost.begin(), lost.end(), key) != lost.end()) {
      EXPECT_FALSE(store->HasKey(key)) << key;
    } else {
      EXPECT_EQ(store->GetInt(key), 1000 + i) << key;
    }
  }
  EXPECT_FALSE(store->HasKey("K2x"));
  store.reset();
  // What was kept is a store of its own now, checksums and all.
  EXPECT_EQ(SqliteStore::Open(file).status, SqliteStore::OpenStatus::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChangedStoreRow,
    testing::Values(
        ChangedRow{
            "ValueChanged", "UPDATE progress SET value = 9384 WHERE name = 'K2'", "\"K2\" does not match", {"K2"}},
        ChangedRow{
            "KeyRenamed", "UPDATE progress SET name = 'K2x' WHERE name = 'K2'", "\"K2x\" does not match", {"K2"}},
        ChangedRow{
            "ChecksumGone", "UPDATE progress SET checksum = NULL WHERE name = 'K5'", "\"K5\" does not match", {"K5"}},
        ChangedRow{"SeveralRows",
                   "UPDATE progress SET value = value + 1 WHERE name IN ('K1', 'K3', 'K7')",
                   "(and 2 more)",
                   {"K1", "K3", "K7"}}),
    [](const testing::TestParamInfo<ChangedRow>& param) { return std::string(param.param.name); });

TEST(SqliteStoreChecksums, StoreWithoutChecksumsLoadsAsItIsAndGainsThem) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  ExecSql(file, {SqliteStore::kUncheckedTable, "INSERT INTO progress VALUES ('TotalPoints', 2000), ('car1', 1)",
                 "PRAGMA journal_mode=WAL"});

  {
    LogCapture log;
    auto opened = SqliteStore::Open(file);
    ASSERT_EQ(opened.status, SqliteStore::OpenStatus::Ok) << opened.reason;
    EXPECT_EQ(opened.store->All(), (std::vector<std::pair<std::string, int32_t>>{{"TotalPoints", 2000}, {"car1", 1}}));
    EXPECT_TRUE(SomeLineHasAll(log, {"2 key(s) now keep checksums"})) << Dump(log);
    opened.store->SetInt("car2", 1);
  }
  EXPECT_EQ(QueryText(file, "SELECT sql FROM sqlite_schema WHERE name = 'progress'"), SqliteStore::kCreateTable);
  EXPECT_EQ(QueryText(file, "SELECT count(*) FROM progress WHERE checksum IS NULL"), "0");
  ExecSql(file, {"UPDATE progress SET value = 5 WHERE name = 'TotalPoints'"});
  EXPECT_EQ(SqliteStore::Open(file).status, SqliteStore::OpenStatus::Corrupt);
}

// Single bit flips anywhere in a store of 301 keys: each is caught at open or changes nothing.
TEST(SqliteStoreChecksums, NoSingleBitFlipLoadsAChangedValue) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  std::vector<std::pair<std::string, int32_t>> expected;
  {
    auto opened = SqliteStore::Open(file);
    ASSERT_TRUE(opened.store);
    for (int i = 0; i < 301; ++i) opened.store->SetInt("K" + std::to_string(i), 1000 + i);
    expected = opened.store->All();
  }
  const std::string original = test::ReadBytes(file);
  ASSERT_FALSE(fs::exists(dir / "progress.db-wal"));
  std::mt19937 rng(27);
  int caught = 0;
  int harmless = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const size_t bit = rng() % (original.size() * 8);
    std::string flipped = original;
    flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
    fs::path copy = dir / ("flip" + std::to_string(trial) + ".db");
    test::WriteBytes(copy, flipped);
    auto opened = SqliteStore::Open(copy);
    if (opened.status == SqliteStore::OpenStatus::Ok) {
      EXPECT_EQ(opened.store->All(), expected) << "bit " << bit << " (byte " << bit / 8 << ") loaded silently";
      ++harmless;
    } else {
      EXPECT_EQ(opened.status, SqliteStore::OpenStatus::Corrupt) << "bit " << bit << ": " << opened.reason;
      ++caught;
      for (const auto& [key, value] : opened.verified.value_or(decltype(expected){})) {
        const auto& name = key;  // clang 14, which the lint runs, cannot capture a structured binding
        auto it = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == name; });
        ASSERT_NE(it, expected.end()) << "bit " << bit << " kept a key never written: " << key;
        EXPECT_EQ(it->second, value) << "bit " << bit << " kept a changed value for " << key;
      }
    }
    opened.store.reset();
    fs::remove(copy);
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(copy.string() + suffix);
  }
  RecordProperty("caught", caught);
  RecordProperty("harmless", harmless);
}

TEST(SqliteStoreChecksums, WalCutMidFrameIsLogged) {
  test::ScratchDir dir;
  fs::path file = dir / "progress.db";
  fs::path saved = dir / "saved";
  fs::create_directories(saved);
  {
    auto opened = SqliteStore::Open(file);
    ASSERT_TRUE(opened.store);
    opened.store->SetInt("TotalPoints", 2000);
    opened.store->SetInt("car1", 1);
    // Copied while open: the -wal holds both commits, as after a kill.
    fs::copy_file(file, saved / "progress.db");
    fs::copy_file(file.string() + "-wal", saved / "progress.db-wal");
  }
  fs::path cut = saved / "progress.db";
  fs::resize_file(cut.string() + "-wal", fs::file_size(cut.string() + "-wal") - 100);
  LogCapture log;
  auto opened = SqliteStore::Open(cut);
  ASSERT_EQ(opened.status, SqliteStore::OpenStatus::Ok) << opened.reason;
  EXPECT_TRUE(SomeLineHasAll(log, {cut.string(), "-wal ends in a commit cut short or damaged after frame 1", "lost"}))
      << Dump(log);
  EXPECT_EQ(opened.store->GetInt("TotalPoints"), 2000);
  EXPECT_FALSE(opened.store->HasKey("car1"));
}

TEST(SqliteStoreWrites, MemoryFallbackReportsEveryKeyItWasGivenAsUnsaved) {
  auto store = MemoryStore::NotSaving({{"TotalPoints", 2000}});
  EXPECT_FALSE(store->Saving());
  EXPECT_TRUE(store->UnsavedKeys().empty());
  store->SetInt("car1", 1);
  store->SetInt("TotalPoints", 2500);
  store->SetInt("car1", 0);
  EXPECT_EQ(store->UnsavedKeys(), (std::vector<std::string>{"TotalPoints", "car1"}));
  EXPECT_TRUE(MemoryStore().Saving());
}

}  // namespace
}  // namespace engine
