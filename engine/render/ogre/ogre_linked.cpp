#include "engine/render/front_end.h"

namespace engine {

// Linked straight in (render tests and benchmarks): no module to load.
std::unique_ptr<FrontEnd> CreateWindowFrontEnd() { return CreateOgreFrontEnd(); }

}  // namespace engine
