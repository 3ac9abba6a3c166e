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

}  // namespace
}  // namespace engine
