// Data files are read only when they are regular files of a sane size; anything else is a clear
// error at once, never a hang or an exhausted memory.

#include "engine/core/text_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace engine
