/*
 * Provides repeatable tiling noise and pixel blending for pictures made in code. TileFbm layers
 * TileNoise, which smooths between hashed lattice values. For shapes, a caller starts with Blank,
 * turns an edge distance into coverage with Cover and passes that to Blend.
 */
#include "game/art/paint_kit.h"

#include <algorithm>
#include <cmath>

namespace airtime {

namespace {

float Hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic makes the overflow wrap predictably. Only 24 bits are kept, which a float
  // holds exactly.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// The remainder of a negative number is negative, so the second step lifts it: -1 with period 8
// gives 7. The period must be positive.
int Wrap(int v, int period) { return ((v % period) + period) % period; }

}  // namespace

float TileNoise(float x, float y, int period, uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // This curve is flat at both ends, so cells join without creases.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) { return Hash(Wrap(x0 + i, period), Wrap(y0 + j, period), seed); };
  const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
  const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
  return a + (b - a) * sy;
}

float TileFbm(float x, float y, int period, uint32_t seed, int octaves) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * TileNoise(x, y, period, seed + static_cast<uint32_t>(o));
    total += weight;
    x *= 2;
    y *= 2;
    // The period doubles with the coordinates, so every octave repeats over the same distance and
    // the sum still tiles. At least one octave is needed, or total is zero.
    period *= 2;
    weight *= 0.5f;
  }
  return sum / total;
}

engine::RgbaImage Blank(int width, int height, engine::Color fill) {
  engine::RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height * 4);
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = byte(fill.r);
    image.pixels[i + 1] = byte(fill.g);
    image.pixels[i + 2] = byte(fill.b);
    image.pixels[i + 3] = byte(fill.a);
  }
  return image;
}

void Blend(engine::RgbaImage& image, int x, int y, engine::Color c, float coverage) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  uint8_t* p = image.At(x, y);
  const float da = p[3] / 255.0f;
  // Colours are stored without alpha multiplied in, hence the division by oa. Half-covered red
  // over a clear pixel stays full red at alpha 0.5.
  const float oa = a + da * (1 - a);
  const float src[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i) {
    const float d = p[i] / 255.0f;
    const float v = oa > 0 ? (src[i] * a + d * da * (1 - a)) / oa : 0;
    p[i] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  }
  p[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

// On the edge this gives 0.5; it reaches 1 at -0.5 and 0 at 0.5.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

}  // namespace airtime
