#include "engine/render/front_end.h"

namespace engine {

// Built without OGRE: the window backend is the null one.
std::unique_ptr<FrontEnd> CreateWindowFrontEnd() { return CreateNullFrontEnd(); }

}  // namespace engine
