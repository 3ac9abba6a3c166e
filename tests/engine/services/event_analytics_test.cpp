#include "engine/services/event_analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class EventAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep tests that run in parallel apart. The folder is cleared
    // first in case an earlier process with the same id left one behind.
    dir = fs::path(::testing::TempDir()) /
          ("airtime_event_analytics_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A missing file reads as no lines, because the stream fails to open and the loop never starts.
  std::vector<std::string> ReadLines() const {
    std::ifstream in(dir / EventAnalytics::kFileName);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir;
  LogCapture log;  // outlives every EventAnalytics below, whose worker may log
};

struct Line {
  std::string event;
  uint64_t seq;
  int64_t t;
};

// Names in these tests need no escaping, so a strict pattern is a full check of the line.
Line ParseSimpleLine(const std::string& text) {
  static const std::regex pattern(R"re(^\{"event":"([A-Za-z0-9_]*)","seq":([0-9]+),"t":([0-9]+)\}$)re");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) throw std::runtime_error("not an event line: " + text);
  return Line{m[1], std::stoull(m[2]), std::stoll(m[3])};
}

TEST_F(EventAnalyticsTest, WritesOneLinePerEventInOrderFromManyThreads) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 250;
  EventAnalytics analytics(dir);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&analytics, t] {
      for (int i = 0; i < kPerThread; ++i) {
        analytics.RecordEvent("thread" + std::to_string(t) + "_" + std::to_string(i));
      }
    });
  }
  // Every thread has queued its events before Flush is called, so all 1000 must be in the file
  // afterwards.
  for (auto& thread : threads) thread.join();
  analytics.Flush();

  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kPerThread));
  std::map<int, int> nextIndex;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line line = ParseSimpleLine(lines[i]);
    // Numbers start at 1 and follow the order of the lines, even when events come from different
    // threads.
    EXPECT_EQ(line.seq, i + 1);
    EXPECT_GT(line.t, 1'600'000'000'000);
    // For "thread2_17" the underscore is at position 7, so one character from position 6 gives
    // thread 2 and the rest gives index 17.
    const int thread = std::stoi(line.event.substr(6, line.event.find('_') - 6));
    const int index = std::stoi(line.event.substr(line.event.find('_') + 1));
    // Threads may interleave freely, but each one's events must keep their own order. A missing
    // map entry starts at 0, the first index expected.
    EXPECT_EQ(index, nextIndex[thread]++) << "events of one thread out of order: " << lines[i];
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(nextIndex[t], kPerThread);
}

TEST_F(EventAnalyticsTest, FlushWaitsForEveryEventQueuedBefore) {
  EventAnalytics analytics(dir);
  analytics.Flush();  // nothing queued: returns at once
  for (int round = 1; round <= 3; ++round) {
    analytics.RecordEvent("start_career");
    analytics.Flush();
    // Read straight after each Flush: one line more per round shows that Flush returns only when
    // the event is in the file.
    EXPECT_EQ(ReadLines().size(), static_cast<size_t>(round));
  }
}

TEST_F(EventAnalyticsTest, DestructorDrainsTheQueue) {
  {
    // No Flush here; leaving the block destroys the recorder, which has to write all 100 events
    // first.
    EventAnalytics analytics(dir);
    for (int i = 0; i < 100; ++i) analytics.RecordEvent("e" + std::to_string(i));
  }
  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(ParseSimpleLine(lines.back()).event, "e99");
}

TEST_F(EventAnalyticsTest, AppendsToAnEarlierFile) {
  {
    // The block ends the first recorder before the second opens the same file.
    EventAnalytics first(dir);
    first.RecordEvent("a");
  }
  EventAnalytics second(dir);
  second.RecordEvent("b");
  second.Flush();
  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(ParseSimpleLine(lines[0]).event, "a");
  EXPECT_EQ(ParseSimpleLine(lines[1]).event, "b");
}

TEST_F(EventAnalyticsTest, EscapesNamesAsJson) {
  EXPECT_EQ(EventAnalytics::FormatLine("a\"b\\c\nd\te\x01\x1f/", 7, 123),
            R"({"event":"a\"b\\c\nd\te\u0001\u001f/","seq":7,"t":123})");
  // Valid UTF-8 beyond ASCII is passed through unescaped.
  EXPECT_EQ(EventAnalytics::FormatLine("caf\xc3\xa9 \xe4\xb8\xad", 1, 0),
            "{\"event\":\"caf\xc3\xa9 \xe4\xb8\xad\",\"seq\":1,\"t\":0}");
  // Stray, truncated, overlong and surrogate bytes are not UTF-8.
  EXPECT_EQ(EventAnalytics::FormatLine("x\xff"
                                       "y\xc3"
                                       "z\xc0\xaf"
                                       "w\xed\xa0\x80",
                                       1, 0),
            R"({"event":"x\ufffdy\ufffdz\ufffd\ufffdw\ufffd\ufffd\ufffd","seq":1,"t":0})");

  EventAnalytics analytics(dir);
  analytics.RecordEvent("say \"hi\"\n");
  analytics.Flush();
  const auto lines = ReadLines();
  ASSERT_EQ(lines.size(), 1u);
  // rfind from position 0 tests only the start of the line, since the time that follows varies.
  EXPECT_EQ(lines[0].rfind(R"({"event":"say \"hi\"\n","seq":1,"t":)", 0), 0u) << lines[0];
}

TEST_F(EventAnalyticsTest, FailingModeThrowsAndWritesNothing) {
  EventAnalytics analytics(dir, EventAnalytics::Mode::Failing);
  try {
    analytics.RecordEvent("start_career");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "analytics not initialised");
  }
  // With nothing queued after the throw, Flush must still return, and no file may appear.
  analytics.Flush();
  EXPECT_FALSE(fs::exists(dir / EventAnalytics::kFileName));
}

TEST_F(EventAnalyticsTest, DiskErrorIsLoggedNotThrown) {
  fs::create_directories(dir);
  std::ofstream(dir / "plain_file") << "x";
  const fs::path unusable = dir / "plain_file" / "data";
  EventAnalytics analytics(unusable);
  EXPECT_TRUE(log.Contains("EventAnalytics: cannot create the data directory"));
  EXPECT_NO_THROW(analytics.RecordEvent("start_career"));
  analytics.Flush();
  EXPECT_TRUE(log.Contains("EventAnalytics: cannot write 1 event(s) to '" + (unusable / "events.jsonl").string() +
                           "': Not a directory"));
}

}  // namespace
}  // namespace engine
