// A log watch remembers which of its texts have appeared, whenever they appeared, and nothing else.

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace engine {
namespace {

TEST(LogWatch, RemembersEachWatchedTextOnceAnyLineHeldIt) {
  LogWatch watch({"Progress store", "level 3", "Progress store"});
  EXPECT_FALSE(watch.Seen("level 3"));
  LogInfo("Playing level 3 of 24");
  LogError("Progress store {}: cannot save", "x.db");
  for (int i = 0; i < 1000; ++i) LogInfo("frame {}", i);
  EXPECT_TRUE(watch.Seen("level 3")) << "seen long before it is asked";
  EXPECT_TRUE(watch.Seen("Progress store"));
  EXPECT_FALSE(watch.Seen("frame 7")) << "a text it was not told to watch";
  EXPECT_FALSE(watch.Seen("level"));
}

TEST(LogWatch, SeesOnlyLinesLoggedWhileItLives) {
  LogInfo("before the watch");
  LogWatch watch({"before the watch", "after"});
  LogInfo("after");
  EXPECT_FALSE(watch.Seen("before the watch"));
  EXPECT_TRUE(watch.Seen("after"));
}

// A live script names its texts as its lines arrive: the kept recent lines answer for what came just before.
TEST(LogWatch, ATextWatchedLaterFindsTheRecentLinesOnly) {
  LogWatch watch({}, 64);
  LogInfo("an old line that scrolls away");
  for (int i = 0; i < 20; ++i) LogInfo("filler {}", i);
  LogInfo("Scene 2 loaded");
  watch.Watch("Scene 2");
  watch.Watch("old line");
  EXPECT_TRUE(watch.Seen("Scene 2"));
  EXPECT_FALSE(watch.Seen("old line")) << "beyond the kept bytes";
  LogInfo("an old line again");
  EXPECT_TRUE(watch.Seen("old line")) << "watched from then on";
  watch.Watch("Scene 2");
  EXPECT_TRUE(watch.Seen("Scene 2")) << "watching a text twice keeps what was seen";
}

}  // namespace
}  // namespace engine
