// Trigger and contact messages: who receives them, when, and what they carry.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/physics/physics_fixture.h"

namespace airtime::test {
namespace {

using engine::Vec3;
using ::testing::ElementsAre;

using ContactTest = PhysicsFixture;

TEST_F(ContactTest, FallingBodyEntersTriggerOnceAndLeavesOnce) {
  engine::GameObject& zone = StaticBox("Zone", {0, 5, 0}, {4, 1, 4});
  zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  Listen(zone);
  // Static against static trigger: no rigid body on either side, no message.
  Listen(StaticBox("Post", {1.5f, 5, 0}, {0.2f, 3, 0.2f}));
  engine::GameObject& ball = Ball("Ball", {0, 10, 0});
  Listen(ball);

  Steps(150);
  EXPECT_LT(ball.transform().position().y, 0);
  EXPECT_THAT(journal.For("Ball"), ElementsAre("Ball TriggerEnter Zone", "Ball TriggerExit Zone"));
  EXPECT_THAT(journal.For("Zone"), ElementsAre("Zone TriggerEnter Ball", "Zone TriggerExit Ball"));
  EXPECT_TRUE(journal.For("Post").empty());
  EXPECT_TRUE(journal.faults.empty()) << journal.faults.front();
}

// The "finish" zone rule: the zone is switched off in an OnTriggerEnter,
// by the rider's script or by the zone's own.
class SwitchOffZone : public engine::Component {
 public:
  explicit SwitchOffZone(bool own) : own_(own) {}
  int entries = 0;
  void OnTriggerEnter(engine::Component& other) override {
    ++entries;
    (own_ ? gameObject() : other.gameObject()).SetActive(false);
  }

 private:
  bool own_;
};

class SwitchedOffZone : public PhysicsFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(SwitchedOffZone, FiresOnceForABodyWithTwoColliders) {
  const bool byTheZone = GetParam();
  engine::GameObject& zone = StaticBox("Finish", {0, 2, 0}, {6, 1, 6});
  zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  engine::GameObject& bike = DynamicBox("Bike", {0, 4, 0});
  engine::GameObject& front = Object("Front", {1.5f, 0, 0}, &bike);
  front.AddComponent<engine::BoxCollider>();
  auto& script = (byTheZone ? zone : bike).AddComponent<SwitchOffZone>(byTheZone);
  Listen(bike);

  Steps(90);
  EXPECT_EQ(script.entries, 1);
  EXPECT_FALSE(zone.activeSelf());
  // Entered once, and left once when the zone went away under it.
  EXPECT_THAT(journal.For("Bike"), ElementsAre("Bike TriggerEnter Finish", "Bike TriggerExit Finish"));
  EXPECT_TRUE(journal.faults.empty()) << journal.faults.front();
}

INSTANTIATE_TEST_SUITE_P(ByRiderOrZone, SwitchedOffZone, ::testing::Bool());

TEST_F(ContactTest, PairsEnterStayAndExitOnceAlsoWhenDestroyedOrDeactivated) {
  engine::GameObject& ground = Ground();
  Listen(ground);
  engine::GameObject& a = DynamicBox("A", {-3, 0.6f, 0});
  engine::GameObject& b = DynamicBox("B", {0, 0.6f, 0});
  engine::GameObject& c = DynamicBox("C", {3, 0.6f, 0});
  for (auto* o : {&a, &b, &c}) Listen(*o);

  Steps(30);
  for (const char* n : {"A", "B", "C"}) {
    EXPECT_EQ(journal.Count(std::string(n) + " Enter Ground"), 1u) << n;
    EXPECT_EQ(journal.Count(std::string("Ground Enter ") + n), 1u) << n;
  }
  EXPECT_GT(journal.Count("C Stay Ground"), 10u);

  world.Destroy(a);
  b.SetActive(false);
  journal.Forget("B");
  Steps(2);
  EXPECT_EQ(journal.Count("Ground Exit A"), 1u);
  EXPECT_EQ(journal.Count("Ground Exit B"), 1u);
  EXPECT_EQ(journal.Count("B Exit Ground"), 0u);  // an inactive object hears nothing
  EXPECT_EQ(journal.Count("Ground Exit C"), 0u);

  b.SetActive(true);
  Steps(5);
  EXPECT_EQ(journal.Count("Ground Enter B"), 2u);
  EXPECT_EQ(journal.Count("B Enter Ground"), 2u);

  // The ground goes: the survivors hear of it once, and fall.
  world.Destroy(ground);
  Steps(30);
  EXPECT_EQ(journal.Count("C Exit Ground"), 1u);
  EXPECT_EQ(journal.Count("B Exit Ground"), 1u);
  EXPECT_LT(c.transform().position().y, 0);
  EXPECT_TRUE(journal.faults.empty()) << journal.faults.front();
}

TEST_F(ContactTest, ExitGoesOutWhileTheDestroyedTriggerStillExists) {
  engine::GameObject& zone = StaticBox("Pickup", {0, 0.5f, 0}, {3, 1, 3});
  zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  Ground();
  engine::GameObject& car = DynamicBox("Car", {0, 0.6f, 0});
  Listen(car);
  Steps(10);
  world.Destroy(zone);
  world.Step();
  EXPECT_EQ(journal.Count("Car TriggerEnter Pickup"), 1u);
  EXPECT_EQ(journal.Count("Car TriggerExit Pickup"), 1u);
  EXPECT_TRUE(journal.faults.empty()) << journal.faults.front();
}

// Counts the systems' fixed steps; added after the physics, so its count
// says whether every system's step had returned when a hook ran.
struct StepCounter final : engine::WorldSystem {
  int steps = 0;
  void FixedStep(float) override { ++steps; }
};

// On its first landing, notes what it sees and lifts its object by code.
class LiftOnLanding : public engine::Component {
 public:
  explicit LiftOnLanding(const StepCounter* counter) : counter_(counter) {}
  bool landed = false;
  int stepsSeen = 0;
  engine::Vec3 transformPose, bodyPose, bodyPoseAfterLift, contact;

  void OnCollisionEnter(const engine::Collision& c) override {
    if (landed) return;
    landed = true;
    stepsSeen = counter_->steps;
    transformPose = transform().position();
    bodyPose = GetComponent<engine::RigidBody>()->position();
    contact = c.contacts.empty() ? engine::Vec3{0, 99, 0} : c.contacts.front().point;
    transform().SetPosition(transformPose + engine::Vec3{0, 5, 0});
    bodyPoseAfterLift = GetComponent<engine::RigidBody>()->position();
  }

 private:
  const StepCounter* counter_;
};

TEST_F(ContactTest, HandlerRunsAfterTheStepAndWhatItMovesIsSyncedAtTheNext) {
  auto& counter = world.AddService(std::make_unique<StepCounter>());
  Ground();
  engine::GameObject& ball = Ball("Ball", {0, 2, 0});
  auto& lift = ball.AddComponent<LiftOnLanding>(&counter);

  int steps = 0;
  while (!lift.landed && steps < 120) {
    world.Step();
    ++steps;
  }
  ASSERT_TRUE(lift.landed);
  // Every system had finished this step, the handler's own step included.
  EXPECT_EQ(lift.stepsSeen, steps);
  // The world it saw had settled: the transform holds the simulated pose,
  // resting on the ground where the contact is.
  EXPECT_EQ(lift.transformPose, lift.bodyPose);
  EXPECT_NEAR(lift.bodyPose.y, 0.5f, 0.1f);
  EXPECT_NEAR(lift.contact.y, 0.0f, 0.05f);
  // Its move did not reach into the simulation while it ran, nor before the next step.
  EXPECT_EQ(lift.bodyPoseAfterLift, lift.bodyPose);
  EXPECT_NEAR(ball.transform().position().y, lift.bodyPose.y + 5, 1e-4f);
  EXPECT_EQ(Body(ball).position(), lift.bodyPose);
  // The next step starts from the lifted pose.
  world.Step();
  EXPECT_NEAR(Body(ball).position().y, lift.bodyPose.y + 5, 0.05f);
  EXPECT_EQ(ball.transform().position(), Body(ball).position());
}

// A body moving at `speed` hits a static wall with gravity off: the message
// carries the speed before the solver stopped it, whatever the contact phase.
struct ImpactCase {
  float speed;
  float gap;
};

void PrintTo(const ImpactCase& c, std::ostream* os) { *os << c.speed << " m/s, gap " << c.gap << " m"; }

class ImpactSpeed : public PhysicsFixture, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ImpactSpeed, RelativeVelocityIsThePreSolveSpeed) {
  const ImpactCase p = GetParam();
  physics.SetGravity({0, 0, 0});
  Listen(StaticBox("Wall", {10, 0, 0}, {1, 4, 4}));
  engine::GameObject& car = Ball("Car", {9.5f - 0.5f - p.gap, 0, 0});
  Listen(car);
  Body(car).SetVelocity({p.speed, 0, 0});

  for (int i = 0; i < 60 && journal.collisions.size() < 2; ++i) world.Step();
  ASSERT_EQ(journal.collisions.size(), 2u);
  for (const engine::Collision& c : journal.collisions) {
    const float magnitude = c.relativeVelocity.Length();
    EXPECT_FLOAT_EQ(magnitude, p.speed);
    EXPECT_EQ(magnitude > 6, p.speed > 6);
  }
  // Seen from the car, the wall comes toward it, against its motion.
  EXPECT_LT(journal.collisions[0].relativeVelocity.x * journal.collisions[1].relativeVelocity.x, 0);
}

// Gaps every 5 mm over one step's travel (0.1 m), so that the first touch
// falls at every phase, including just inside Bullet's contact margin.
std::vector<ImpactCase> ImpactCases() {
  std::vector<ImpactCase> out;
  for (float speed : {6.0f, 6.1f})
    for (int k = 0; k < 20; ++k) out.push_back({speed, 1.0f + 0.005f * static_cast<float>(k)});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Threshold, ImpactSpeed, ::testing::ValuesIn(ImpactCases()));

TEST_F(ContactTest, CollisionNamesTheOtherBodyAndTheChildColliderTouched) {
  engine::GameObject& ground = Ground();
  Listen(ground);
  engine::GameObject& bike = DynamicBox("Bike", {0, 3, 0}, {0.5f, 0.5f, 2});
  bike.SetTag("Player");
  // The head hangs below the frame so it touches first.
  engine::GameObject& head = Object("Head", {0, -1, 0}, &bike);
  auto& headCollider = head.AddComponent<engine::SphereCollider>();
  headCollider.SetRadius(0.3f);
  Listen(bike);
  Listen(head);

  for (int i = 0; i < 120 && journal.Count("Ground Enter Head") == 0; ++i) world.Step();
  ASSERT_EQ(journal.Count("Ground Enter Head"), 1u);
  const engine::Collision& seenByGround = journal.collisions.front();
  EXPECT_EQ(seenByGround.gameObject.Get(), &bike);
  EXPECT_EQ(seenByGround.tag, "Player");
  EXPECT_EQ(seenByGround.collider.Get(), &headCollider);
  ASSERT_FALSE(seenByGround.contacts.empty());
  EXPECT_NEAR(seenByGround.contacts[0].normal.y, -1, 1e-3);  // toward the ground
  // The body's object and the collider's own object both hear of it.
  EXPECT_EQ(journal.Count("Bike Enter Ground"), 1u);
  EXPECT_EQ(journal.Count("Head Enter Ground"), 1u);
  EXPECT_EQ(headCollider.attachedRigidbody(), &Body(bike));
  for (const engine::Collision& c : journal.collisions)
    if (c.colliderName == "Ground") {
      EXPECT_EQ(c.tag, "Untagged");
      ASSERT_FALSE(c.contacts.empty());
      EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3);  // toward the bike
    }
  EXPECT_TRUE(journal.faults.empty()) << journal.faults.front();
}

TEST_F(ContactTest, ChildTriggerOfABodyReportsStaticCollidersToBothObjects) {
  engine::GameObject& street = StaticBox("Street", {0, -0.5f, 0}, {20, 1, 20});
  Listen(street);
  engine::GameObject& bike = DynamicBox("Bike", {0, 2, 0});
  engine::GameObject& sensor = Object("Sensor", {0, -0.75f, 0}, &bike);
  auto& box = sensor.AddComponent<engine::BoxCollider>();
  box.SetSize({0.5f, 0.5f, 0.5f});
  box.SetIsTrigger(true);
  Listen(bike);
  Listen(sensor);

  Steps(60);
  EXPECT_EQ(journal.Count("Bike TriggerEnter Street"), 1u);
  EXPECT_EQ(journal.Count("Sensor TriggerEnter Street"), 1u);
  EXPECT_EQ(journal.Count("Street TriggerEnter Sensor"), 1u);
  EXPECT_EQ(journal.Count("Bike Enter Street"), 1u);  // the frame itself lands too
  EXPECT_TRUE(journal.faults.empty()) << journal.faults.front();
}

TEST_F(ContactTest, ChildColliderMovedByCodeFollowsInsideItsBody) {
  engine::GameObject& ground = Ground();
  Listen(ground);
  engine::GameObject& bike = DynamicBox("Bike", {0, 0.5f, 0});
  engine::GameObject& head = Object("Head", {0, 3, 0}, &bike);
  head.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
  Steps(30);
  EXPECT_EQ(journal.Count("Ground Enter Head"), 0u);
  // The head swings down to the street (an animated rider).
  head.transform().SetLocalPosition({2, -0.4f, 0});
  Steps(3);
  EXPECT_EQ(journal.Count("Ground Enter Head"), 1u);
}

TEST_F(ContactTest, StaticTriggerMovedOntoARestingBodyFindsIt) {
  Ground();
  engine::GameObject& ball = Ball("Ball", {0, 0.5f, 0});
  Listen(ball);
  engine::GameObject& zone = StaticBox("Follow", {20, 1, 0}, {2, 2, 2});
  zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  Steps(240);  // long enough for the ball to fall asleep
  EXPECT_TRUE(Body(ball).IsSleeping());
  zone.transform().SetPosition({0, 1, 0});
  Steps(2);
  EXPECT_EQ(journal.Count("Ball TriggerEnter Follow"), 1u);
}

// A static collider's bounds are not refreshed every step: growing one, or
// moving a solid one, must still reach the broadphase.
TEST_F(ContactTest, StaticTriggerGrownOverARestingBodyFindsIt) {
  Ground();
  engine::GameObject& ball = Ball("Ball", {0, 0.5f, 0});
  Listen(ball);
  engine::GameObject& zone = StaticBox("Grow", {4, 1, 0}, {1, 1, 1});
  zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  engine::GameObject& wall = StaticBox("Wall", {30, 1, 0}, {1, 2, 1});
  Steps(240);
  ASSERT_TRUE(Body(ball).IsSleeping());
  EXPECT_EQ(journal.Count("Ball TriggerEnter Grow"), 0u);
  zone.GetComponent<engine::BoxCollider>()->SetSize({10, 1, 1});
  wall.transform().SetPosition({-10, 1, 0});
  Steps(2);
  EXPECT_EQ(journal.Count("Ball TriggerEnter Grow"), 1u);
  auto hit = physics.Raycast({-10, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.Get(), wall.GetComponent<engine::BoxCollider>());
  EXPECT_FALSE(physics.Raycast({30, 10, 0}, {0, -1, 0}, 8.5f));
}

TEST_F(ContactTest, SleepingPairsStayTouchingQuietlyUntilABodyGoes) {
  Listen(Ground());
  engine::GameObject& box = DynamicBox("Box", {0, 0.5f, 0});
  Steps(240);
  ASSERT_TRUE(Body(box).IsSleeping());
  const size_t stays = journal.Count("Ground Stay Box");
  Steps(30);
  EXPECT_EQ(journal.Count("Ground Stay Box"), stays);  // no stays while asleep
  EXPECT_EQ(journal.Count("Ground Exit Box"), 0u);
  // Without its body the box is a static collider: static against static is no contact.
  world.Destroy(Body(box));
  Steps(2);
  EXPECT_EQ(journal.Count("Ground Exit Box"), 1u);
  EXPECT_TRUE(journal.faults.empty()) << journal.faults.front();
}

// Resting pairs are set aside while everything sleeps: a wake, a teleport and
// a removed collider must each bring theirs back at once.
TEST_F(ContactTest, RestingPairsSpeakAgainTheStepABodyWakesOrAColliderLeaves) {
  Listen(Ground());
  engine::GameObject& a = DynamicBox("A", {0, 0.5f, 0});
  engine::GameObject& b = DynamicBox("B", {4, 0.5f, 0});
  engine::GameObject& c = DynamicBox("C", {8, 0.5f, 0});
  Steps(240);
  ASSERT_TRUE(Body(a).IsSleeping() && Body(b).IsSleeping() && Body(c).IsSleeping());
  const size_t staysA = journal.Count("Ground Stay A"), staysB = journal.Count("Ground Stay B");
  Steps(5);
  EXPECT_EQ(journal.Count("Ground Stay A"), staysA);

  Body(a).WakeUp();
  Steps(1);
  EXPECT_EQ(journal.Count("Ground Stay A"), staysA + 1);
  EXPECT_EQ(journal.Count("Ground Stay B"), staysB);

  // Moved off the ground asleep: no contact is left to show the pair, only the wake.
  b.transform().SetPosition({4, 5, 0});
  Steps(1);
  EXPECT_EQ(journal.Count("Ground Exit B"), 1u);

  world.Destroy(*c.GetComponent<engine::BoxCollider>());
  Steps(1);
  EXPECT_EQ(journal.Count("Ground Exit C"), 1u);
  EXPECT_EQ(journal.Count("Ground Exit A"), 0u);
  EXPECT_TRUE(journal.faults.empty()) << journal.faults.front();
}

TEST_F(ContactTest, TriggersMeetNeitherTriggersNorBodiesOfTheirOwn) {
  engine::GameObject& a = StaticBox("ZoneA", {0, 0, 0}, {3, 3, 3});
  a.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  Listen(a);
  engine::GameObject& body = Ball("Ball", {0, 0, 0});
  Body(body).SetUseGravity(false);
  engine::GameObject& sensor = Object("Sensor", {0, 0, 0}, &body);
  sensor.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
  Listen(body);
  Steps(3);
  EXPECT_THAT(journal.For("Ball"), ElementsAre("Ball TriggerEnter ZoneA"));
  EXPECT_THAT(journal.For("ZoneA"), ElementsAre("ZoneA TriggerEnter Ball"));
}

TEST_F(ContactTest, SceneLoadEndsEverythingQuietly) {
  world.scenes().Register(0, "A", [this](engine::World&) {
    Listen(Ground());
    Listen(DynamicBox("Box", {0, 0.6f, 0}));
  });
  world.scenes().Register(1, "B", [this](engine::World&) { Ground(); });
  ASSERT_TRUE(world.LoadSceneNow(0));
  physics.IgnoreLayerCollision(8, 10);
  Steps(10);
  ASSERT_EQ(journal.Count("Box Enter Ground"), 1u);
  ASSERT_TRUE(world.LoadScene(1));
  world.Step();
  EXPECT_EQ(journal.Count("Ground Exit Box") + journal.Count("Box Exit Ground"), 0u);
  const size_t before = journal.lines.size();
  Steps(10);
  EXPECT_EQ(journal.lines.size(), before);
  EXPECT_EQ(physics.bodyCount(), 0u);
  EXPECT_EQ(physics.colliderCount(), 1u);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(8, 10));
}

}  // namespace
}  // namespace airtime::test
