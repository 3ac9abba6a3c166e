#include <gtest/gtest.h>

#include <cmath>

#include "engine/vehicles/bike_camera_rig.h"
#include "engine/vehicles/car_controller.h"
#include "engine/vehicles/chase_camera.h"
#include "engine/vehicles/vehicle_builder.h"
#include "engine/vehicles/vehicle_math.h"
#include "tests/engine/vehicles/test_course.h"
#include "tests/engine/vehicles/vehicle_world.h"

namespace airtime::test {
namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

// How straight a camera looks at a point: 1 dead ahead.
float Aim(const engine::Transform& camera, Vec3 point) {
  // Both vectors have length 1, so the dot product is the cosine of the angle off centre: 0.99
  // allows about 8 degrees, 0.9999 about 0.8. The point must not coincide with the camera, or
  // there is no direction to normalize.
  return Dot(camera.forward(), (point - camera.position()).Normalized());
}

// The members are built in the order they are declared, and the references point into the world,
// so the world has to stay first. The camera is a child of the rig object, which makes a local
// position of zero its home.
struct RigFixture : ::testing::Test {
  engine::World world;
  GameObject& target = world.CreateObject("Bike");
  GameObject& rigObject = world.CreateObject("GameCamera");
  GameObject& camera = world.CreateObject("Camera", &rigObject);
  engine::BikeCameraRig& rig = rigObject.AddComponent<engine::BikeCameraRig>();

  void SetUp() override {
    // A yaw of 90 degrees turns the bike to face +X, so "behind" means smaller x and the first
    // test can expect x = 5 - distance with z still 5.
    target.transform().SetPositionAndRotation({5, 0, 5}, Quat::Euler(0, 90, 0));
    rig.target = target;
    // The target has to be assigned before Set, which places the rig from it without any world
    // step.
    rig.Set();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step();
  }
};

TEST_F(RigFixture, SetPutsTheRigBehindAndAboveLookingAtTheBike) {
  const Vec3 p = rigObject.transform().position();
  EXPECT_NEAR(p.x, 5 - rig.distance, 1e-4f);
  EXPECT_NEAR(p.y, rig.height, 1e-4f);
  EXPECT_NEAR(p.z, 5, 1e-4f);
  EXPECT_GT(Aim(rigObject.transform(), target.transform().position() + Vec3{0, rig.lookHeight, 0}), 0.9999f);
  EXPECT_EQ(rig.cameraObject(), &camera);
}

TEST_F(RigFixture, FollowsWithSmoothingAndStopsWhenDisabled) {
  // The bike moves 35 m and turns from +X to +Z at once, so the rig has both a new place and a new
  // heading to catch up with.
  target.transform().SetPositionAndRotation({40, 2, 5}, Quat::Euler(0, 0, 0));
  Steps(1);
  // The goal is asked for with the bike's new heading, +Z. The bike does not move again before the
  // second check, so the same goal serves both.
  const Vec3 goal = rig.FollowPosition(Vec3::Forward());
  EXPECT_GT(Distance(rigObject.transform().position(), goal), 5) << "a jump is smoothed, not copied";
  Steps(120);
  EXPECT_LT(Distance(rigObject.transform().position(), goal), 0.05f);
  EXPECT_GT(Aim(rigObject.transform(), target.transform().position()), 0.99f);

  rig.SetEnabled(false);
  // Taken after the rig is disabled; the bike then goes far away, so a rig that still followed
  // would clearly leave this spot.
  const Vec3 parked = rigObject.transform().position();
  target.transform().SetPosition({80, 0, 80});
  Steps(30);
  EXPECT_EQ(rigObject.transform().position(), parked);
}

TEST_F(RigFixture, ALoopOfTheBikeDoesNotSwingTheCameraAround) {
  // Pitching through a whole loop (the flips): the heading stays +X throughout.
  float worstSide = 1e9f;
  // 61 poses from 0 to -360 degrees, one per world step, so the loop ends in the attitude it began
  // with.
  for (int i = 0; i <= 60; ++i) {
    // The pitch is the right-hand factor and so turns about the bike's own side axis, after which
    // the yaw points the result along +X.
    target.transform().SetRotation(Quat::Euler(0, 90, 0) * Quat::Euler(-6.0f * static_cast<float>(i), 0, 0));
    world.Step();
    // Keeps the smallest lead of the bike over the rig along x. Had the rig swung to the other
    // side, this would turn negative.
    worstSide = std::min(worstSide, target.transform().position().x - rigObject.transform().position().x);
  }
  EXPECT_GT(worstSide, rig.distance - 0.5f);
}

TEST_F(RigFixture, ACameraParkedElsewhereGlidesBackOnceHandedBack) {
  GameObject& anchor = world.CreateObject("CameraPosition");
  anchor.transform().SetPosition({0, 20, -30});
  // The new parent comes first, because the local position and angles set next are meant relative
  // to the anchor: zero puts the camera exactly at (0, 20, -30).
  camera.transform().SetParent(&anchor.transform());
  camera.transform().SetLocalPosition(Vec3::Zero());
  camera.transform().SetLocalEulerAngles({35, 0, 0});
  // The rig stays enabled during these steps and must still leave a camera alone that has another
  // parent.
  Steps(5);
  EXPECT_EQ(rig.cameraObject(), &camera) << "still known while parked";
  EXPECT_EQ(camera.transform().position(), Vec3(0, 20, -30));

  camera.transform().SetParent(&rigObject.transform());  // keeps its world pose
  Steps(1);
  EXPECT_TRUE(rig.cameraReturning());
  // The way home is more than 35 m long, so over 10 m left after one step shows a glide and not a
  // snap.
  EXPECT_GT(camera.transform().localPosition().Length(), 10);
  Steps(300);
  EXPECT_FALSE(rig.cameraReturning());
  // No tolerance is passed here: the return has to finish on the home pose, not just creep towards
  // it.
  EXPECT_EQ(camera.transform().localPosition(), Vec3::Zero());
  EXPECT_EQ(camera.transform().localRotation(), Quat::Identity());
}

// However the camera left its home on the rig, it is back within a second:
// the scenes park it while the rig is disabled and hand it back in the same
// frame the rig comes on again (the intro, the jump camera), or move it while
// it stays the rig's child (a respawn).
struct ReturnCase {
  const char* name;
  bool rigDisabledWhileAway;
  bool reparent;
};

class CameraReturn : public RigFixture, public ::testing::WithParamInterface<ReturnCase> {};

// The rig is switched off before the camera leaves and on again after it is handed back, with no
// step between those last two calls. The rig therefore gets no frame in which it could see the
// camera still away.
TEST_P(CameraReturn, IsBackOnTheRigWithinASecond) {
  const ReturnCase& c = GetParam();
  GameObject& anchor = world.CreateObject("CameraPosition");
  anchor.transform().SetPosition({0, 25, -40});
  if (c.rigDisabledWhileAway) rig.SetEnabled(false);
  if (c.reparent) camera.transform().SetParent(&anchor.transform());
  // World positions are used so that both kinds of row start from the same place; for a camera
  // that stays the rig's child this leaves a large local offset.
  camera.transform().SetPosition({0, 25, -40});
  camera.transform().SetRotation(Quat::Euler(35, 0, 0));
  Steps(30);
  if (c.reparent) camera.transform().SetParent(&rigObject.transform());
  rig.SetEnabled(true);
  Steps(60);
  // The first 60 steps need only bring it within 2 m; the exact end pose is checked after 300
  // more.
  EXPECT_LT(Distance(camera.transform().position(), rigObject.transform().position()), 2.0f);
  Steps(300);
  EXPECT_FALSE(rig.cameraReturning());
  EXPECT_EQ(camera.transform().localPosition(), Vec3::Zero());
}

// The lambda makes the row's name part of the test's name, so names must be unique and consist of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, CameraReturn,
                         ::testing::Values(ReturnCase{"ParkedWhileDisabled", true, true},
                                           ReturnCase{"ParkedWhileEnabled", false, true},
                                           ReturnCase{"MovedOnTheRig", false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// Both the camera and the bike are moved, and no step is run: Set alone has to bring the rig to
// the bike and the camera to the rig.
TEST_F(RigFixture, SetTakesTheCameraHomeAtOnce) {
  camera.transform().SetPosition({60, 0, 60});
  target.transform().SetPosition({100, 0, 100});
  rig.Set();
  EXPECT_EQ(camera.transform().localPosition(), Vec3::Zero());
  // Distance behind and height above are the two legs of a right triangle, so this length holds
  // for whatever heading the bike has.
  EXPECT_NEAR(Distance(camera.transform().position(), target.transform().position()),
              std::hypot(rig.distance, rig.height), 1e-3f);
}

TEST(ChaseCamera, StaysBehindTheCarThroughATurn) {
  VehicleWorld w;
  AddFloor(w.world, {0, 0, 0}, 2000);
  GameObject& car = engine::BuildCar(w.world, "Player", {0, 0, 0});
  auto& chase = w.world.CreateObject("ChaseCamera").AddComponent<engine::ChaseCamera>();
  chase.playerCar = car;
  chase.Snap();
  w.world.input().Set(engine::VehicleInput::kThrottle, true);
  w.world.input().Set(engine::VehicleInput::kRight, true);
  w.Run(3);
  // Throttle stays on while the steering is released, which lets the camera swing in behind the
  // new heading before it is measured.
  w.world.input().Set(engine::VehicleInput::kRight, false);
  w.Run(3);
  const engine::Transform& cam = chase.transform();
  Vec3 back = cam.position() - car.transform().position();
  EXPECT_NEAR(back.y, chase.height, 0.5f);
  // Height was checked above; dropping it makes the lengths and the heading check below purely
  // horizontal.
  back.y = 0;
  // Smoothing trails by about speed / positionSharpness at speed.
  EXPECT_GT(back.Length(), chase.distance - 0.5f);
  EXPECT_LT(back.Length(), chase.distance + 3.0f);
  // -1 would be exactly behind; -0.95 allows about 18 degrees to the side.
  EXPECT_LT(Dot(back.Normalized(), car.transform().forward()), -0.95f) << "behind the car's heading";
  EXPECT_GT(Aim(cam, car.transform().position()), 0.98f);
}

}  // namespace
}  // namespace airtime::test
