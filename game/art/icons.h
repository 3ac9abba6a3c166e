#pragma once
// The UI pictures, drawn in code: level locks and badges, the highest-level
// marker, control-scheme and sound icons, the tutorial arrow, the coin, the
// bike-ready marker, and the panel and button frames the painter nine-slices.

#include <string_view>

#include "engine/render/rgba_image.h"

namespace airtime {

// The picture for a sprite id; empty for an id with no picture (drawn as its colour).
engine::RgbaImage MakeIcon(std::string_view sprite);

}  // namespace airtime
