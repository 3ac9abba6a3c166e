// Data files are read only when they are regular files of a sane size; anything else is a clear
// error at once, never a hang or an exhausted memory.

#include "engine/core/text_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Gives each test a new temporary directory and removes it afterwards, so tests cannot see each
// other's files.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the template must be a writable string, and
    // it holds the real path only after the call.
    std::string pattern = (fs::path(::testing::TempDir()) / "airtime-text-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
    // statement, so the file is complete before its path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(TextFileTest, ReadsARegularFileUpToItsLimit) {
  fs::path file = Write("ok.txt", std::string(100, 'a') + '\0' + "tail");
  // The file has 100 + 1 + 4 = 105 bytes. The limit is inclusive, so 105 passes and 104 fails, and
  // the zero byte in the middle must not cut the text short.
  TextFileRead read = ReadTextFile(file, 105);
  ASSERT_TRUE(read.text) << read.error;
  EXPECT_EQ(*read.text, std::string(100, 'a') + '\0' + "tail");
  // An empty file is a success holding an empty string, even with a limit of 0; only a missing
  // text means failure.
  EXPECT_TRUE(ReadTextFile(Write("empty.txt", ""), 0).text);

  TextFileRead tooBig = ReadTextFile(file, 104);
  EXPECT_FALSE(tooBig.text);
  EXPECT_THAT(tooBig.error, HasSubstr("105 bytes, more than the 104"));
}

TEST_F(TextFileTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);  // no writer: a blocking open would hang here
  fs::create_symlink("/dev/zero", dir_ / "zero-link");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  const struct {
    fs::path path;
    const char* error;
  } cases[] = {
      {dir_ / "folder", "it is a folder, not a regular file"},
      {dir_ / "fifo", "it is a FIFO (named pipe), not a regular file"},
      {"/dev/zero", "it is a character device, not a regular file"},
      {dir_ / "zero-link", "it is a character device, not a regular file"},
      {dir_ / "dangling", "No such file or directory"},
      {dir_ / "missing", "No such file or directory"},
  };
  for (const auto& c : cases) {
    // The links are followed: one is judged as the device it leads to, the other as a missing
    // file.
    TextFileRead read = ReadTextFile(c.path, 1 << 20);
    EXPECT_FALSE(read.text) << c.path;
    EXPECT_EQ(read.error, c.error) << c.path;
  }
}

// Every kind of thing a writer may find in a file's place: refused at once, nothing written into it.
TEST_F(TextFileTest, AppendsOnlyToRegularFilesWithoutWaiting) {
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);  // no reader: a blocking open would hang here
  fs::create_symlink("/dev/zero", dir_ / "zero-link");
  const fs::path outside = Write("outside", "not yours");
  fs::create_symlink(outside, dir_ / "outside-link");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling-link");
  const char* link = "it is a symbolic link, not a regular file (records are not written through links)";
  const struct {
    fs::path path;
    const char* error;
  } cases[] = {
      {dir_ / "folder", "Is a directory"}, {dir_ / "fifo", "it is a FIFO (named pipe), not a regular file"},
      {dir_ / "zero-link", link},          {dir_ / "outside-link", link},
      {dir_ / "dangling-link", link},      {dir_ / "no-folder" / "file", "No such file or directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(AppendToFile(c.path, "line\n"), c.error) << c.path;
  std::ifstream kept(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not yours");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere")) << "a dangling link's target was created";

  const fs::path log = dir_ / "records.jsonl";
  EXPECT_EQ(AppendToFile(log, "one\n"), "");
  EXPECT_EQ(AppendToFile(log, "two\n"), "");
  std::ifstream in(log);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\ntwo\n");
}

TEST_F(TextFileTest, ReplacingNeverWritesThroughAPlantedTemporary) {
  const fs::path outside = Write("outside", "not yours");
  const fs::path file = dir_ / "answer.txt";
  // Every name a writer of ours ever used or might pick beside the file.
  fs::create_symlink(outside, dir_ / "answer.txt.tmp");
  fs::create_symlink(outside, dir_ / "answer.txt.tmp-AAAAAA");
  EXPECT_EQ(ReplaceFile(file, "consent\n"), "");
  EXPECT_EQ(ReplaceFile(file, "do-not-consent\n"), "");
  EXPECT_FALSE(fs::is_symlink(file));
  TextFileRead read = ReadTextFile(file, 100);
  ASSERT_TRUE(read.text) << read.error;
  EXPECT_EQ(*read.text, "do-not-consent\n");
  EXPECT_EQ(*ReadTextFile(outside, 100).text, "not yours");
  size_t temporaries = 0;
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.path().filename().string().rfind("answer.txt.tmp", 0) == 0) ++temporaries;
  EXPECT_EQ(temporaries, 2u) << "only the planted links are left";

  fs::create_directory(dir_ / "folder");
  EXPECT_THAT(ReplaceFile(dir_ / "folder", "x"), HasSubstr("cannot rename"));
}

TEST_F(TextFileTest, ARecordOverItsLimitIsRotatedToOneOldCopy) {
  const fs::path log = Write("airtime.log", std::string(2000, 'a'));
  Write("airtime.log.1", "older");
  EXPECT_EQ(RotateIfOver(log, 2000), "");
  EXPECT_TRUE(fs::exists(log)) << "at the limit it stays";
  EXPECT_EQ(RotateIfOver(log, 1999), "");
  EXPECT_FALSE(fs::exists(log));
  EXPECT_EQ(fs::file_size(dir_ / "airtime.log.1"), 2000u) << "the old copy is replaced";
  EXPECT_EQ(RotateIfOver(dir_ / "missing.log", 10), "");
  ASSERT_EQ(mkfifo((dir_ / "fifo.log").c_str(), 0600), 0);
  EXPECT_EQ(RotateIfOver(dir_ / "fifo.log", 0), "");
  EXPECT_TRUE(fs::exists(dir_ / "fifo.log")) << "only regular files are rotated";
}

}  // namespace
}  // namespace engine
