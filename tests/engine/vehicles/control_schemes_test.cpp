/*
 * Checks how stored settings and raw input become a drive command, with no world or vehicle
 * involved. A stored number selects a scheme; the scheme then decides whether buttons, wheel angle
 * or sideways tilt sets the steering, while throttle and hand brake come from the buttons
 * throughout. The table rows often set inputs of another scheme as well, to show that these are
 * ignored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/vehicles/control_schemes.h"

namespace airtime::test {
namespace {

using engine::ControlScheme;
using engine::VehicleInput;

// Numbers outside 0 to 2, on either side, fall back to Buttons, so an unknown stored value still
// leaves a car that can be steered.
TEST(ControlSchemes, StoredValues) {
  EXPECT_EQ(engine::ControlSchemeFromStored(0), ControlScheme::Buttons);
  EXPECT_EQ(engine::ControlSchemeFromStored(1), ControlScheme::SteeringWheel);
  EXPECT_EQ(engine::ControlSchemeFromStored(2), ControlScheme::Tilt);
  EXPECT_EQ(engine::ControlSchemeFromStored(3), ControlScheme::Buttons);
  EXPECT_EQ(engine::ControlSchemeFromStored(-1), ControlScheme::Buttons);
}

struct SteerCase {
  const char* name;
  ControlScheme scheme;
  bool left, right;
  float wheelDegrees, sidewaysG;
  float steer;
};

class SchemeSteering : public ::testing::TestWithParam<SteerCase> {};

// At 90 degrees the wheel gives 0.5, so full lock is 180, and -400 would be about -2.2 but is held
// at -1. A tilt of 0.25 gives 0.5, one of -0.9 is held at -1, and -0.05 still counts as level.
// Left and right pressed together cancel out.
TEST_P(SchemeSteering, MapsOntoOneCommand) {
  const SteerCase& c = GetParam();
  engine::InputState input;
  input.Set(VehicleInput::kLeft, c.left);
  input.Set(VehicleInput::kRight, c.right);
  input.Set(VehicleInput::kThrottle, true);
  input.Set(VehicleInput::kHandBrake, true);
  const engine::DriveCommand cmd = engine::CommandForScheme(c.scheme, input, c.wheelDegrees, c.sidewaysG);
  EXPECT_NEAR(cmd.steer, c.steer, 1e-5f);
  EXPECT_EQ(cmd.throttle, 1) << "throttle and hand brake are buttons in every scheme";
  EXPECT_TRUE(cmd.handBrake);
}

// An invalid wheel angle has to come out as 0. A NaN that got through would fail the check,
// because no comparison with NaN is true.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, SchemeSteering,
    ::testing::Values(SteerCase{"ButtonsRight", ControlScheme::Buttons, false, true, 90, 0.5f, 1},
                      SteerCase{"ButtonsBoth", ControlScheme::Buttons, true, true, 0, 0, 0},
                      SteerCase{"WheelHalf", ControlScheme::SteeringWheel, true, false, 90, 0, 0.5f},
                      SteerCase{"WheelPastLock", ControlScheme::SteeringWheel, false, false, -400, 0, -1},
                      SteerCase{"WheelNaN", ControlScheme::SteeringWheel, false, false, kNaN, 0, 0},
                      SteerCase{"TiltDeadZone", ControlScheme::Tilt, false, true, 0, -0.05f, 0},
                      SteerCase{"TiltHalf", ControlScheme::Tilt, false, false, 0, 0.25f, 0.5f},
                      SteerCase{"TiltFull", ControlScheme::Tilt, false, false, 0, -0.9f, -1}),
    [](const auto& row) { return std::string(row.param.name); });

// Leaning back is the negative direction. Throttle and hand brake are not pressed and must stay at
// rest while brake and lean are on.
TEST(ControlSchemes, ButtonsGiveFullValuesAndLean) {
  engine::InputState input;
  input.Set(VehicleInput::kBrake, true);
  input.Set(VehicleInput::kLeanBack, true);
  const engine::DriveCommand cmd = engine::CommandFromInput(input);
  EXPECT_EQ(cmd.brake, 1);
  EXPECT_EQ(cmd.throttle, 0);
  EXPECT_EQ(cmd.lean, -1);
  EXPECT_FALSE(cmd.handBrake);
}

}  // namespace
}  // namespace airtime::test
