#pragma once
// Small drawing helpers shared by the textures and the UI pictures: tiling
// value noise and anti-aliased shapes on an RGBA picture.

#include <cstdint>

#include "engine/core/math.h"
#include "engine/render/rgba_image.h"

namespace airtime {

// Smooth noise in [0, 1] that repeats every `period` cells; deterministic.
float TileNoise(float x, float y, int period, uint32_t seed);
// Several octaves of TileNoise.
float TileFbm(float x, float y, int period, uint32_t seed, int octaves = 4);

engine::RgbaImage Blank(int width, int height, engine::Color fill = {0, 0, 0, 0});
// Blends `c` over the pixel at x, y with `coverage` (0..1).
void Blend(engine::RgbaImage& image, int x, int y, engine::Color c, float coverage);
// Coverage of a pixel centre at distance `d` from an edge (negative inside), a pixel soft.
float Cover(float d);

}  // namespace airtime
