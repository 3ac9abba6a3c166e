// Rigid bodies: kinds, constraints, forces, teleports, bodies and colliders
// added and removed at run time.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "tests/engine/physics/physics_fixture.h"

namespace airtime::test {
namespace {

using engine::ForceMode;
using engine::Quat;
using engine::RigidbodyConstraints;
using engine::Vec3;

using RigidBodyTest = PhysicsFixture;
// One fixed step as the expected values assume it: an acceleration of 12 gives 12 / 60 = 0.2 after
// a single step.
constexpr float kDt = 1.0f / 60.0f;

TEST_F(RigidBodyTest, KinematicHoldsStillAndDynamicFallsAgain) {
  engine::GameObject& box = DynamicBox("Box", {0, 10, 0});
  engine::RigidBody& rb = Body(box);
  Steps(10);
  EXPECT_LT(box.transform().position().y, 10);

  rb.SetIsKinematic(true);
  // One step runs before the reference position is read, so the exact comparison below covers
  // steps taken wholly in the kinematic state.
  Steps(1);
  const Vec3 held = box.transform().position();
  Steps(60);
  EXPECT_EQ(box.transform().position(), held);
  EXPECT_EQ(rb.velocity(), Vec3{});

  rb.SetIsKinematic(false);
  Steps(10);
  // Ten steps are a sixth of a second, in which free fall from rest covers about 0.15. The 0.1
  // margin therefore needs gravity to act again almost at once.
  EXPECT_LT(box.transform().position().y, held.y - 0.1f);
  EXPECT_LT(rb.velocity().y, 0);
}

TEST_F(RigidBodyTest, KinematicMovePositionPushesADynamicBody) {
  physics.SetGravity({0, 0, 0});
  engine::GameObject& pusher = DynamicBox("Pusher", {0, 0, 0});
  Body(pusher).SetIsKinematic(true);
  engine::GameObject& box = DynamicBox("Box", {1.5f, 0, 0});
  // Each step gets a fresh target 0.05 further on, which is 3 units per second. Both boxes are
  // unit cubes, so the pusher's front face at 0.5 meets the box's near face at 1.0 after about ten
  // steps.
  for (int i = 1; i <= 30; ++i) {
    Body(pusher).MovePosition({0.05f * static_cast<float>(i), 0, 0});
    world.Step();
  }
  EXPECT_NEAR(pusher.transform().position().x, 1.5f, 1e-4);
  // The pusher ends with its front face at 2.0, which puts a unit box's centre at 2.5 or beyond;
  // 2.4 leaves room for slight overlap.
  EXPECT_GT(box.transform().position().x, 2.4f);
  EXPECT_GT(Body(box).velocity().x, 0);
}

TEST_F(RigidBodyTest, FrozenAxisIgnoresPushesCodeAndContacts) {
  physics.SetGravity({0, 0, 0});
  engine::GameObject& bike = DynamicBox("Bike", {0, 0, 0});
  engine::RigidBody& rb = Body(bike);
  rb.SetConstraints(RigidbodyConstraints::FreezePositionZ);

  // No step runs before the check, so VelocityChange has to show in velocity() at once, and the
  // frozen axis has to be filtered on the call, not later in the solver.
  rb.AddForce({0, 0, 10}, ForceMode::VelocityChange);
  EXPECT_EQ(rb.velocity().z, 0);
  rb.SetVelocity({1, 2, 5});
  EXPECT_EQ(rb.velocity(), (Vec3{1, 2, 0}));
  rb.SetVelocity({3, 0, 0});

  // A wall turned 45 degrees about Y would deflect it along Z.
  engine::GameObject& wall = StaticBox("Wall", {4, 0, 0}, {1, 4, 6});
  // At 3 units per second, 60 steps would carry the bike to x = 3, and its corner reaches the
  // slanted face at about x = 2.3, so contact happens within the run.
  wall.transform().SetRotation(Quat::Euler(0, 45, 0));
  Steps(60);
  EXPECT_EQ(bike.transform().position().z, 0);
  EXPECT_EQ(rb.velocity().z, 0);
  // Rules out a false pass in which the freeze had stopped the body altogether: X must still move.
  EXPECT_GT(bike.transform().position().x, 1);

  // Clearing the constraint must give the axis back without recreating the body; the same kind of
  // push that gave 0 above now gives its full 2.
  rb.SetConstraints(RigidbodyConstraints::None);
  rb.AddForce({0, 0, 2}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb.velocity().z, 2, 1e-5);
}

TEST_F(RigidBodyTest, FrozenRotationKeepsTheBodyUpright) {
  Ground();
  engine::GameObject& box = DynamicBox("Box", {0, 3, 0});
  Body(box).SetConstraints(RigidbodyConstraints::FreezeRotation);
  // The twist is applied on all three axes before any step. Thirty steps drop the box only about
  // 1.2 units from y = 3, so it is still in the air at the checks and the torque is what they
  // exercise.
  Body(box).AddTorque({50, 20, 30}, ForceMode::Impulse);
  Steps(30);
  EXPECT_EQ(Body(box).angularVelocity(), Vec3{});
  EXPECT_NEAR(engine::Angle(box.transform().rotation(), Quat{}), 0, 1e-3);
}

// Velocity change after one step, from rest, gravity off, per mode and mass.
struct ForceCase {
  // Decides whether the mass and the step length enter the result.
  ForceMode mode;
  float mass;
  // Speed along world +X, because the test turns the body's forward axis there before pushing.
  float expected;
};

class ForceModes : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

// The rotation is written through the transform and no step runs before the force, so
// AddRelativeForce must already see the new rotation: local (0, 0, 12) has to act as world (12, 0,
// 0).
TEST_P(ForceModes, RelativeForceChangesVelocityAsTheModeSays) {
  const ForceCase p = GetParam();
  physics.SetGravity({0, 0, 0});
  engine::GameObject& bike = DynamicBox("Bike", {0, 0, 0});
  // Turned so that its forward (+Z) points along world +X.
  bike.transform().SetRotation(Quat::Euler(0, 90, 0));
  Body(bike).SetMass(p.mass);
  Body(bike).SetAngularDrag(0);
  Body(bike).AddRelativeForce({0, 0, 12}, p.mode);
  world.Step();
  const Vec3 v = Body(bike).velocity();
  // The tolerance grows with the expected value, since float error does: 1.2e-3 for a result of
  // 12, but never below 1e-4 for small results such as 0.1.
  EXPECT_NEAR(v.x, p.expected, 1e-4 * std::max(1.0f, p.expected));
  EXPECT_NEAR(v.y, 0, 1e-5);
  EXPECT_NEAR(v.z, 0, 1e-5);
}

// The push is 12 in each case. Acceleration gives 12 / 60 = 0.2 at mass 1 and at mass 80; Force
// gives 12 / 2 / 60 = 0.1; Impulse gives 12 / 4 = 3 with no step length; VelocityChange gives 12
// whatever the mass.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Acceleration, 1, 12 * kDt},
                                           ForceCase{ForceMode::Acceleration, 80, 12 * kDt},
                                           ForceCase{ForceMode::Force, 2, 6 * kDt}, ForceCase{ForceMode::Impulse, 4, 3},
                                           ForceCase{ForceMode::VelocityChange, 50, 12}));

TEST_F(RigidBodyTest, VelocityChangeAtAPointPushesAndSpins) {
  physics.SetGravity({0, 0, 0});
  engine::GameObject& car = DynamicBox("Car", {0, 0, 0}, {2, 1, 4});
  engine::RigidBody& rb = Body(car);
  rb.SetMass(1200);
  // The point lies off the centre, at (1, 0, 2), so the push has a lever arm: (1, 0, 2) x (0, 2,
  // 3) = (-4, -3, 2). The linear change must still be the full (0, 2, 3), undivided by the mass of
  // 1200, and is read without a step.
  rb.AddForceAtPosition({0, 2, 3}, {1, 0, 2}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb.velocity().y, 2, 1e-4);
  EXPECT_NEAR(rb.velocity().z, 3, 1e-4);
  EXPECT_GT(rb.angularVelocity().Length(), 0.1f);
}

TEST_F(RigidBodyTest, HandSetInertiaAndCentreOfMass) {
  engine::GameObject& bike = DynamicBox("Bike", {0, 5, 0}, {0.6f, 1, 2});
  engine::RigidBody& rb = Body(bike);
  rb.SetMass(180);
  rb.SetInertiaTensor({50, 40, 20});
  rb.SetCenterOfMass({0, -0.3f, 0});
  // A step runs before the values are read back, so they must survive the simulation and not be
  // recomputed from the collider or the mass.
  world.Step();
  EXPECT_EQ(rb.inertiaTensor(), (Vec3{50, 40, 20}));
  // Compares against the body's current position because gravity has already moved it during the
  // step.
  EXPECT_NEAR(rb.worldCenterOfMass().y - bike.transform().position().y, -0.3f, 1e-5);
  // One unit of angular velocity change about pitch costs the pitch moment.
  physics.SetGravity({0, 0, 0});
  rb.SetAngularVelocity({});
  // An impulse of 100 against the X moment of 50 gives an angular velocity of 2.
  rb.AddTorque({100, 0, 0}, ForceMode::Impulse);
  EXPECT_NEAR(rb.angularVelocity().x, 2, 1e-4);
  rb.SetAngularVelocity({});
  // VelocityChange skips the inertia: 1 stays 1, where an impulse of 1 against the Z moment of 20
  // would give 0.05.
  rb.AddTorque({0, 0, 1}, ForceMode::VelocityChange);
  EXPECT_NEAR(rb.angularVelocity().z, 1, 1e-4);
}

TEST_F(RigidBodyTest, SettingTheTransformTeleportsTheBody) {
  engine::GameObject& ball = Ball("Bike", {0, 10, 0});
  Steps(30);
  // Half a second of fall gives about -4.9, so there is a real speed for the reset below to clear;
  // without it the later velocity check would prove little.
  ASSERT_LT(Body(ball).velocity().y, -3);
  // A respawn: the game puts the bike back and stops it.
  ball.transform().SetPositionAndRotation({5, 20, 0}, Quat::Euler(0, 90, 0));
  // The transform call carries only a pose, so the speed gathered in the fall is cleared
  // separately.
  Body(ball).SetVelocity({});
  world.Step();
  EXPECT_EQ(ball.transform().position().x, 5);
  // One step of gravity from rest drops the ball about 9.81 / 3600 = 0.003, well inside the
  // tolerance. A leftover fall speed of 4.9 would move it by 0.08 and fail.
  EXPECT_NEAR(ball.transform().position().y, 20, 0.01f);
  EXPECT_NEAR(Body(ball).velocity().y, -9.81f * kDt, 1e-4);
  EXPECT_NEAR(engine::Angle(ball.transform().rotation(), Quat::Euler(0, 90, 0)), 0, 0.01f);
}

TEST_F(RigidBodyTest, SleepingBodyWakesWhenTeleportedAndPushed) {
  Ground();
  engine::GameObject& box = DynamicBox("Box", {0, 0.5f, 0});
  Steps(240);
  // An assertion, not an expectation: if the box had not fallen asleep in four seconds, the rest
  // would not be testing a wake-up.
  ASSERT_TRUE(Body(box).IsSleeping());
  // Only the transform is written, with no force or velocity, so this write alone must wake the
  // body.
  box.transform().SetPosition({0, 3, 0});
  Steps(10);
  EXPECT_FALSE(Body(box).IsSleeping());
  EXPECT_LT(box.transform().position().y, 3);
}

TEST_F(RigidBodyTest, BodyAndBoxAddedAtRunTimeFall) {
  Ground();
  engine::GameObject& crate = StaticBox("Crate", {0, 3, 0}, {1, 1, 1});
  Steps(20);
  EXPECT_EQ(crate.transform().position().y, 3);
  // Here the collider exists first and must pass from static to the new body; the wheel below
  // covers the opposite order, body first and collider second.
  crate.AddComponent<engine::RigidBody>();
  Steps(90);
  // Falling 2.5 units takes about 0.7 s of the 1.5 s stepped, which leaves time to settle at half
  // the box's height.
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);

  // The derby's loose wheels: a body and a box added to an object that has neither.
  engine::GameObject& wheel = Object("Wheel", {4, 2, 0});
  wheel.AddComponent<engine::RigidBody>();
  wheel.AddComponent<engine::BoxCollider>().SetSize({0.6f, 0.6f, 0.3f});
  Steps(90);
  EXPECT_NEAR(wheel.transform().position().y, 0.3f, 0.05f);
}

TEST_F(RigidBodyTest, ChildColliderLeavesItsBodyForOneOfItsOwn) {
  Ground();
  engine::GameObject& car = DynamicBox("Car", {0, 3, 0}, {2, 1, 4});
  // Kinematic so that the car stays at exactly y = 3 and any drop of the wheel is the wheel's own.
  Body(car).SetIsKinematic(true);
  engine::GameObject& wheel = Object("Wheel", {1.5f, 0, 1.5f}, &car);
  auto& box = wheel.AddComponent<engine::BoxCollider>();
  box.SetSize({0.6f, 0.6f, 0.6f});
  Steps(5);
  // A collider on a child without a body belongs to the body on its parent.
  EXPECT_EQ(box.attachedRigidbody(), &Body(car));

  auto& wheelBody = wheel.AddComponent<engine::RigidBody>();
  Steps(10);
  // Adding a body to the child must move the existing collider over to it, even though the child
  // still hangs under the car in the hierarchy.
  EXPECT_EQ(box.attachedRigidbody(), &wheelBody);
  EXPECT_LT(wheel.transform().position().y, 3);
  EXPECT_EQ(car.transform().position().y, 3);

  // Detached from the car, it flies on its own.
  wheel.transform().SetParent(nullptr);
  Steps(90);
  EXPECT_NEAR(wheel.transform().position().y, 0.3f, 0.05f);

  // Its body destroyed, it is a static collider again.
  world.Destroy(wheelBody);
  // A step runs between the Destroy and the checks, so the collider is asked about its body only
  // once the removal has been processed.
  world.Step();
  const Vec3 resting = wheel.transform().position();
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  DynamicBox("Dropped", resting + Vec3{0, 2, 0}, {0.4f, 0.4f, 0.4f});
  Steps(60);
  // On top of the wheel the small box rests at 0.3 + 0.2 = 0.5 above the wheel's centre. If the
  // collider had vanished with its body, the box would end up on the ground, below that centre.
  EXPECT_GT(world.Find("Dropped")->transform().position().y, resting.y + 0.3f);
}

TEST_F(RigidBodyTest, DeactivatedBodyLeavesAndComesBack) {
  Ground();
  engine::GameObject& box = DynamicBox("Box", {0, 5, 0});
  Steps(10);
  box.SetActive(false);
  world.Step();
  // The ground has a collider but no rigid body, so the count drops to zero although it is still
  // in the world.
  EXPECT_EQ(physics.bodyCount(), 0u);
  const float y = box.transform().position().y;
  Steps(10);
  EXPECT_EQ(box.transform().position().y, y);
  box.SetActive(true);
  Steps(10);
  // The count must be exactly one: reactivating may not register the body twice.
  EXPECT_EQ(physics.bodyCount(), 1u);
  EXPECT_LT(box.transform().position().y, y);
}

// Each shape dropped on the ground comes to rest at its half height.
struct ShapeCase {
  const char* name;
  // Adds colliders only; the test adds the body afterwards. A plain function pointer is enough
  // because the lambdas below capture nothing.
  void (*make)(engine::GameObject&);
  // Height of the object's origin at rest, which differs from the shape's own centre where the
  // collider is offset.
  float restHeight;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ShapeCase; failures then show the case name instead of raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ShapeRest : public PhysicsFixture, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeRest, SettlesAtItsHalfHeight) {
  Ground();
  engine::GameObject& o = Object("Body", {0, 3, 0});
  GetParam().make(o);
  // Rotation is frozen so that an upright capsule cannot tip over and rest at its radius.
  o.AddComponent<engine::RigidBody>().SetConstraints(RigidbodyConstraints::FreezeRotation);
  Steps(120);
  EXPECT_NEAR(o.transform().position().y, GetParam().restHeight, 0.02f);
}

// Corners of a unit cube, at namespace scope so that the captureless lambda can reach them. The
// convex_hull case expects a rest height of 0.54, and its 0.02 tolerance excludes the plain half
// height of 0.5.
const std::vector<Vec3> kCubeCorners = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                                        {0.5f, 0.5f, -0.5f},   {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                        {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f}};

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeRest,
    ::testing::Values(
        ShapeCase{"box",
                  [](engine::GameObject& o) {
                    o.AddComponent<engine::BoxCollider>().SetSize({2, 0.4f, 1});
                  },
                  0.2f},
        ShapeCase{"box_offset_centre",
                  [](engine::GameObject& o) {
                    auto& b = o.AddComponent<engine::BoxCollider>();
                    // The unit box's underside is at 0.3 - 0.5 = -0.2, so the origin rests at 0.2.
                    b.SetCenter({0, 0.3f, 0});
                  },
                  0.2f},
        ShapeCase{"sphere", [](engine::GameObject& o) { o.AddComponent<engine::SphereCollider>().SetRadius(0.7f); },
                  0.7f},
        ShapeCase{"capsule_upright",
                  [](engine::GameObject& o) {
                    auto& c = o.AddComponent<engine::CapsuleCollider>();
                    c.SetRadius(0.3f);
                    // The height includes the round caps: 1.6 / 2 = 0.8. If it covered only the
                    // straight part, the rest height would be 0.8 + 0.3 = 1.1.
                    c.SetHeight(1.6f);
                  },
                  0.8f},
        ShapeCase{"capsule_along_x",
                  [](engine::GameObject& o) {
                    auto& c = o.AddComponent<engine::CapsuleCollider>();
                    c.SetRadius(0.3f);
                    c.SetHeight(1.6f);
                    // Direction 0 lays the capsule along X, so it rests on its side and the radius
                    // alone sets the height.
                    c.SetDirection(0);
                  },
                  0.3f},
        ShapeCase{"scaled_box",
                  [](engine::GameObject& o) {
                    // The default unit box takes the object's scale, so a Y scale of 2 makes the
                    // half height 1.
                    o.transform().SetLocalScale({1, 2, 1});
                    o.AddComponent<engine::BoxCollider>();
                  },
                  1.0f},
        ShapeCase{"convex_hull",
                  [](engine::GameObject& o) { o.AddComponent<engine::MeshCollider>().SetConvex(kCubeCorners); }, 0.54f},
        ShapeCase{"two_children",
                  [](engine::GameObject& o) {
                    for (float x : {-1.0f, 1.0f}) {
                      auto& child = o.world().CreateObject("Leg", &o);
                      // The body on the parent must gather both child spheres; their lowest point
                      // is 0.5 + 0.25 = 0.75 below the parent's origin.
                      child.transform().SetLocalPosition({x, -0.5f, 0});
                      child.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
                    }
                  },
                  0.75f}));

TEST_F(RigidBodyTest, DisabledColliderLetsItsBodyFallThrough) {
  engine::GameObject& ground = Ground();
  engine::GameObject& ball = Ball("Ball", {0, 0.5f, 0});
  Steps(20);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
  // The ball already rests on this collider, so the existing contact must end too, not just new
  // ones be refused.
  ground.GetComponent<engine::BoxCollider>()->SetEnabled(false);
  Steps(30);
  EXPECT_LT(ball.transform().position().y, 0);
}

TEST_F(RigidBodyTest, DragSlowsByTheExponentialRule) {
  physics.SetGravity({0, 0, 0});
  engine::GameObject& bike = DynamicBox("Bike", {0, 0, 0});
  Body(bike).SetDrag(1);
  Body(bike).SetVelocity({10, 0, 0});
  Steps(60);
  // Drag 1 for one second leaves 10 / e = 3.679. A linear factor of (1 - 1/60) per step would
  // leave about 3.648, which the tolerance rejects.
  EXPECT_NEAR(Body(bike).velocity().x, 10 * std::exp(-1.0f), 1e-3);
}

TEST_F(RigidBodyTest, BadValuesAreRefusedAndNamed) {
  engine::LogCapture log;
  engine::GameObject& box = DynamicBox("Crate", {0, 0, 0});
  engine::RigidBody& rb = Body(box);
  rb.SetMass(-1);
  // A refused value leaves the old one in place, here the mass of 1 the body started with.
  EXPECT_EQ(rb.mass(), 1);
  rb.AddForce({NAN, 0, 0});
  rb.SetVelocity({0, INFINITY, 0});
  box.GetComponent<engine::BoxCollider>()->SetSize({1, -2, 1});
  EXPECT_EQ(box.GetComponent<engine::BoxCollider>()->size(), Vec3::One());
  // One message for each refused call: mass, force, velocity and collider size.
  EXPECT_EQ(log.Count("'Crate'"), 4u);
  Steps(5);
  // Stepping afterwards shows that the NaN and infinity did not reach the simulation, where they
  // would spread into the position.
  EXPECT_TRUE(std::isfinite(box.transform().position().y));

  auto& mesh = Object("Wreck", {5, 0, 0});
  // Six indices make two triangles; the second, (0, 1, 7), points past the last valid vertex, 2.
  // The message counts triangles from 0.
  mesh.AddComponent<engine::MeshCollider>().SetTriangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 1, 7});
  EXPECT_TRUE(log.Contains("MeshCollider on 'Wreck': triangle 1 (0, 1, 7) refers past the 3 vertices"));
  mesh.AddComponent<engine::RigidBody>();
  world.Step();
  EXPECT_TRUE(log.Contains("MeshCollider on 'Wreck' is a triangle mesh on a dynamic body"));

  // A world without the physics service: adding a body must report that instead of crashing. The
  // second capture opens while the first is still alive, so captures have to nest.
  engine::World bare;
  engine::LogCapture bareLog;
  bare.CreateObject("Lonely").AddComponent<engine::RigidBody>();
  EXPECT_TRUE(bareLog.Contains("no PhysicsWorld"));
}

}  // namespace
}  // namespace airtime::test
