#pragma once
// The vehicle inputs as the game reads them, set by the window backend,
// the on-screen buttons or a scenario script.

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/keys.h"

namespace engine {

enum class VehicleInput { kThrottle, kBrake, kLeft, kRight, kLeanForward, kLeanBack, kHandBrake };
inline constexpr int kVehicleInputCount = 7;

std::optional<VehicleInput> VehicleInputFromName(std::string_view name);
std::string_view VehicleInputName(VehicleInput input);

// Gamepad buttons on an Xbox layout; the triggers count as pressed past a third of their travel.
enum class PadButton : uint8_t {
  kNone,
  kA,
  kB,
  kX,
  kY,
  kLeftShoulder,
  kRightShoulder,
  kLeftTrigger,
  kRightTrigger,
  kDpadUp,
  kDpadDown,
  kDpadLeft,
  kDpadRight,
};
inline constexpr int kPadButtonCount = 13;
// "A", "LB", "RT", "D-pad up".
std::string_view PadButtonLabel(PadButton button);

// Which keys and gamepad buttons hold each vehicle input. The first of each
// list is the one the keys page rebinds; the rest are the fixed alternatives
// (WASD beside the arrows). The analog sticks always steer and lean.
struct InputBindings {
  std::array<std::vector<Key>, kVehicleInputCount> keys;
  std::array<std::vector<PadButton>, kVehicleInputCount> pad;

  static InputBindings Defaults();
  // Puts `key` in place of the input's first key; any other input that had it lets it go.
  void BindKey(VehicleInput input, Key key);
  void BindPad(VehicleInput input, PadButton button);
  // The first key or button of the input, Key::kOther / kNone when it has none.
  Key FirstKey(VehicleInput input) const;
  PadButton FirstPad(VehicleInput input) const;
};

// Where the player's last input came from: on-screen pads give way to a keyboard or gamepad.
enum class InputSource { kNone, kPointer, kKeyboard, kGamepad };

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
  // Presses of the level's Reset button so far: a button on the screen, not a held input, but it moves
  // the vehicle, so whatever records the ride counts them.
  uint32_t resets = 0;
  // Analog steering for the tilt scheme on a desktop: the gamepad's stick
  // (-1 to 1) while it is off centre, and the mouse's place across the
  // window (0 left to 1 right) once it has moved there.
  std::optional<float> padSteer;
  std::optional<float> pointerAcross;
  InputSource lastSource = InputSource::kNone;
  InputBindings bindings = InputBindings::Defaults();
  // Set while the keys page waits for the key or button to bind: the next press goes here and
  // nowhere else. Escape cancels a key capture.
  std::function<void(Key)> captureKey;
  std::function<void(PadButton)> capturePad;
  // Set while a screen reads keys and pad buttons itself (the replay viewer's space, arrows and C): each press
  // is offered here first, and one it takes (true) neither rides nor moves the focus.
  std::function<bool(Key)> keyPress;
  std::function<bool(PadButton)> padPress;

 private:
  std::array<bool, kVehicleInputCount> held_{};
};

}  // namespace engine
