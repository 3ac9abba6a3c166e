// Every signal told by colour has a second cue a player who cannot tell red
// from green still reads: the clock beats while red, health bars carry their
// number, the start lights and the chosen control scheme carry a shape.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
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

}  // namespace
}  // namespace airtime::test
