/*
 * Translates vehicle inputs to text names and back through one table.
 */
#include "engine/core/input_state.h"

namespace engine {
namespace {
// Order must match VehicleInput, whose value is the index: "left" at 2 is kLeft.
constexpr std::array<std::string_view, kVehicleInputCount> kNames = {
    "throttle", "brake", "left", "right", "lean-forward", "lean-back", "hand-brake"};
}

std::optional<VehicleInput> VehicleInputFromName(std::string_view name) {
  for (int i = 0; i < kVehicleInputCount; ++i)
    if (kNames[i] == name) return static_cast<VehicleInput>(i);
  return std::nullopt;
}

std::string_view VehicleInputName(VehicleInput input) { return kNames[static_cast<int>(input)]; }

}  // namespace engine
