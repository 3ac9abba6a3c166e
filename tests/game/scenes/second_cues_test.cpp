// Every signal told by colour has a second cue a player who cannot tell red
// from green still reads: the clock beats while red, health bars carry their
// number, the start lights and the chosen control scheme carry a shape, the
// next checkpoint its place in the order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "game/art/icons.h"
#include "game/scenes/second_cues.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

TEST(SecondCues, EveryLevelClockBeatsWhileRedAndRestsOtherwise) {
  for (const char* scene : {"2", "SecondMode", "DerbyMode"}) {
    SCOPED_TRACE(scene);
    SceneTestOptions options;
    options.keys = {{"CurrentLevel", 1}, {"CurrentLevelRacingNew", 1}};
    SceneTestContext game(options);
    ASSERT_TRUE(game.Load(scene));
    game.Frames(2);
    engine::GameObject* clock = game.world().FindIncludingInactive("TimeShow");
    ASSERT_NE(clock, nullptr);
    ASSERT_NE(clock->GetComponent<ClockPulse>(), nullptr) << "the clock has no beat";
    auto* text = clock->GetComponent<engine::Text>();
    const int base = text->fontSize;
    int largest = 0, smallest = 1000;
    for (int i = 0; i < 90; ++i) {
      text->color = engine::Color::Red();
      game.Frames(1);
      largest = std::max(largest, text->fontSize);
      smallest = std::min(smallest, text->fontSize);
    }
    EXPECT_GE(largest, base + base / 5) << "the red clock does not grow on its beat";
    EXPECT_LT(smallest, largest) << "the red clock does not beat";
    text->color = engine::Color::Green();
    game.Frames(2);
    EXPECT_EQ(text->fontSize, base) << "a green clock rests at its size";
  }
}

TEST(SecondCues, TheDerbyHealthBarSaysItsNumber) {
  SceneTestOptions options;
  options.keys = {{"CurrentLevel", 1}};
  SceneTestContext game(options);
  ASSERT_TRUE(game.Load("DerbyMode"));
  game.Frames(1);
  engine::GameObject* number = game.world().FindIncludingInactive("HealthNumber");
  ASSERT_NE(number, nullptr);
  auto* cue = number->GetComponent<BarNumber>();
  ASSERT_NE(cue, nullptr);
  ASSERT_TRUE(cue->bar);
  cue->bar->SetFillAmount(0.4f);
  game.Frames(1);
  EXPECT_EQ(number->GetComponent<engine::Text>()->text, "40");

  // It lies on the fill, in an ink that can be read on the fill's colour.
  struct Case {
    float fill;
    engine::Color colour;
    bool dark;
  };
  for (const Case& c : {Case{0.8f, engine::Color::Green(), false}, Case{0.5f, engine::Color::Yellow(), true},
                        Case{0.3f, engine::Color::Red(), false}, Case{0.1f, engine::Color::Red(), false}}) {
    SCOPED_TRACE(c.fill);
    cue->bar->SetFillAmount(c.fill);
    cue->bar->color = c.colour;
    game.Frames(1);
    const engine::Color ink = number->GetComponent<engine::Text>()->color;
    EXPECT_EQ(ink.r < 0.5f, c.dark);
    const engine::UiFrame ui = game.Ui();
    const engine::UiItem* label = ui.Find("HealthNumber", engine::UiItemKind::kText);
    const engine::UiItem* fill = ui.Find("HealthImage");
    ASSERT_TRUE(label && fill);
    if (c.fill >= 0.3f) {  // from 30 on the whole number is on the fill
      EXPECT_LE(label->rect.x + label->rect.width, fill->rect.x + fill->rect.width * c.fill);
    }
  }
}

// Share of pixels where two pictures' shapes differ: one covered and dark-marked, the other not.
double ShapeDifference(const engine::RgbaImage& a, const engine::RgbaImage& b) {
  size_t differ = 0;
  const size_t n = a.pixels.size() / 4;
  for (size_t i = 0; i < n; ++i) {
    auto lum = [](const engine::RgbaImage& im, size_t k) {
      const uint8_t* p = &im.pixels[k * 4];
      return (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]) * p[3] / 255.0;
    };
    differ += std::abs(lum(a, i) - lum(b, i)) > 80;
  }
  return static_cast<double>(differ) / static_cast<double>(n);
}

TEST(SecondCues, StartLightsAndTheChosenSchemeDifferInShapeNotOnlyColour) {
  // The lights are white pictures the light's colour tints: any difference between them is shape.
  EXPECT_GT(ShapeDifference(MakeIcon("RedLight"), MakeIcon("GreenLight")), 0.03);
  for (const char* scheme : {"buttons", "steering", "tilt"}) {
    const engine::RgbaImage on = MakeIcon(std::string("ui/controls_") + scheme + "_on");
    const engine::RgbaImage off = MakeIcon(std::string("ui/controls_") + scheme + "_off");
    EXPECT_GT(ShapeDifference(on, off), 0.02) << scheme << ": chosen and not chosen differ only in colour";
  }
}

// The next checkpoint is the one gate shown; over its banner it says its place in the order, so the order reads
// without its colour. Ridden by the autopilot past the first gate in a career and a racing-set level.
TEST(SecondCues, TheNextCheckpointSaysItsPlaceInTheOrder) {
  for (const char* scene : {"2", "4"}) {
    SCOPED_TRACE(scene);
    SceneTestOptions options;
    options.keys = {{"CurrentLevel", 1}, {"CurrentLevelRacingNew", 1}};
    SceneTestContext game(options);
    ASSERT_TRUE(game.Load(scene));
    // Every point of the world lands mid-screen: what is shown is what the active markers carry.
    auto shown = [&] {
      std::vector<std::string> texts;
      const engine::UiFrame ui = engine::LayOutUi(game.world(), 1280, 720, [](engine::Vec3) {
        return std::optional<engine::UiPoint>(engine::UiPoint{640, 360});
      });
      for (const engine::UiItem& item : ui.items)
        if (item.objectName == "MarkerNumber") texts.push_back(item.text);
      return texts;
    };
    game.Frames(2);
    const std::vector<std::string> first = shown();
    ASSERT_EQ(first.size(), 1u) << "one checkpoint shown at a time, with its number";
    EXPECT_TRUE(first[0].starts_with("Checkpoint 1 / ")) << first[0];
    game.world().input().autopilot = true;
    std::vector<std::string> now = first;
    for (int i = 0; i < 60 * 60 && now == first; ++i) {
      game.Frames(1);
      now = shown();
    }
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0], "Checkpoint 2" + first[0].substr(std::string("Checkpoint 1").size()));
  }
}

// The number fades as the gate nears, where it would lie over the HUD's clock.
TEST(SecondCues, ACheckpointsNumberFadesAsTheCameraNears) {
  engine::World world;
  engine::GameObject& camera = world.CreateObject("Camera");
  camera.AddComponent<engine::Camera>();
  engine::GameObject& label = world.CreateObject("MarkerNumber");
  auto& text = label.AddComponent<engine::Text>();
  label.AddComponent<NearFade>();
  for (auto [metres, alpha] : {std::pair{5.0f, 0.0f}, std::pair{37.0f, 0.5f}, std::pair{100.0f, 1.0f}}) {
    camera.transform().SetPosition({0, 0, -metres});
    label.GetComponent<NearFade>()->Update();
    EXPECT_NEAR(text.color.a, alpha, 1e-4f) << metres << " m away";
  }
}

}  // namespace
}  // namespace airtime::test
