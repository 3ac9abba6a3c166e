#include "engine/core/input_state.h"

namespace engine {
namespace {
constexpr std::array<std::string_view, kVehicleInputCount> kNames = {"throttle",     "brake",     "left",      "right",
                                                                     "lean-forward", "lean-back", "hand-brake"};
}

std::optional<VehicleInput> VehicleInputFromName(std::string_view name) {
  for (int i = 0; i < kVehicleInputCount; ++i)
    if (kNames[i] == name) return static_cast<VehicleInput>(i);
  return std::nullopt;
}

std::string_view VehicleInputName(VehicleInput input) { return kNames[static_cast<int>(input)]; }

std::string_view PadButtonLabel(PadButton button) {
  constexpr std::array<std::string_view, kPadButtonCount> kLabels = {
      "-", "A", "B", "X", "Y", "LB", "RB", "LT", "RT", "D-pad up", "D-pad down", "D-pad left", "D-pad right"};
  const auto i = static_cast<size_t>(button);
  return i < kLabels.size() ? kLabels[i] : "-";
}

InputBindings InputBindings::Defaults() {
  InputBindings b;
  auto at = [](VehicleInput i) { return static_cast<size_t>(i); };
  b.keys[at(VehicleInput::kThrottle)] = {Key::kUp, Key::kW};
  b.keys[at(VehicleInput::kBrake)] = {Key::kDown, Key::kS, Key::kSpace};
  b.keys[at(VehicleInput::kLeft)] = {Key::kLeft, Key::kA};
  b.keys[at(VehicleInput::kRight)] = {Key::kRight, Key::kD};
  b.keys[at(VehicleInput::kLeanForward)] = {Key::kE};
  b.keys[at(VehicleInput::kLeanBack)] = {Key::kQ};
  b.pad[at(VehicleInput::kThrottle)] = {PadButton::kRightTrigger, PadButton::kA, PadButton::kDpadUp};
  b.pad[at(VehicleInput::kBrake)] = {PadButton::kLeftTrigger, PadButton::kB, PadButton::kDpadDown};
  b.pad[at(VehicleInput::kLeft)] = {PadButton::kDpadLeft};
  b.pad[at(VehicleInput::kRight)] = {PadButton::kDpadRight};
  b.pad[at(VehicleInput::kLeanForward)] = {PadButton::kRightShoulder};
  b.pad[at(VehicleInput::kLeanBack)] = {PadButton::kLeftShoulder};
  b.pad[at(VehicleInput::kHandBrake)] = {PadButton::kX};
  return b;
}

namespace {
template <class T>
void Bind(std::array<std::vector<T>, kVehicleInputCount>& lists, VehicleInput input, T value) {
  for (auto& list : lists) std::erase(list, value);
  auto& own = lists[static_cast<size_t>(input)];
  if (own.empty())
    own.push_back(value);
  else
    own.front() = value;  // the key it replaces is free again
}
}  // namespace

void InputBindings::BindKey(VehicleInput input, Key key) { Bind(keys, input, key); }
void InputBindings::BindPad(VehicleInput input, PadButton button) { Bind(pad, input, button); }

Key InputBindings::FirstKey(VehicleInput input) const {
  const auto& list = keys[static_cast<size_t>(input)];
  return list.empty() ? Key::kOther : list.front();
}

PadButton InputBindings::FirstPad(VehicleInput input) const {
  const auto& list = pad[static_cast<size_t>(input)];
  return list.empty() ? PadButton::kNone : list.front();
}

}  // namespace engine
