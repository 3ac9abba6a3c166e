#include <gtest/gtest.h>

#include "game/progress/progress_keys.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

TEST(StartScenes, TheSplashMovesOnToTheMenuWhichPaysFirstRunCoinsOnce) {
  SceneTestContext game;
  ASSERT_TRUE(game.Load("0"));
  game.Seconds(7.5);
  EXPECT_EQ(game.world().activeScene().name, "MainMenu");
  EXPECT_EQ(game.TextOf("TotalCoins"), "2000");
  game.store().SetInt(kTotalPoints, 150);
  ASSERT_TRUE(game.Load("MainMenu"));
  game.Frames(1);
  EXPECT_EQ(game.TextOf("TotalCoins"), "150") << "a second menu start keeps the balance";
  EXPECT_TRUE(game.Click("ExitBtnClick"));
  EXPECT_TRUE(game.Click("ExitYesClick"));
  EXPECT_TRUE(game.world().quitRequested());
}

}  // namespace
}  // namespace airtime::test
