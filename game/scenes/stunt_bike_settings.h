#pragma once
// The handling of each garage bike, shared by the scenes that ride them and
// the garage that shows their figures.

#include "engine/vehicles/bike_controller.h"

namespace airtime {

// The handling of bike `index` of the garage: each one up pulls harder and
// runs faster, so the bikes the later levels ask for are worth buying.
engine::BikeSettings StuntBikeSettings(int index);

}  // namespace airtime
