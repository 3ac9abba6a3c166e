#pragma once
// The game's models, built in code from a few parameters: the garage's
// motorbikes, the rider's parts, derby cars with their damage states, course
// pieces sized to their boxes, and the props and scenery around the courses.
// Front is +z, up is +y; vehicles stand with their tyres on y = 0.

#include <optional>
#include <string>
#include <string_view>

#include "engine/render/art.h"

namespace airtime {

inline constexpr int kArtBikeCount = 5;
inline constexpr int kCarDamageStates = 3;

// Bike `variant` (0 to 4, clamped): each differs in wheels, bodywork, tank and exhausts.
engine::Model BuildBikeModel(int variant);
// A derby car; damage 0 whole, 1 dented, 2 wrecked. Without wheels for a car whose
// wheel objects are drawn on their own (they steer and spin).
engine::Model BuildCarModel(int damage, bool wheels = true);
// One car wheel about the x axis: tyre and rim.
engine::Model BuildCarWheelModel();

// A model from its name: "bike/N", "car/D", "rider/PART", "piece/KIND/WxHxL" and the
// props ("coin", "marker", "tree/N", "rock", "hill", "building/N", "ground/SURFACE",
// "barrier"); empty for a name it does not know.
std::optional<engine::Model> BuildNamedModel(std::string_view name);

}  // namespace airtime
