#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/contact.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/bike_animation_rig.h"
#include "engine/vehicles/bike_autopilot.h"
#include "engine/vehicles/bike_camera_rig.h"
#include "engine/vehicles/vehicle_builder.h"
#include "engine/vehicles/vehicle_math.h"
#include "tests/engine/vehicles/test_course.h"
#include "tests/engine/vehicles/vehicle_world.h"

namespace airtime::test {
namespace {

using engine::BikeAutopilot;
using engine::BikeController;
using engine::GameObject;
using engine::Quat;
using engine::RigidBody;
using engine::Vec3;
using engine::VehicleInput;

// Counts solid contacts of the bike's own colliders (chassis, head): a clean
// ride touches the ground with its wheel rays only.
struct BodyContacts : engine::Component {
  int count = 0;
  void OnCollisionEnter(const engine::Collision&) override { ++count; }
};

struct BikeFixture : ::testing::Test {
  VehicleWorld w;
  GameObject& floor = AddFloor(w.world, {0, 0, 0}, 2000);
  GameObject& bike = engine::BuildBike(w.world, "Bike", {0, 0, 0});
  BikeController& controller = *bike.GetComponent<BikeController>();
  RigidBody& body = *bike.GetComponent<RigidBody>();
  BodyContacts& contacts = bike.AddComponent<BodyContacts>();

  void Hold(VehicleInput input, bool held) { w.world.input().Set(input, held); }
  float Up() const { return bike.transform().up().y; }
};

TEST_F(BikeFixture, StaysUprightAndStillOnFlatGroundWithoutInputFor10s) {
  float lowestUp = 1;
  w.Run(10, [&] { lowestUp = std::min(lowestUp, Up()); });
  EXPECT_GT(lowestUp, 0.999f);
  EXPECT_TRUE(controller.grounded);
  EXPECT_LT(controller.Speed(), 0.01f);
  const Vec3 p = bike.transform().position();
  EXPECT_LT(std::abs(p.x) + std::abs(p.z), 0.02f) << engine::ToString(p);
  EXPECT_NEAR(p.y, 0, 0.02f);
  // At rest the nose reads a hair down, never 359.x (flip tweens read it back).
  EXPECT_LT(bike.transform().eulerAngles().x, 1.0f);
  EXPECT_EQ(contacts.count, 0);
}

TEST_F(BikeFixture, ThrottleAcceleratesBrakeStopsThenReverses) {
  Hold(VehicleInput::kThrottle, true);
  w.Run(4);
  const float afterThrottle = controller.ForwardSpeed();
  EXPECT_GT(afterThrottle, 14);
  EXPECT_LT(afterThrottle, controller.settings.maxSpeed);

  Hold(VehicleInput::kThrottle, false);
  Hold(VehicleInput::kBrake, true);
  float stoppedAt = -1;
  float t = 0;
  w.Run(8, [&] {
    t += w.world.time().fixedDeltaTime;
    if (stoppedAt < 0 && controller.ForwardSpeed() < 0.5f) stoppedAt = t;
  });
  // 10 m/s² of braking from about 20 m/s: two seconds, give or take.
  EXPECT_GT(stoppedAt, 1.0f);
  EXPECT_LT(stoppedAt, 3.0f);
  EXPECT_LT(controller.ForwardSpeed(), -3.5f) << "held brake at a standstill reverses";
  EXPECT_GE(controller.ForwardSpeed(), -controller.settings.maxReverseSpeed - 0.05f);
  EXPECT_GT(Up(), 0.999f);
}

// A hard landing can leave the chassis lying on the road, its underside level
// with the suspension tops: rays cast from there start inside the road.
TEST(BikeOnARoad, AChassisSunkOntoTheRoadRisesOntoItsWheelsAndRidesOff) {
  VehicleWorld w;
  AddBox(w.world, {0, -0.5f, 60}, {8, 1, 200});
  GameObject& bike = engine::BuildBike(w.world, "Bike", {0, -0.57f, 0});
  const BikeController& controller = *bike.GetComponent<BikeController>();
  w.world.input().Set(VehicleInput::kThrottle, true);
  // Pitch and height through the ride: a road box must not bounce the bike.
  float worstBob = 0;
  w.Run(3, [&] {
    if (bike.transform().position().z > 2) worstBob = std::max(worstBob, std::abs(bike.transform().position().y));
  });
  EXPECT_LT(worstBob, 0.06f) << "rays hit a road box where it is";
  EXPECT_TRUE(controller.grounded);
  EXPECT_GT(bike.transform().position().z, 10) << "held throttle on a road moves the bike";
  EXPECT_NEAR(bike.transform().position().y, 0, 0.1f) << "back on its wheels";
}

TEST_F(BikeFixture, SteeringTurnsAndLeansIntoTheTurn) {
  Hold(VehicleInput::kThrottle, true);
  w.Run(3);
  Hold(VehicleInput::kRight, true);
  w.Run(2);
  // Turning right: heading swings toward +X and the bike leans right (its right side dips).
  EXPECT_GT(bike.transform().forward().x, 0.3f);
  EXPECT_LT(bike.transform().right().y, -0.15f);
  Hold(VehicleInput::kRight, false);
  w.Run(2);
  EXPECT_GT(Up(), 0.995f) << "straightens up once the steering is let go";
  EXPECT_EQ(contacts.count, 0);
}

// The player's steering as the settings shape it: a held key steers in over
// the rise time and lets go over the fall time; the stick's deflection is
// raised to its exponent; a brain (the autopilot) is not shaped.
TEST_F(BikeFixture, PlayerSteeringRisesFallsAndFollowsTheStick) {
  controller.settings.keySteerRiseTime = 2;
  controller.settings.keySteerFallTime = 0.2f;
  controller.settings.stickSteerExponent = 2;
  Hold(VehicleInput::kRight, true);
  w.Run(0.5);
  EXPECT_NEAR(controller.command().steer, 0.25f, 0.01f);
  Hold(VehicleInput::kRight, false);
  w.Run(0.1);
  EXPECT_NEAR(controller.command().steer, 0.0f, 0.01f) << "let go at the fall rate: 0.25 in 0.05 s";
  w.world.input().padSteer = -0.5f;
  w.Run(0.05);
  EXPECT_NEAR(controller.command().steer, -0.25f, 1e-4f);
  w.world.input().padSteer.reset();
  controller.settings.keySteerRiseTime = 0;
  Hold(VehicleInput::kLeft, true);
  w.Run(0.05);
  EXPECT_EQ(controller.command().steer, -1.0f) << "a rise time of 0 steers at once";
}

// The courses' bends have a 40 m centre line on an 8 m road: full steer at the
// speed the throttle gives on the way to them (about 22 m/s) must hold them.
TEST_F(BikeFixture, FullSteerAtTheThrottlesSpeedHoldsAFortyMetreBend) {
  Hold(VehicleInput::kThrottle, true);
  w.Run(4.5f);
  const float speed = controller.ForwardSpeed();
  EXPECT_GT(speed, 20);
  Hold(VehicleInput::kRight, true);
  w.Run(1.0f);
  const float yawRate = body.angularVelocity().y;
  EXPECT_LT(speed / yawRate, 36) << "turn radius at " << speed << " m/s";
  EXPECT_GT(Up(), 0.8f);
}

TEST_F(BikeFixture, HandBrakeFromTheCameraRigAndActiveControlOff) {
  auto& rig = w.world.CreateObject("Rig").AddComponent<engine::BikeCameraRig>();
  rig.target = bike;
  rig.Set();
  ASSERT_EQ(rig.bikeScript.Get(), &controller);

  Hold(VehicleInput::kThrottle, true);
  w.Run(2);
  rig.BikeHandBrake(true);
  w.Run(4);
  EXPECT_LT(controller.Speed(), 0.1f) << "the hand brake wins over the throttle";
  rig.BikeHandBrake(false);
  w.Run(2);
  const float rolling = controller.Speed();
  EXPECT_GT(rolling, 5);
  controller.activeControl = false;
  w.Run(2);
  EXPECT_LT(controller.Speed(), rolling) << "without active control the held throttle does nothing: it coasts";
}

TEST_F(BikeFixture, CrashTakesControlAwayThenRecoversUprightEvenAfterARespawn) {
  Hold(VehicleInput::kThrottle, true);
  w.Run(2);
  controller.crash = true;
  w.Run(0.5f);
  // A respawn moves the bike but leaves the crash to the controller.
  bike.transform().SetPositionAndRotation({0, 0, 10}, Quat::Euler(0, 0, 70));
  body.SetVelocity(Vec3::Zero());
  w.world.Step();
  EXPECT_TRUE(controller.crash);
  float clearedAfter = -1, t = 0.5f;
  w.Run(6, [&] {
    t += w.world.time().fixedDeltaTime;
    if (clearedAfter < 0 && !controller.crash) clearedAfter = t;
  });
  EXPECT_GE(clearedAfter, controller.settings.crashRecoverDelay - 0.05f);
  EXPECT_LE(clearedAfter, controller.settings.crashMaxTime + 0.1f);
  EXPECT_GT(Up(), 0.99f);
  EXPECT_GT(controller.Speed(), 1.0f) << "rides on once recovered (throttle still held)";
}

TEST_F(BikeFixture, ABikeLyingOnItsSideCountsAsCrashedAndIsPutBack) {
  // Laid down with the controller off until it rests on its side (chassis and
  // head keep this bike about 45 degrees over).
  controller.SetEnabled(false);
  controller.settings.fallenTiltDegrees = 40;
  bike.transform().SetPositionAndRotation({0, 0.2f, 0}, Quat::Euler(0, 30, 88));
  w.Run(1);
  ASSERT_LT(Up(), std::cos(40 * engine::kDeg2Rad));
  ASSERT_GT(controller.bodyContacts(), 0);
  controller.SetEnabled(true);
  bool sawCrash = false;
  w.Run(6, [&] { sawCrash = sawCrash || controller.crash; });
  EXPECT_TRUE(sawCrash);
  EXPECT_FALSE(controller.crash);
  EXPECT_GT(Up(), 0.99f);
}

// What the head's crash test listens to: the head sphere meets solids only.
struct HeadSpy : engine::Component {
  std::vector<std::string> met;
  void OnTriggerEnter(engine::Component& other) override { met.push_back(other.gameObject().name()); }
};

TEST_F(BikeFixture, TheHeadMeetsTheStreetButNeverAZone) {
  GameObject* head =
      bike.transform().Find("Character/Head") ? &bike.transform().Find("Character/Head")->gameObject() : nullptr;
  ASSERT_NE(head, nullptr);
  EXPECT_TRUE(head->CompareTag("head"));
  auto& spy = head->AddComponent<HeadSpy>();
  GameObject& zone = w.world.CreateObject("Zone");
  zone.transform().SetPosition({0, 1.5f, 0});
  auto& box = zone.AddComponent<engine::BoxCollider>();
  box.SetSize({4, 3, 4});
  box.SetIsTrigger(true);
  w.Run(0.5f);
  EXPECT_TRUE(spy.met.empty()) << "inside a zone from the start, yet no entry for the head";
  // Upside down onto the floor: the head meets it.
  controller.SetEnabled(false);
  bike.transform().SetPositionAndRotation({10, 2.2f, 0}, Quat::Euler(180, 0, 0));
  w.Run(1.5f);
  ASSERT_FALSE(spy.met.empty());
  EXPECT_EQ(spy.met.front(), "Floor");
}

TEST_F(BikeFixture, RecoverKeepsTheHeadingAndStandsOnTheGround) {
  bike.transform().SetPositionAndRotation({2, 0.8f, 3}, Quat::Euler(20, 30, 50));
  body.SetVelocity({1, 2, 3});
  controller.crash = true;
  controller.Recover();
  EXPECT_FALSE(controller.crash);
  EXPECT_NEAR(engine::SignedYawDegrees(Vec3::Forward(), bike.transform().forward()), 30, 0.01f);
  EXPECT_NEAR(Up(), 1, 1e-5f);
  EXPECT_NEAR(bike.transform().position().y, 0.05f, 1e-3f);
  EXPECT_EQ(body.velocity(), Vec3::Zero());
}

TEST_F(BikeFixture, EngineSoundsFollowTheThrottle) {
  auto* idle = controller.engineIdle.Get();
  auto* low = controller.engineLow.Get();
  auto* high = controller.engineHigh.Get();
  ASSERT_TRUE(idle && low && high);
  w.Run(1);
  EXPECT_TRUE(idle->isPlaying());
  EXPECT_GT(idle->volume, 0.9f);
  EXPECT_LT(high->volume, 0.05f);
  Hold(VehicleInput::kThrottle, true);
  w.Run(6);
  EXPECT_LT(idle->volume, 0.05f);
  EXPECT_GT(high->volume, 0.5f);
  EXPECT_GT(high->pitch, 1.3f);
  // The game silences them by disabling the sources.
  high->SetEnabled(false);
  EXPECT_FALSE(high->isPlaying());
}

TEST_F(BikeFixture, RiderRigLetsGoInACrashAndFollowsTheFlags) {
  auto* rig = bike.GetComponentInChildren<engine::BikeAnimationRig>();
  ASSERT_NE(rig, nullptr);
  w.Run(0.5f);
  EXPECT_FLOAT_EQ(rig->handsWeight(), 1);
  rig->useHands = false;
  w.Run(0.5f);
  EXPECT_FLOAT_EQ(rig->handsWeight(), 0);
  EXPECT_FLOAT_EQ(rig->feetWeight(), 1);
  controller.crash = true;
  w.Run(0.5f);
  EXPECT_TRUE(rig->fallen());
  EXPECT_FLOAT_EQ(rig->feetWeight(), 0);
}

TEST_F(BikeFixture, AnAIDriverRidesARaceOpponentsBikeAlongItsWaypoints) {
  GameObject& route = w.world.CreateObject("Route");
  for (Vec3 p : {Vec3{0, 0, 30}, Vec3{20, 0, 60}, Vec3{0, 0, 90}})
    w.world.CreateObject("Waypoint", &route).transform().SetPosition(p);
  auto& container = route.AddComponent<engine::WaypointContainer>();
  container.CollectChildren();
  auto& ai = bike.AddComponent<engine::AIDriver>();
  ai.waypointsContainer = container;
  ai.maximumSpeed = 50;
  controller.usePlayerInput = false;
  w.Run(15);
  EXPECT_GE(ai.waypointsPassed(), 3);
  EXPECT_EQ(contacts.count, 0);
  EXPECT_FALSE(controller.crash);
}

// A straight ramp on world yaw 0: 14 m up to a 5 m lip, a 22 m gap, a landing 1.5 m high at 25°.
struct RampFixture : BikeFixture {
  static constexpr float kRampStart = 40;
  BikeAutopilot& autopilot = bike.AddComponent<BikeAutopilot>();
  float takeoffSpeed = 0;
  float airTime = 0;

  void SetUp() override {
    AddWedge(w.world, {0, 0, kRampStart}, {}, 14, 0, 5);
    AddLanding(w.world, {0, 0, kRampStart + 14 + 22}, {}, 1.5f, 25, 1.5f);
    std::vector<Vec3> path;
    for (int z = 0; z <= 260; z += 2) path.push_back({0, 0, static_cast<float>(z)});
    autopilot.SetPath(path);
    autopilot.targetSpeed = 18;
    w.world.input().autopilot = true;
  }
  // Frames until the bike leaves the lip.
  void RideToTakeoff() {
    for (int i = 0; i < 60 * 20 && !(bike.transform().position().z > kRampStart && !controller.grounded); ++i)
      w.world.Step();
    takeoffSpeed = controller.Speed();
  }
};

TEST_F(RampFixture, AutopilotRidesTheRampAndLandsUpright) {
  RideToTakeoff();
  EXPECT_NEAR(takeoffSpeed, 16, 1) << "the take-off speed the landing was placed for";
  while (!controller.grounded) {
    w.world.Step();
    airTime += w.world.time().fixedDeltaTime;
  }
  EXPECT_GT(airTime, 1.2f);
  float worstLean = 0;
  w.Run(4, [&] { worstLean = std::max(worstLean, std::abs(bike.transform().right().y)); });
  EXPECT_LT(worstLean, 0.05f);
  EXPECT_GT(Up(), 0.999f);
  EXPECT_EQ(contacts.count, 0) << "only the wheels touched the landing";
  EXPECT_FALSE(controller.crash);
  EXPECT_GT(controller.ForwardSpeed(), 15);
  EXPECT_LT(std::abs(bike.transform().position().x), 0.5f);
}

// The "flip" zone's sequence: at the jump's apex (where the nose reads level)
// a literal tween to (-350, 0, 0) in 1 s, and 1.5 s later one back to (0, 0, 0).
TEST_F(RampFixture, FlipTweenTurnsTheBikeOnceAroundAndItLandsUpright) {
  RideToTakeoff();
  while (bike.transform().eulerAngles().x > 90) w.world.Step();
  const Vec3 start = bike.transform().eulerAngles();
  EXPECT_LT(start.x, 3);
  EXPECT_EQ(start.y, 0) << "trimmed in the air";
  EXPECT_EQ(start.z, 0);
  w.tweens.LocalRotateLiteral(bike.transform(), {-350, 0, 0}, 1.0f);
  w.tweens.DelayedCall(1.5f, [&] { w.tweens.LocalRotateLiteral(bike.transform(), {0, 0, 0}, 1.0f); });

  // Sum the pitch turned frame by frame (about world X, nose up negative).
  float turned = 0;
  float landedAfter = -1, t = 0;
  Quat last = bike.transform().rotation();
  w.Run(2.6f, [&] {
    t += w.world.time().fixedDeltaTime;
    const Quat now = bike.transform().rotation();
    const Vec3 w1 = engine::AngularVelocityBetween(last, now, 1);
    turned += w1.x * engine::kRad2Deg;
    last = now;
    if (landedAfter < 0 && controller.grounded) landedAfter = t;
    if (t < 1.0f) {
      EXPECT_TRUE(controller.scriptedRotation());
    }
  });
  EXPECT_NEAR(turned, -360 - start.x, 2.0f) << "once around: -350 and the 10 degrees back";
  EXPECT_GT(landedAfter, 1.0f) << "the flip was over before the wheels touched";
  float worstLean = 0;
  w.Run(3, [&] { worstLean = std::max(worstLean, std::abs(bike.transform().right().y)); });
  EXPECT_FALSE(controller.scriptedRotation());
  EXPECT_LT(worstLean, 0.05f);
  EXPECT_GT(Up(), 0.999f);
  EXPECT_EQ(contacts.count, 0);
  EXPECT_FALSE(controller.crash);
  EXPECT_GT(controller.ForwardSpeed(), 14);
  EXPECT_LT(std::abs(bike.transform().position().x), 0.5f);
}

// The game's "flip" zone as a course file builds it: a trigger box the bike
// flies into, starting the tween, and the tween back 1.5 s later. A small
// kicker (8 m rising 2 m) at 16 m/s, 10 m of gap landing 1 m lower on a 24 m
// slope falling 6.4 m; the zone 6 m past the lip, just before the apex.
struct FlipZone : engine::Component {
  int entries = 0;
  void OnTriggerEnter(engine::Component& other) override {
    if (!other.gameObject().CompareTag("flip")) return;
    ++entries;
    engine::TweenSystem::Of(world()).LocalRotateLiteral(transform(), {-350, 0, 0}, 1.0f);
    Schedule("FlipAnimationComplete", 1.5f, [this] {
      engine::TweenSystem::Of(world()).LocalRotateLiteral(transform(), {0, 0, 0}, 1.0f);
    });
  }
};

TEST(FlipZoneJump, AZoneEnteredJustBeforeTheApexGivesOneCleanLoop) {
  VehicleWorld w;
  constexpr float kTop = 10, kLip = 68;
  AddBox(w.world, {0, kTop - 0.5f, 25}, {8, 1, 70});
  AddWedge(w.world, {0, kTop, 60}, {}, 8, 0, 2, 8);
  AddWedge(w.world, {0, 0, kLip + 10}, {}, 24, kTop + 1, kTop - 5.4f, 8);
  AddBox(w.world, {0, kTop - 5.9f, kLip + 84}, {8, 1, 100});
  GameObject& zone = w.world.CreateObject("Zone");
  zone.SetTag("flip");
  zone.transform().SetPosition({0, kTop + 5, kLip + 6});
  auto& box = zone.AddComponent<engine::BoxCollider>();
  box.SetSize({10, 6, 3});
  box.SetIsTrigger(true);

  GameObject& bike = engine::BuildBike(w.world, "Bike", {0, kTop, 0});
  auto& flip = bike.AddComponent<FlipZone>();
  auto& spy = bike.AddComponent<BodyContacts>();
  auto& autopilot = bike.AddComponent<BikeAutopilot>();
  autopilot.targetSpeed = 16;
  std::vector<Vec3> path;
  for (int z = 0; z <= 200; z += 2) path.push_back({0, 0, static_cast<float>(z)});
  autopilot.SetPath(path);
  w.world.input().autopilot = true;
  auto& controller = *bike.GetComponent<BikeController>();

  float turned = 0;
  Quat last = bike.transform().rotation();
  w.Run(12, [&] {
    const Quat now = bike.transform().rotation();
    turned += engine::AngularVelocityBetween(last, now, 1).x * engine::kRad2Deg;
    last = now;
  });
  EXPECT_EQ(flip.entries, 1) << "one solid collider: one entry";
  EXPECT_NEAR(turned, -360, 1) << "the nose read a hair above level at the zone and was set level: one loop";
  EXPECT_EQ(spy.count, 0);
  EXPECT_FALSE(controller.crash);
  EXPECT_GT(bike.transform().up().y, 0.999f);
  EXPECT_GT(bike.transform().position().z, kLip + 100);
}

// The validation course: three jumps (3, 4, 5 m lips) and two 90° turns of 30 m radius.
std::vector<Jump> ValidationJumps() {
  return {{40, 12, 3, 10, 3, 20}, {40, 14, 4, 14, 4, 25}, {40, 14, 5, 22, 1.5f, 25}};
}

struct Ride {
  bool finished = false;
  int contacts = 0;
  bool crashed = false;
  Vec3 end;
  Quat rotation;
};

Ride RideCourse(float hz) {
  engine::WorldOptions options;
  options.fixedDeltaTime = 1.0f / hz;
  engine::World world(options);
  engine::PhysicsWorld::Install(world);
  engine::TweenSystem::Of(world);
  Course course = BuildCourse(world, ValidationJumps(), 30, 90);
  GameObject& bike = engine::BuildBike(world, "Bike", {0, 0, 0});
  auto& spy = bike.AddComponent<BodyContacts>();
  auto& autopilot = bike.AddComponent<BikeAutopilot>();
  autopilot.targetSpeed = 18;
  autopilot.SetPath(course.path);
  world.input().autopilot = true;
  auto& controller = *bike.GetComponent<BikeController>();
  Ride ride;
  for (int i = 0; i < static_cast<int>(hz * 60) && !autopilot.finished(); ++i) {
    world.Step();
    ride.crashed = ride.crashed || controller.crash;
  }
  ride.finished = autopilot.finished();
  ride.contacts = spy.count;
  ride.end = bike.transform().position();
  ride.rotation = bike.transform().rotation();
  return ride;
}

class CourseRide : public ::testing::TestWithParam<float> {};

TEST_P(CourseRide, AutopilotFinishesTheCourseCleanly) {
  const Ride ride = RideCourse(GetParam());
  EXPECT_TRUE(ride.finished);
  EXPECT_EQ(ride.contacts, 0);
  EXPECT_FALSE(ride.crashed);
}

INSTANTIATE_TEST_SUITE_P(FixedRates, CourseRide, ::testing::Values(60.0f, 120.0f, 240.0f),
                         [](const auto& rate) { return std::to_string(static_cast<int>(rate.param)) + "Hz"; });

TEST(CourseDeterminism, SameInputsGiveTheSameRideBitForBit) {
  const Ride a = RideCourse(60), b = RideCourse(60);
  EXPECT_EQ(std::memcmp(&a.end, &b.end, sizeof(Vec3)), 0);
  EXPECT_EQ(std::memcmp(&a.rotation, &b.rotation, sizeof(Quat)), 0);
}

}  // namespace
}  // namespace airtime::test
