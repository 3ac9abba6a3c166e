#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/car_controller.h"
#include "engine/vehicles/car_controller_settings.h"
#include "engine/vehicles/vehicle_builder.h"
#include "engine/vehicles/vehicle_math.h"
#include "tests/engine/vehicles/test_course.h"
#include "tests/engine/vehicles/vehicle_world.h"

namespace airtime::test {
namespace {

using engine::AIDriver;
using engine::CarController;
using engine::GameObject;
using engine::StuckRecovery;
using engine::Vec3;
using engine::VehicleInput;
using engine::WaypointContainer;

// Declaration order matters: the car is built in the world, and the controller and body are looked
// up on the car. Both lookups are dereferenced at once, so BuildCar has to have added the two
// components.
struct CarFixture : ::testing::Test {
  VehicleWorld w;
  GameObject& floor = AddFloor(w.world, {0, 0, 0}, 2000);
  GameObject& car = engine::BuildCar(w.world, "Car", {0, 0, 0});
  CarController& controller = *car.GetComponent<CarController>();
  engine::RigidBody& body = *car.GetComponent<engine::RigidBody>();

  // The waypoints are created as children of the route before CollectChildren runs, as that is the
  // call that gathers them. The objects belong to the world, so the returned reference is good for
  // as long as the fixture's world keeps the route.
  WaypointContainer& Route(const std::vector<Vec3>& points) {
    GameObject& route = w.world.CreateObject("Route");
    for (const Vec3& p : points) w.world.CreateObject("Waypoint", &route).transform().SetPosition(p);
    auto& container = route.AddComponent<WaypointContainer>();
    container.CollectChildren();
    return container;
  }
  // Degrees from +Z, the way the car faces at the start; the tests below rely on right being
  // positive and left negative.
  float Heading() const { return engine::SignedYawDegrees(Vec3::Forward(), car.transform().forward()); }
};

TEST_F(CarFixture, AIDriverReachesEveryWaypointOfALoopInOrder) {
  // Eight points on a 40 m circle, the first one 20 m ahead of the car.
  std::vector<Vec3> points;
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 45 * engine::kDeg2Rad;
    // The circle's centre is (0, 0, 60): i = 0 gives (0, 0, 20), i = 2 gives (40, 0, 60), and i =
    // 4 gives (0, 0, 100).
    points.push_back({40 * std::sin(a), 0, 60 - 40 * std::cos(a)});
  }
  auto& ai = car.AddComponent<AIDriver>();
  ai.waypointsContainer = Route(points);
  ai.maximumSpeed = 60;
  ai.nextWaypointPassRadius = 5;

  std::vector<int> reached;
  int last = ai.currentWaypoint;
  float lowestUp = 1;
  w.Run(45, [&] {
    // When the index changes, the old value is the waypoint just passed. That is why last is
    // stored before the run and updated after this comparison.
    if (ai.currentWaypoint != last) reached.push_back(last);
    last = ai.currentWaypoint;
    lowestUp = std::min(lowestUp, car.transform().up().y);
  });
  ASSERT_GE(reached.size(), 9u) << "a whole lap and one more";
  // The modulo covers the wrap: the ninth entry, i = 8, must be waypoint 0 again.
  for (size_t i = 0; i < reached.size(); ++i) EXPECT_EQ(reached[i], static_cast<int>(i % 8)) << "step " << i;
  EXPECT_EQ(ai.waypointsPassed(), static_cast<int>(reached.size()));
  // An up.y of 0.99 is a tilt of about 8 degrees, taken at its worst over the whole run, so a
  // brief roll on two wheels fails too.
  EXPECT_GT(lowestUp, 0.99f);
  EXPECT_FALSE(ai.reversing());
  // Leaves room for a small overshoot of the speed limit.
  EXPECT_LT(controller.Speed(), ai.maximumSpeed + 5);
}

TEST_F(CarFixture, ChaseModeDrivesAtTheTarget) {
  GameObject& prey = w.world.CreateObject("Prey");
  // About 42 m away and 45 degrees to the right of the car's starting direction.
  prey.transform().SetPosition({30, 0, 30});
  auto& ai = car.AddComponent<AIDriver>();
  ai.navigationMode = AIDriver::NavigationMode::ChaseTarget;
  ai.targetChase = prey;
  ai.maximumSpeed = 40;
  float closest = 1e9f;
  w.Run(12, [&] {
    // The prey has no collider and the car may run past it, so the nearest approach counts, not
    // the distance at the end.
    closest = std::min(closest, engine::Distance(car.transform().position(), prey.transform().position()));
  });
  EXPECT_LT(closest, 3);
}

TEST_F(CarFixture, WithoutTheControlFlagTheCarHoldsStill) {
  auto& ai = car.AddComponent<AIDriver>();
  ai.waypointsContainer = Route({{0, 0, 50}});
  // Driver and player both ask for movement, so standing still can be put down to canControl
  // alone. The inputs stay as they are when the flag comes back, and the car then has to pull
  // away.
  w.world.input().Set(VehicleInput::kThrottle, true);
  controller.canControl = false;
  w.Run(3);
  EXPECT_LT(controller.Speed(), 0.1f);
  controller.canControl = true;
  w.Run(3);
  EXPECT_GT(controller.Speed(), 20);
}

TEST_F(CarFixture, APlayersCarFollowsItsRouteOnlyWhileTheAutopilotIsOn) {
  auto& ai = car.AddComponent<AIDriver>();
  // The waypoint lies ahead and far to the left, so following it shows as a clearly negative
  // heading, while plain throttle keeps it near 0.
  ai.waypointsContainer = Route({{-40, 0, 20}});
  ai.onlyWithAutopilotInput = true;
  w.world.input().Set(VehicleInput::kThrottle, true);
  w.Run(2);
  EXPECT_NEAR(Heading(), 0, 0.5f) << "the player's throttle, straight on";
  w.world.input().autopilot = true;
  w.Run(2);
  EXPECT_LT(Heading(), -20) << "the route turns it left";
}

// Player input through the shared control scheme: buttons, the on-screen wheel, the tilt.
struct SchemeCase {
  const char* name;
  bool wheel, tilt;
  float wheelAngle, tiltG;
  VehicleInput button;  // kThrottle: no steering button
  float turnSign;       // +1 right, -1 left, 0 straight
};

class CarSchemes : public CarFixture, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(CarSchemes, SteerTheCar) {
  const SchemeCase& c = GetParam();
  // The settings belong to the world, so a case does not carry over into the next test's world.
  auto& settings = engine::CarControllerSettings::Of(w.world);
  settings.useSteeringWheel = c.wheel;
  settings.useTiltSteering = c.tilt;
  // Both analogue values are stored whatever scheme is chosen; the two flags decide which one
  // steers. WheelWinsOverTilt needs this: a centred wheel must keep the car straight although the
  // tilt says left.
  settings.steeringWheelAngle = c.wheelAngle;
  settings.tiltSideways = c.tiltG;
  w.world.input().Set(VehicleInput::kThrottle, true);
  // With kThrottle as the button this repeats the line above and adds no steering.
  w.world.input().Set(c.button, true);
  w.Run(2);
  const float heading = Heading();
  if (c.turnSign == 0)
    EXPECT_NEAR(heading, 0, 0.5f);
  else
    EXPECT_GT(heading * c.turnSign, 20) << heading;
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, CarSchemes,
    ::testing::Values(SchemeCase{"ButtonsRight", false, false, 0, 0, VehicleInput::kRight, 1},
                      SchemeCase{"ButtonsLeft", false, false, 0, 0, VehicleInput::kLeft, -1},
                      SchemeCase{"WheelRight", true, false, 120, 0, VehicleInput::kThrottle, 1},
                      SchemeCase{"WheelIgnoresButtons", true, false, 0, 0, VehicleInput::kLeft, 0},
                      SchemeCase{"TiltLeft", false, true, 0, -0.4f, VehicleInput::kThrottle, -1},
                      SchemeCase{"TiltDeadZone", false, true, 0, 0.04f, VehicleInput::kThrottle, 0},
                      SchemeCase{"WheelWinsOverTilt", true, true, 0, -0.4f, VehicleInput::kThrottle, 0}),
    [](const auto& scheme) { return std::string(scheme.param.name); });

TEST_F(CarFixture, DeactivatedWheelCollidersCarryNothingAndLooseWheelsAreLeftAlone) {
  // The car first settles on its suspension, so that the rest height below is that of a car
  // standing on its wheels.
  w.Run(1);
  ASSERT_EQ(controller.groundedWheels(), 4);
  const float restHeight = car.transform().position().y;
  // A wreck: the wheel-collider objects go, one wheel model becomes a body of its own.
  for (auto& h : controller.wheelColliders) h->gameObject().SetActive(false);
  GameObject& loose = *controller.wheelTransforms[engine::kFrontLeft].Get();
  // The wheel gets its body and collider while it is still part of the car and is detached after
  // that; from then on it moves by itself.
  loose.AddComponent<engine::RigidBody>();
  loose.AddComponent<engine::BoxCollider>().SetSize({0.3f, 0.7f, 0.7f});
  loose.transform().SetParent(nullptr);
  w.Run(2);
  EXPECT_EQ(controller.groundedWheels(), 0);
  EXPECT_LT(car.transform().position().y, restHeight - 0.15f) << "down on its body";
  EXPECT_GT(engine::Distance(loose.transform().position(), car.transform().position()), 1.0f);
}

// The stuck count on its own: speed profiles against the timings.
struct StuckCase {
  const char* name;
  bool derby;
  float backUpRate;  // km/h gained per second while reversing (0: boxed in)
  float reverseAt;   // expected start of reversing, s
  float forwardAt;   // expected end of reversing, s
};

class StuckTimings : public ::testing::TestWithParam<StuckCase> {};

// Feeds the rule a simple speed model: zero while it is stuck, rising by backUpRate while it
// reverses. The two times are noted when the reversing flag flips, and -1 means it has not
// happened.
TEST_P(StuckTimings, ReverseAndForwardAgain) {
  const StuckCase& c = GetParam();
  StuckRecovery stuck;
  stuck.derby = c.derby;
  constexpr float kDt = 1.0f / 60.0f;
  float t = 0, speed = 0, reverseAt = -1, forwardAt = -1;
  // Ends after the first full reverse; the 40 s limit stops a rule that never lets go, and
  // forwardAt = -1 then fails the check.
  while (t < 40 && forwardAt < 0) {
    const bool wasReversing = stuck.reversing;
    // The speed goes in twice, as a size in km/h and as a signed forward speed in m/s: backing up
    // at 18 km/h gives 18 and -5.
    stuck.Update(kDt, speed, stuck.reversing ? -speed / 3.6f : 0.0f);
    t += kDt;
    if (!wasReversing && stuck.reversing) reverseAt = t;
    if (wasReversing && !stuck.reversing) forwardAt = t;
    speed = stuck.reversing ? speed + c.backUpRate * kDt : 0.0f;
  }
  // The tolerance is a little over one tick of 1/60 s, since a change can be seen no finer than
  // that.
  EXPECT_NEAR(reverseAt, c.reverseAt, 0.02f);
  EXPECT_NEAR(forwardAt, c.forwardAt, 0.02f);
  EXPECT_EQ(stuck.stuckTime, 0) << "the count is cleared";
}

// Backing up at 5 km/h per second: 1 s more stuck time (speed at most 5),
// then the recovery speed (15 or 25 km/h) comes 3 or 5 s after reversing began.
INSTANTIATE_TEST_SUITE_P(Table, StuckTimings,
                         ::testing::Values(StuckCase{"DerbyBoxedIn", true, 0, 1, 7},
                                           StuckCase{"NormalBoxedIn", false, 0, 10, 18},
                                           StuckCase{"DerbyBacksUp", true, 5, 1, 4},
                                           StuckCase{"NormalBacksUp", false, 5, 10, 15}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(StuckRecoveryRule, CountsOnlySlowAndNotGoingForward) {
  StuckRecovery stuck;
  stuck.derby = true;
  // The arguments are seconds, km/h and forward m/s. Half a second stays below the second after
  // which a derby car reverses, so these calls test the counting and not the reversing. They form
  // one sequence: each check depends on the count left by the calls before it.
  stuck.Update(0.5f, 5.0f, 0.99f);
  EXPECT_FLOAT_EQ(stuck.stuckTime, 0.5f) << "5 km/h and 0.99 m/s forward still count";
  stuck.Update(0.5f, 5.1f, 0.0f);
  stuck.Update(0.5f, 3.0f, 1.0f);
  EXPECT_FLOAT_EQ(stuck.stuckTime, 0.5f) << "faster than 5, or 1 m/s forward, does not";
  stuck.Update(0.5f, 14.9f, 0.0f);
  EXPECT_FLOAT_EQ(stuck.stuckTime, 0.5f) << "between 5 and 15 the count just waits";
  stuck.Update(0.1f, 15.0f, 4.0f);
  EXPECT_EQ(stuck.stuckTime, 0) << "15 clears it, also when driving forward";
}

TEST_F(CarFixture, DerbyCarAgainstAWallBacksOffAfterASecond) {
  // The wall's near face is at z = 11.5, between the car and its waypoint at z = 40, so the driver
  // keeps pushing against it.
  AddBox(w.world, {0, 1, 12}, {10, 2, 1});
  auto& ai = car.AddComponent<AIDriver>();
  ai.waypointsContainer = Route({{0, 0, 40}});
  ai.derby = true;
  ai.maximumSpeed = 30;
  float t = 0, stoppedAt = -1, reverseAt = -1, forwardAt = -1;
  float fastestBack = 0;
  w.Run(12, [&] {
    t += w.world.time().fixedDeltaTime;
    // The car also stands still at the start; without t > 1 that would be taken for the stop at
    // the wall.
    if (stoppedAt < 0 && t > 1 && controller.Speed() <= 5 && controller.ForwardSpeed() < 1) stoppedAt = t;
    if (reverseAt < 0 && ai.reversing()) reverseAt = t;
    if (reverseAt > 0 && forwardAt < 0 && !ai.reversing()) forwardAt = t;
    // Forward speed is negative while backing up, so the sign is turned and m/s become km/h: -4
    // m/s counts as 14.4.
    if (reverseAt > 0 && forwardAt < 0) fastestBack = std::max(fastestBack, -controller.ForwardSpeed() * 3.6f);
  });
  ASSERT_GT(stoppedAt, 0) << "it reached the wall";
  EXPECT_NEAR(reverseAt - stoppedAt, 1.0f, 0.1f);
  // The stop, the reverse and the drive forward must really have happened in this order, or the
  // differences of the times would mean nothing.
  ASSERT_GT(forwardAt, reverseAt);
  EXPECT_GE(fastestBack, 14.5f) << "forward again once it backs up at 15 km/h";
  EXPECT_LT(forwardAt - reverseAt, 6) << "well before the 7 s limit";
  EXPECT_GT(car.transform().up().y, 0.99f);
}

}  // namespace
}  // namespace airtime::test
