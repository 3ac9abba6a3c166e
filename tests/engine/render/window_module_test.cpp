#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/front_end.h"

namespace engine {
namespace {

// A module that cannot be used still gives a front end (the null one) and a log line saying which file and why.
TEST(WindowModule, UnusableModuleFallsBackToTheNullBackendWithTheCause) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "airtime_window_module_test";
  std::filesystem::create_directories(dir);
  const std::filesystem::path notElf = dir / "not_a_library.so";
  std::ofstream(notElf) << "plain text\n";

  struct Case {
    std::filesystem::path module;
    std::string cause;
  };
  const Case cases[] = {
      {dir / "missing.so", "No such file"},
      {notElf, "not_a_library.so"},
      // A real library without the factory: loads, then the lookup fails.
      {"libm.so.6", "has no airtime_create_ogre_front_end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module.string());
    LogCapture log;
    std::unique_ptr<FrontEnd> frontEnd = LoadWindowFrontEnd(c.module);
    ASSERT_NE(frontEnd, nullptr);
    EXPECT_TRUE(frontEnd->Open(WindowSettings{}));
    EXPECT_TRUE(log.Contains(c.module.string())) << testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains(c.cause)) << testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("running with the null backend"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
