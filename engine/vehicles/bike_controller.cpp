#include "engine/vehicles/bike_controller.h"

namespace engine {

float BikeController::Speed() const { return 0.0f; }

}  // namespace engine
