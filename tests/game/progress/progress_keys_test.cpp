/*
 * Pins the exact text of keys built from a number, because a changed key would no longer find
 * values already stored.
 */
#include "game/progress/progress_keys.h"

#include <gtest/gtest.h>

namespace airtime {
namespace {

TEST(ProgressKeysTest, BuiltKeysAreDecimalWithoutPadding) {
  EXPECT_EQ(CarKey(1), "car1");
  EXPECT_EQ(CarKey(4), "car4");
  EXPECT_EQ(FirstAttemptKey(7), "FirstAttempt7");
  EXPECT_EQ(FirstAttemptKey(12), "FirstAttempt12");
  EXPECT_EQ(Mode3FirstAttemptKey(3), "mode3FirstAttempt3");
}

}  // namespace
}  // namespace airtime
