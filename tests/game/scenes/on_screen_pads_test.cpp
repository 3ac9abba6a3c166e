#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/input_router.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/ui_layout.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

const engine::UiItem* Throttle(const engine::UiFrame& ui) { return ui.Find("ThrottleControl"); }

// A keyboard rider loses the pads; a touch on their place brings them back and presses the pad.
TEST(OnScreenPads, AutoGivesWayToTheKeyboardAndGamepadAndComesBackOnATouch) {
  struct Case {
    int32_t mode;
    bool shownAfterKey;
    bool pressable;
  };
  const Case modes[] = {{0, false, true}, {1, true, true}, {2, false, false}};
  for (const char* scene : {"2", "FreeMode", "4", "SecondMode", "DerbyMode"}) {
    for (const Case& c : modes) {
      SCOPED_TRACE(std::string(scene) + " mode " + std::to_string(c.mode));
      SceneTestOptions options;
      options.keys = {{"CurrentLevel", 1}, {"CurrentLevelRacingNew", 1}, {"OnScreenControls", c.mode}};
      SceneTestContext game(options);
      ASSERT_TRUE(game.Load(scene));
      // The race shows its pads at the release, the derby after its start button.
      if (std::string_view(scene) == "DerbyMode") {
        ASSERT_TRUE(game.Click("StartButton"));
      }
      const std::string_view name(scene);
      game.Seconds(name == "SecondMode" || name == "DerbyMode" ? 10 : 0.1);
      // A hit's cracked windscreen lies over the pads but must not take their presses.
      if (engine::GameObject* crack = game.world().FindIncludingInactive("CrackPanel")) crack->SetActive(true);
      engine::InputRouter router(game.world());
      auto layout = [&] { return engine::LayOutUi(game.world(), 1280, 720, nullptr); };

      engine::UiFrame ui = layout();
      const engine::UiItem* pad = Throttle(ui);
      if (!c.pressable) {
        EXPECT_TRUE(pad == nullptr || !pad->hold) << "Off: no pad to press";
        continue;
      }
      ASSERT_NE(pad, nullptr);
      EXPECT_GT(pad->color.a, 0.f) << "shown before any key";

      router.KeyDown(engine::Key::kUp);
      router.KeyUp(engine::Key::kUp);
      game.Frames(1);
      ui = layout();
      pad = Throttle(ui);
      ASSERT_NE(pad, nullptr);
      EXPECT_EQ(pad->color.a > 0.f, c.shownAfterKey);
      ASSERT_TRUE(pad->hold) << "still where it was, for the touch that brings it back";

      engine::GamepadState stick;
      router.Gamepad(stick);  // an idle pad is not a player using it
      const float x = pad->rect.x + pad->rect.width / 2, y = pad->rect.y + pad->rect.height / 2;
      router.PointerDown(ui, x, y);
      EXPECT_TRUE(game.world().input().Held(engine::VehicleInput::kThrottle)) << "the touch presses the pad";
      game.Frames(1);
      EXPECT_GT(Throttle(layout())->color.a, 0.f) << "and shows the pads again";
      router.PointerUp(ui, x, y);

      stick.south = true;
      router.Gamepad(stick);
      game.Frames(1);
      EXPECT_EQ(Throttle(layout())->color.a > 0.f, c.shownAfterKey) << "the gamepad hides them as a key does";
    }
  }
}

}  // namespace
}  // namespace airtime::test
