// The race HUD as a player sees it: every button placed and captioned, the
// four start lights side by side inside their panel, and the clock showing
// the level's time before it starts.

#include <gtest/gtest.h>

#include <set>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/game/race/race_fixture.h"

namespace airtime::test {
namespace {

TEST(RaceHud, ButtonsAreCaptionedTheLightsSitInTheirPanelAndTheClockShowsTheLevelTime) {
  RaceGame g(2);
  RaceModeIGM& m = g.manager();
  engine::GameObject* canvas = g.world().FindIncludingInactive("Canvas");
  ASSERT_NE(canvas, nullptr);
  for (engine::Button* b : g.world().FindObjectsOfType<engine::Button>(true)) {
    if (!b->gameObject().IsDescendantOf(*canvas)) continue;
    SCOPED_TRACE(b->gameObject().name());
    EXPECT_NE(b->GetComponent<engine::RectTransform>(), nullptr);
    engine::Transform* label = b->transform().Find(b->gameObject().name() + " Label");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->gameObject().GetComponent<engine::Text>()->text.empty());
  }
  const engine::RectTransform& panel = *m.LightsPanel->GetComponent<engine::RectTransform>();
  const float half = 0.5f * (panel.offsetMax.x - panel.offsetMin.x);
  std::set<float> columns;
  for (const auto& light : m.Lights) {
    const engine::RectTransform& rect = *light->GetComponent<engine::RectTransform>();
    EXPECT_GE(rect.offsetMin.x, -half) << light->name();
    EXPECT_LE(rect.offsetMax.x, half) << light->name();
    columns.insert(rect.offsetMin.x);
  }
  EXPECT_EQ(columns.size(), 4u) << "side by side";
  EXPECT_EQ(m.TimeShow->text, "01:15") << "level 2's 75 s, before the release";
}

}  // namespace
}  // namespace airtime::test
