#pragma once
// The vehicle inputs as the game reads them, set by the window backend,
// the on-screen buttons or a scenario script.

#include <array>
#include <optional>
#include <string_view>

namespace engine {

enum class VehicleInput { kThrottle, kBrake, kLeft, kRight, kLeanForward, kLeanBack, kHandBrake };
inline constexpr int kVehicleInputCount = 7;

std::optional<VehicleInput> VehicleInputFromName(std::string_view name);
std::string_view VehicleInputName(VehicleInput input);

class InputState {
 public:
  bool Held(VehicleInput i) const { return held_[static_cast<int>(i)]; }
  void Set(VehicleInput i, bool held) { held_[static_cast<int>(i)] = held; }
  void ReleaseAll() {
    held_.fill(false);
    padSteer.reset();
    pointerAcross.reset();
  }
  // -1 (left) to 1 (right), and -1 (brake/reverse) to 1 (throttle).
  float Steer() const { return (Held(VehicleInput::kRight) ? 1.f : 0.f) - (Held(VehicleInput::kLeft) ? 1.f : 0.f); }
  float Drive() const { return (Held(VehicleInput::kThrottle) ? 1.f : 0.f) - (Held(VehicleInput::kBrake) ? 1.f : 0.f); }
  float Lean() const {
    return (Held(VehicleInput::kLeanForward) ? 1.f : 0.f) - (Held(VehicleInput::kLeanBack) ? 1.f : 0.f);
  }

  bool autopilot = false;
  // Analog steering for the tilt scheme on a desktop: the gamepad's stick
  // (-1 to 1) while it is off centre, and the mouse's place across the
  // window (0 left to 1 right) once it has moved there.
  std::optional<float> padSteer;
  std::optional<float> pointerAcross;

 private:
  std::array<bool, kVehicleInputCount> held_{};
};

}  // namespace engine
