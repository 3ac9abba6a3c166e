/*
 * Checks how design event names are changed before they are sent, what is logged, and that a
 * failing or missing service does not throw into the caller. The tests that send use a real
 * analytics object writing to a directory of their own and, where events are expected, read its
 * file back.
 */
#include "game/progress/custom_analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/services/event_analytics.h"

namespace airtime {
namespace {

namespace fs = std::filesystem;

class CustomAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id keep tests that run side by side out of each other's files; the
    // removal below clears what an earlier run may have left.
    dir = fs::path(::testing::TempDir()) /
          ("airtime_custom_analytics_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> RecordedEvents() const {
    std::ifstream in(dir / engine::EventAnalytics::kFileName);
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) {
      // Skips the colon and the opening quote, then takes everything up to the next quote: a line
      // holding `:"abc"` gives abc. Only the first such value in a line is read.
      const size_t start = line.find(":\"") + 2;
      events.push_back(line.substr(start, line.find('"', start) - start));
    }
    return events;
  }

  fs::path dir;
  engine::LogCapture log;
};

TEST_F(CustomAnalyticsTest, SpacesBecomeUnderscores) {
  const struct {
    const char* name;
    const char* sent;
  } cases[] = {
      {"start_career5", "start_career5"},
      {"Level Number 3", "Level_Number_3"},
      {"  two  spaces ", "__two__spaces_"},
      {"tab\tstays", "tab\tstays"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CustomAnalytics::DesignEventName(c.name), c.sent) << c.name;
}

TEST_F(CustomAnalyticsTest, SendsTheMangledNameAndLogsIt) {
  engine::EventAnalytics analytics(dir);
  CustomAnalytics::logDesignEvent(&analytics, "Level Number 3");
  CustomAnalytics::logDesignEvent(&analytics, "stuntMode_click");
  // The file is read back right after this, so the events have to be written out first.
  analytics.Flush();
  EXPECT_EQ(RecordedEvents(), (std::vector<std::string>{"Level_Number_3", "stuntMode_click"}));
  EXPECT_EQ(log.Count("Analytics: Level_Number_3"), 1u);
  EXPECT_EQ(log.Count("Analytics: stuntMode_click"), 1u);
  EXPECT_FALSE(log.Contains("Error in Analytics"));
}

TEST_F(CustomAnalyticsTest, FailingServiceIsCaughtAndLogged) {
  engine::EventAnalytics analytics(dir, engine::EventAnalytics::Mode::Failing);
  EXPECT_NO_THROW(CustomAnalytics::logDesignEvent(&analytics, "start career"));
  EXPECT_TRUE(log.Contains("Analytics: Error in Analytics: analytics not initialised"));
  // The line with the event name belongs to a successful send, so it must be absent after the
  // failure.
  EXPECT_FALSE(log.Contains("Analytics: start_career"));
}

TEST_F(CustomAnalyticsTest, MissingServiceIsCaughtAndLogged) {
  EXPECT_NO_THROW(CustomAnalytics::logDesignEvent(nullptr, "start career"));
  EXPECT_TRUE(log.Contains("Analytics: Error in Analytics: "));
  EXPECT_FALSE(log.Contains("Analytics: start_career"));
}

}  // namespace
}  // namespace airtime
