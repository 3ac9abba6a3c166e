#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/input_router.h"
#include "engine/ui/ui_layout.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

using engine::Key;

void Press(SceneTestContext& game, engine::InputRouter& router, Key key) {
  engine::UiFrame ui = engine::LayOutUi(game.world(), 1280, 720, nullptr);
  router.KeyDown(key, &ui);
  router.KeyUp(key);
  game.Frames(1);
}

// Escape pauses and resumes every mode; on a result panel it does nothing, the panel's buttons decide.
TEST(LevelKeys, EscapePausesAndResumesAndLeavesResultPanelsToTheirButtons) {
  for (const char* scene : {"2", "FreeMode", "4", "SecondMode", "DerbyMode"}) {
    SCOPED_TRACE(scene);
    SceneTestOptions options;
    options.keys = {{"CurrentLevel", 1}, {"CurrentLevelRacingNew", 1}};
    SceneTestContext game(options);
    ASSERT_TRUE(game.Load(scene));
    engine::InputRouter router(game.world());
    const std::string_view name(scene);
    if (name == "DerbyMode") {
      Press(game, router, Key::kReturn);  // Enter starts the derby as its button does
      EXPECT_FALSE(game.IsActive("StartButton"));
    }
    game.Seconds(name == "SecondMode" ? 10 : 4);

    Press(game, router, Key::kEscape);
    EXPECT_TRUE(game.IsActive("PausePanel"));
    EXPECT_EQ(game.world().time().timeScale, 0.f);
    Press(game, router, Key::kEscape);
    EXPECT_FALSE(game.IsActive("PausePanel"));
    EXPECT_EQ(game.world().time().timeScale, 1.f);

    game.world().FindIncludingInactive("MissionFailPanel")->SetActive(true);
    Press(game, router, Key::kEscape);
    EXPECT_FALSE(game.IsActive("PausePanel")) << "no pause behind a result";
    EXPECT_TRUE(game.IsActive("MissionFailPanel"));
  }
}

TEST(LevelKeys, AFirstRideShowsTheKeysForAFewSeconds) {
  struct Case {
    int32_t unlocked;
    bool shown;
  };
  for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.unlocked);
    SceneTestOptions options;
    options.keys = {{"CurrentLevel", 1}, {"UnlockedLevels", c.unlocked}};
    SceneTestContext game(options);
    ASSERT_TRUE(game.Load("2"));
    game.Frames(2);
    EXPECT_EQ(game.IsActive("KeysHint"), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(game.TextOf("KeysHint"), "Up throttle   Down brake   Left / Right steer   Q / E lean   Esc pause");
    game.Seconds(9);
    EXPECT_FALSE(game.IsActive("KeysHint"));
  }
}

}  // namespace
}  // namespace airtime::test
