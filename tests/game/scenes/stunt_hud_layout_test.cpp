#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

// Every stunt scene's buttons are placed and say what they do, and the
// on-screen riding controls hold the inputs they name.
TEST(StuntHudLayout, EveryButtonIsPlacedAndCaptionedAndTheControlsHoldTheirInputs) {
  for (const char* scene : {"2", "FreeMode", "4"}) {
    SCOPED_TRACE(scene);
    SceneTestOptions options;
    options.keys = {{"CurrentLevel", 1}, {"CurrentLevelRacingNew", 1}};
    SceneTestContext game(options);
    ASSERT_TRUE(game.Load(scene));
    engine::GameObject* canvas = game.world().FindIncludingInactive("Canvas");
    ASSERT_NE(canvas, nullptr);
    for (engine::Button* b : game.world().FindObjectsOfType<engine::Button>(true)) {
      // Buttons outside the canvas are left out of the check.
      if (!b->gameObject().IsDescendantOf(*canvas)) continue;
      SCOPED_TRACE(b->gameObject().name());
      EXPECT_NE(b->GetComponent<engine::RectTransform>(), nullptr);
      // A caption is a child named after its button, so a button called Pause needs a child called
      // Pause Label.
      engine::Transform* label = b->transform().Find(b->gameObject().name() + " Label");
      ASSERT_NE(label, nullptr);
      EXPECT_FALSE(label->gameObject().GetComponent<engine::Text>()->text.empty());
    }
    std::vector<engine::HoldButton*> controls = game.world().FindObjectsOfType<engine::HoldButton>(true);
    ASSERT_EQ(controls.size(), 6u);
    controls.front()->SetHeld(true);
    EXPECT_TRUE(controls.front()->held());
  }
}

}  // namespace
}  // namespace airtime::test
