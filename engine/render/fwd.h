#pragma once

#include "engine/ui/fwd.h"

namespace engine {
class Art;
class FrontEnd;
class InputRouter;
struct RgbaImage;
struct WindowSettings;
}  // namespace engine
