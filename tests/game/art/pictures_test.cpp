// Textures and UI pictures made in code: every picture the scenes name is
// drawn and not blank, pairs that show a state differ, and surface textures
// tile without a seam.

#include <gtest/gtest.h>

#include <cmath>

#include "game/art/icons.h"
#include "game/art/textures.h"

namespace airtime {
namespace {

// Share of the pixels that are not fully transparent, and the spread of their brightness.
struct Ink {
  // A share from 0 to 1 of all pixels, whereas spread is a standard deviation on the 0 to 255
  // brightness scale.
  double covered = 0;
  double spread = 0;
};

// Keeps running sums, so one pass gives both figures. Two visible pixels of brightness 100 and 200
// have a mean of 150 and a mean square of 25000; 25000 - 22500 = 2500, so the spread is 50.
Ink Measure(const engine::RgbaImage& im) {
  double n = 0, sum = 0, sq = 0;
  for (size_t i = 0; i < im.pixels.size(); i += 4) {
    // Fully transparent pixels stay out of the brightness sums but still count in the total below.
    if (im.pixels[i + 3] == 0) continue;
    const double l = 0.3 * im.pixels[i] + 0.59 * im.pixels[i + 1] + 0.11 * im.pixels[i + 2];
    ++n;
    sum += l;
    sq += l * l;
  }
  Ink ink;
  const double total = static_cast<double>(im.pixels.size() / 4);
  ink.covered = total > 0 ? n / total : 0;
  // Rounding can push the variance of a flat picture just below zero, and the square root would
  // then be NaN.
  if (n > 0) ink.spread = std::sqrt(std::max(0.0, sq / n - (sum / n) * (sum / n)));
  return ink;
}

// Averages over every byte, alpha included. Both pictures must have the same size, and not be
// empty, because the loop follows a's length and divides by it.
double MeanDifference(const engine::RgbaImage& a, const engine::RgbaImage& b) {
  double d = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) d += std::abs(a.pixels[i] - b.pixels[i]);
  return d / static_cast<double>(a.pixels.size());
}

TEST(Icons, EverySpriteTheScenesSetIsDrawn) {
  for (const char* sprite :
       {"coin", "ui/button", "ui/panel", "ui/lock", "ui/level", "ui/level_current", "ui/controls_buttons_on",
        "ui/controls_buttons_off", "ui/controls_steering_on", "ui/controls_steering_off", "ui/controls_tilt_on",
        "ui/controls_tilt_off", "ui/sound_on", "ui/sound_off", "ui/tutorial_arrow", "ui/bike_ready", "ui/spinner",
        "RedLight", "GreenLight"}) {
    const engine::RgbaImage im = MakeIcon(sprite);
    ASSERT_FALSE(im.empty()) << sprite;
    ASSERT_EQ(im.pixels.size(), static_cast<size_t>(im.width) * im.height * 4) << sprite;
    const Ink ink = Measure(im);
    EXPECT_GT(ink.covered, 0.08) << sprite << ": almost nothing drawn";
    EXPECT_LT(ink.covered, 0.999) << sprite << ": a filled square, not a picture";
  }
  EXPECT_TRUE(MakeIcon("ui/unknown").empty());
}

TEST(Icons, StatePairsDiffer) {
  const std::pair<const char*, const char*> pairs[] = {{"ui/sound_on", "ui/sound_off"},
                                                       {"ui/controls_buttons_on", "ui/controls_buttons_off"},
                                                       {"ui/controls_tilt_on", "ui/controls_tilt_off"},
                                                       {"ui/level", "ui/level_current"},
                                                       {"ui/controls_buttons_on", "ui/controls_steering_on"}};
  // The limit is an average of 4 levels per byte over the whole picture, so a few changed pixels
  // are not enough.
  for (const auto& [a, b] : pairs) EXPECT_GT(MeanDifference(MakeIcon(a), MakeIcon(b)), 4.0) << a << " vs " << b;
}

TEST(Textures, SurfacesHaveDetailAndTileWithoutASeam) {
  for (const char* surface : {"asphalt", "road", "ramp", "concrete", "stripes", "checker", "kerb", "grass", "sand",
                              "water", "rock", "windows", "metal", "rubber"}) {
    const engine::RgbaImage t = MakeTexture(surface);
    ASSERT_FALSE(t.empty()) << surface;
    EXPECT_GT(Measure(t).spread, 3.0) << surface << ": a flat colour";
    // Across the wrap the step between neighbours is no larger than inside the tile.
    double wrap = 0, inside = 0;
    for (int y = 0; y < t.height; ++y)
      for (int c = 0; c < 3; ++c) {
        // The last column against the first, which become neighbours when the tile repeats; the
        // next line takes two neighbouring columns in the middle for comparison.
        wrap += std::abs(t.At(t.width - 1, y)[c] - t.At(0, y)[c]);
        inside += std::abs(t.At(t.width / 2, y)[c] - t.At(t.width / 2 - 1, y)[c]);
      }
    // The part added for the height allows 4 levels a row over the three channels together, so a
    // surface with almost no step in the middle is not failed for a tiny one at the edge.
    EXPECT_LT(wrap, 3 * inside + 4.0 * t.height) << surface << ": a seam where the tile repeats";
  }
  EXPECT_TRUE(MakeTexture("").empty());
}

}  // namespace
}  // namespace airtime
