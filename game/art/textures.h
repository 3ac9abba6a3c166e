#pragma once
// Surface textures made in code, each a seamless square tile: asphalt and the
// painted road, concrete, hazard stripes, the checkered finish, metal, wood,
// grass, sand, water, rock, bark, leaves, windows, rubber and cloth.

#include <string_view>

#include "engine/render/rgba_image.h"

namespace airtime {

// The texture of that surface name; empty for a surface drawn in plain colour.
engine::RgbaImage MakeTexture(std::string_view surface);

}  // namespace airtime
