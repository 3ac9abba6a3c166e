/*
 * Makes surface tiles by running one colour function per surface name over a 256 by 256 image.
 * MakeTexture matches the name and hands the function to Paint, which calls it at each pixel
 * centre and stores the colour as opaque. The patterns are plain arithmetic on u and v: fmod cuts
 * the tile into repeated cells, noise varies the brightness, and Mix and Shade turn both into
 * colour. Most of the scales are whole numbers, so that a cell ends where the next tile begins;
 * keep that when changing one.
 */
#include "game/art/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/art/paint_kit.h"

namespace airtime {

namespace {

using engine::Color;

constexpr int kSize = 256;

// The clamp lets callers pass weights above 1: water's n * n * 1.4 simply stays at b once it gets
// there. Alpha comes out as 1 whatever a and b hold.
Color Mix(Color a, Color b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Not clamped: asphalt can ask for 0.8 + 0.3 + 0.15 = 1.25, and a white base shaded above 1 leaves
// the 0 to 1 range.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Fills every pixel from f(u, v), u and v in [0, 1) across the tile.
engine::RgbaImage Paint(const std::function<Color(float, float)>& f, int size = kSize) {
  engine::RgbaImage image = Blank(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The half pixel samples centres, so u runs from 0.002 to 0.998 at 256 pixels and the step
      // across the seam equals the step inside the tile.
      const Color c = f((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                        (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
      Blend(image, x, y, {c.r, c.g, c.b, 1}, 1);
    }
  return image;
}

// Half open, so two bands that share a limit never both claim a pixel.
float Band(float x, float from, float to) { return x >= from && x < to ? 1.0f : 0.0f; }

Color Asphalt(float u, float v) {
  const float n = TileFbm(u * 32, v * 32, 32, 11);
  const float grit = TileNoise(u * 128, v * 128, 128, 12);
  return Shade(Color{0.3f, 0.3f, 0.32f, 1}, 0.8f + 0.3f * n + 0.15f * (grit > 0.8f ? 1.0f : 0.0f));
}

Color Concrete(float u, float v) {
  const float n = TileFbm(u * 16, v * 16, 16, 21);
  Color c = Shade(Color{0.62f, 0.61f, 0.58f, 1}, 0.85f + 0.25f * n);
  // Formwork joints every quarter tile.
  const float joint = std::min(std::fmod(u * 4, 1.0f), std::fmod(v * 2, 1.0f));
  return joint < 0.02f ? Shade(c, 0.7f) : c;
}

}  // namespace

engine::RgbaImage MakeTexture(std::string_view s) {
  if (s == "asphalt") return Paint(Asphalt);
  if (s == "road")
    return Paint([](float u, float v) {
      Color c = Asphalt(u, v);
      const float edge = Band(u, 0.03f, 0.06f) + Band(u, 0.94f, 0.97f);
      // Painted for the first half of v only, so repeated tiles give a dash and a gap of equal
      // length.
      const float centre = Band(u, 0.49f, 0.51f) * Band(v, 0.0f, 0.5f);
      const float wear = TileNoise(u * 64, v * 64, 64, 31);
      if (edge > 0) c = Mix(c, {0.95f, 0.95f, 0.92f, 1}, 0.85f + 0.15f * wear);
      if (centre > 0) c = Mix(c, {0.98f, 0.8f, 0.15f, 1}, 0.8f + 0.2f * wear);
      return c;
    });
  if (s == "ramp")
    return Paint([](float u, float v) {
      // Wooden deck with hazard edges and a chevron pointing up the ramp.
      const float plank = std::fmod(v * 16, 1.0f);
      const float grain = TileFbm(u * 4, v * 64, 4, 41, 3);
      Color c = Shade(Color{0.62f, 0.45f, 0.28f, 1}, 0.75f + 0.35f * grain);
      // A plank is 16 rows high. Its first row has a plank value of 0.031 and its second 0.094, so
      // exactly one row is darkened.
      if (plank < 0.06f) c = Shade(c, 0.55f);
      // Runs after the plank shading and replaces it, so the hazard edges show no wood.
      if (u < 0.07f || u > 0.93f) {
        const bool yellow = std::fmod((u + v * 4) * 8, 1.0f) < 0.5f;
        c = yellow ? Color{0.98f, 0.78f, 0.1f, 1} : Color{0.1f, 0.1f, 0.1f, 1};
      }
      // The distance from the middle delays the mark: at u = 0.5 it starts at v = 0, at u = 0.3 it
      // starts 0.06 lower, which makes the point face higher v. The second fmod below wraps marks
      // that cross a repeat.
      const float chevron = std::abs(u - 0.5f) * 0.6f + std::fmod(v * 2, 1.0f);
      if (u > 0.3f && u < 0.7f && std::fmod(chevron, 1.0f) < 0.1f) c = Mix(c, {1, 1, 1, 1}, 0.8f);
      return c;
    });
  if (s == "concrete") return Paint(Concrete);
  if (s == "stripes")
    return Paint([](float u, float v) {
      const bool yellow = std::fmod(u + v + 2.0f, 0.5f) < 0.25f;
      const float n = TileFbm(u * 16, v * 16, 16, 51, 2);
      return Shade(yellow ? Color{0.98f, 0.78f, 0.1f, 1} : Color{0.12f, 0.12f, 0.12f, 1}, 0.85f + 0.2f * n);
    });
  if (s == "checker")
    return Paint([](float u, float v) {
      // Eight cells each way is an even count, so the colours still alternate across the seam.
      const bool white = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
      return white ? Color{0.95f, 0.95f, 0.95f, 1} : Color{0.08f, 0.08f, 0.08f, 1};
    });
  if (s == "kerb")
    return Paint([](float, float v) {
      return std::fmod(v * 2, 1.0f) < 0.5f ? Color{0.85f, 0.12f, 0.1f, 1} : Color{0.95f, 0.95f, 0.95f, 1};
    });
  if (s == "grass")
    return Paint([](float u, float v) {
      const float n = TileFbm(u * 8, v * 8, 8, 61);
      const float blade = TileNoise(u * 128, v * 128, 128, 62);
      return Mix(Color{0.24f, 0.42f, 0.16f, 1}, Color{0.45f, 0.6f, 0.24f, 1}, 0.6f * n + 0.4f * blade);
    });
  if (s == "sand")
    return Paint([](float u, float v) {
      const float n = TileFbm(u * 8, v * 8, 8, 71);
      const float ripple = 0.5f + 0.5f * std::sin((v * 6 + n * 2) * 2 * engine::kPi);
      return Shade(Color{0.86f, 0.76f, 0.55f, 1}, 0.85f + 0.1f * ripple + 0.1f * TileNoise(u * 128, v * 128, 128, 72));
    });
  if (s == "water")
    return Paint([](float u, float v) {
      const float n = TileFbm(u * 8, v * 8, 8, 81);
      // Squaring keeps the water mostly dark: n = 0.5 gives a weight of 0.35, and the light colour
      // is reached near n = 0.85.
      return Mix(Color{0.08f, 0.28f, 0.45f, 1}, Color{0.3f, 0.55f, 0.7f, 1}, n * n * 1.4f);
    });
  if (s == "rock")
    return Paint([](float u, float v) {
      const float n = TileFbm(u * 8, v * 8, 8, 91, 5);
      return Shade(Color{0.55f, 0.53f, 0.5f, 1}, 0.6f + 0.6f * n);
    });
  if (s == "bark")
    return Paint([](float u, float v) {
      const float n = TileFbm(u * 16, v * 2, 16, 101, 3);
      return Shade(Color{1, 1, 1, 1}, 0.6f + 0.5f * n);
    });
  if (s == "leaves")
    return Paint([](float u, float v) {
      const float n = TileFbm(u * 16, v * 16, 16, 111, 3);
      return Shade(Color{1, 1, 1, 1}, 0.6f + 0.6f * n);
    });
  if (s == "windows")
    return Paint([](float u, float v) {
      const float cu = std::fmod(u * 8, 1.0f), cv = std::fmod(v * 16, 1.0f);
      const bool glass = cu > 0.2f && cu < 0.8f && cv > 0.25f && cv < 0.8f;
      // Sampled once per cell through floor, so a whole pane is lit or dark rather than patchy.
      const float lit = TileNoise(std::floor(u * 8) + 0.5f, std::floor(v * 16) + 0.5f, 64, 121);
      if (!glass) return Color{0.9f, 0.9f, 0.9f, 1};
      return lit > 0.75f ? Color{0.95f, 0.88f, 0.6f, 1} : Color{0.25f, 0.32f, 0.42f, 1};
    });
  if (s == "metal")
    return Paint([](float u, float v) {
      const float brushed = TileNoise(u * 4, v * 128, 4, 131);
      return Shade(Color{1, 1, 1, 1}, 0.85f + 0.15f * brushed);
    });
  if (s == "rubber")
    return Paint([](float u, float v) {
      const float tread = std::fmod(u * 16 + (v > 0.5f ? 0.5f : 0.0f), 1.0f) < 0.45f ? 1.0f : 0.6f;
      return Shade(Color{1, 1, 1, 1}, tread);
    });
  if (s == "cloth" || s == "leather")
    return Paint([](float u, float v) {
      const float weave = TileNoise(u * 64, v * 64, 64, 141);
      return Shade(Color{1, 1, 1, 1}, 0.88f + 0.12f * weave);
    });
  if (s == "gold" || s == "paint" || s == "scrape")
    return Paint([s](float u, float v) {
      // Gold and paint share a seed and so give the same faint tile; scrape has its own seed and a
      // much wider brightness range.
      const float n = TileFbm(u * 16, v * 16, 16, s == "scrape" ? 151u : 152u, 3);
      return Shade(Color{1, 1, 1, 1}, s == "scrape" ? 0.5f + 0.8f * n : 0.94f + 0.06f * n);
    });
  return {};
}

}  // namespace airtime
