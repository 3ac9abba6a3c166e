// The physics service: layers, queries and determinism.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/engine/physics/physics_fixture.h"

namespace airtime::test {
namespace {

using engine::Vec3;

using PhysicsWorldTest = PhysicsFixture;

TEST_F(PhysicsWorldTest, IgnoredLayersPassThroughOthersCollide) {
  // The rule has no direction: it is set as (8, 10) and read back as (10, 8).
  physics.IgnoreLayerCollision(8, 10);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(10, 8));
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(8, 9));

  StaticBox("Pad10", {-3, -0.5f, 0}, {2, 1, 2}).SetLayer(10);
  StaticBox("Pad9", {3, -0.5f, 0}, {2, 1, 2}).SetLayer(9);
  // This trigger sits in the path of "Through", so the ignored pair must silence trigger messages
  // as well as solid contacts.
  engine::GameObject& zone = StaticBox("Zone10", {-3, 2, 0}, {1, 1, 1});
  zone.SetLayer(10);
  zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  engine::GameObject& through = Ball("Through", {-3, 4, 0});
  engine::GameObject& lands = Ball("Lands", {3, 1, 0});
  through.SetLayer(8);
  lands.SetLayer(8);
  Listen(through);

  Steps(90);
  // Both pads have their top at y = 0 and are 1 m thick, so below -2 the ball has cleared the pad
  // completely, while a ball of radius 0.5 that landed rests at 0.5.
  EXPECT_LT(through.transform().position().y, -2);
  EXPECT_NEAR(lands.transform().position().y, 0.5f, 0.02f);
  EXPECT_TRUE(journal.lines.empty());

  // Switched off while resting: it falls through now.
  physics.IgnoreLayerCollision(8, 9);
  // The ball already rests on the pad, so the new rule has to end an existing contact, not just
  // prevent a new one.
  Steps(30);
  EXPECT_LT(lands.transform().position().y, 0);

  // On again; then the pad under a new ball moves to layer 10 at run time.
  physics.IgnoreLayerCollision(8, 9, false);
  engine::GameObject& late = Ball("Late", {3, 1, 0});
  late.SetLayer(8);
  Steps(30);
  EXPECT_NEAR(late.transform().position().y, 0.5f, 0.02f);
  world.Find("Pad9")->SetLayer(10);
  Steps(30);
  EXPECT_LT(late.transform().position().y, 0);
}

TEST_F(PhysicsWorldTest, BadLayersAreRefused) {
  physics.IgnoreLayerCollision(8, 32);
  physics.IgnoreLayerCollision(-1, 3);
  // Reading the whole table shows that neither refused call landed on some other pair of layers.
  for (int a = 0; a < engine::kLayerCount; ++a)
    for (int b = 0; b < engine::kLayerCount; ++b) EXPECT_FALSE(physics.GetIgnoreLayerCollision(a, b));
}

TEST_F(PhysicsWorldTest, RaycastFindsTheClosestColliderOnTheMaskedLayers) {
  engine::GameObject& ground = Ground();
  engine::GameObject& zone = StaticBox("Zone", {0, 2, 0}, {1, 1, 1});
  zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  StaticBox("Roof", {0, 4, 0}, {1, 1, 1}).SetLayer(5);
  const uint32_t noRoof = ~(1u << 5);

  // The direction has length 2 on purpose: the distance still comes back as 10 m, not 5, so the
  // length of the direction does not scale the result.
  auto hit = physics.Raycast({0, 10, 0}, {0, -2, 0}, 100, noRoof);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 10, 1e-4);
  EXPECT_NEAR(hit->point.y, 0, 1e-4);
  EXPECT_NEAR(hit->normal.y, 1, 1e-5);
  EXPECT_EQ(hit->collider.Get(), ground.GetComponent<engine::Collider>());
  EXPECT_FALSE(hit->rigidbody);

  // With the default mask the roof counts: its top is at 4 + 0.5 = 4.5, and 10 - 4.5 = 5.5. The
  // trigger below it is skipped unless asked for.
  hit = physics.Raycast({0, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 5.5f, 1e-4);

  // The last argument lets triggers be hit, so the zone's top at 2.5 now stops the ray before the
  // ground does.
  hit = physics.Raycast({0, 10, 0}, {0, -1, 0}, 100, noRoof, true);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.Get(), zone.GetComponent<engine::Collider>());
  EXPECT_NEAR(hit->distance, 7.5f, 1e-4);

  EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 9.9f, noRoof));
  EXPECT_FALSE(physics.Raycast({0, 10, 0}, {0, -1, 0}, 100, 1u << 7));
}

// The step looks only at objects whose transform or layer changed: a change
// that reaches a collider through an ancestor, or several steps after the
// last one, must still move it.
TEST_F(PhysicsWorldTest, ChangesThroughAncestorsReachStaticColliders) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing; each one
    // changes a single thing and leaves the other parameters unnamed.
    void (*change)(engine::GameObject& grand, engine::GameObject& parent, engine::GameObject& box,
                   engine::GameObject& elsewhere);
  };
  const Case cases[] = {
      {"grandparent moved",
       [](auto& grand, auto&, auto&, auto&) {
         grand.transform().SetPosition({5, 0, 0});
       }},
      {"parent scaled",
       [](auto&, auto& parent, auto&, auto&) {
         parent.transform().SetLocalScale({2, 2, 2});
       }},
      {"moved under another parent",
       [](auto&, auto&, auto& box, auto& elsewhere) { box.transform().SetParent(&elsewhere.transform(), false); }},
      {"layer changed", [](auto&, auto&, auto& box, auto&) { box.SetLayer(5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own world, so that one change does not add to the next.
    engine::World w;
    engine::PhysicsWorld& p = engine::PhysicsWorld::Install(w);
    engine::GameObject& grand = w.CreateObject("Grand");
    engine::GameObject& parent = w.CreateObject("Parent", &grand);
    engine::GameObject& box = w.CreateObject("Box", &parent);
    box.transform().SetLocalPosition({5, 0, 0});
    box.AddComponent<engine::BoxCollider>();
    engine::GameObject& elsewhere = w.CreateObject("Elsewhere");
    elsewhere.transform().SetPosition({5, 0, 0});
    // Let the initial placement be processed first, so that the later change has to be noticed by
    // itself.
    for (int i = 0; i < 3; ++i) w.Step();
    // Layer 5 only: the layer case is seen by the mask, the others by the place.
    const bool layerCase = std::string(c.what) == "layer changed";
    // The three moves all bring the box from x = 5 to x = 10: 5 + 5 under the moved grandparent, 5
    // * 2 under the scaled parent, and 5 + 5 under the new parent, which keeps the local position.
    // The layer case leaves the box at 5.
    const engine::Vec3 probe = layerCase ? engine::Vec3{5, 5, 0} : engine::Vec3{10, 5, 0};
    const uint32_t mask = layerCase ? 1u << 5 : engine::kAllLayers;
    // Without this miss beforehand, the hit after the change would prove nothing.
    ASSERT_FALSE(p.Raycast(probe, {0, -1, 0}, 10, mask));
    c.change(grand, parent, box, elsewhere);
    w.Step();
    auto hit = p.Raycast(probe, {0, -1, 0}, 10, mask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.Get(), box.GetComponent<engine::Collider>());
  }
}

TEST_F(PhysicsWorldTest, RaycastNamesTheBodyAndCanSkipIt) {
  Ground();
  engine::GameObject& bike = DynamicBox("Bike", {0, 3, 0});
  engine::GameObject& wheel = Object("Wheel", {2, 0, 0}, &bike);
  auto& wheelCollider = wheel.AddComponent<engine::SphereCollider>();

  // No step has run yet, so the bike has not fallen: the wheel's centre is at y = 3 and its top at
  // 3.5, which gives 10 - 3.5 = 6.5.
  auto hit = physics.Raycast({2, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider.Get(), &wheelCollider);
  EXPECT_EQ(hit->rigidbody.Get(), &Body(bike));
  EXPECT_NEAR(hit->distance, 6.5f, 1e-4);

  // Skipping the body also skips the wheel, though that collider sits on a child object, and the
  // ray goes on to the ground.
  hit = physics.Raycast({2, 10, 0}, {0, -1, 0}, 100, engine::kAllLayers, false, &Body(bike));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 10, 1e-4);
}

// Rays meet boxes where their faces are, alone or as a body's children, turned
// or not: at a face's edge, parallel to a face, and from inside.
TEST_F(PhysicsWorldTest, RaysMeetBoxesOnTheirFaces) {
  // A long road, turned and tilted as a ramp: every vertical ray 10 m above its top face meets it at 10 m.
  engine::GameObject& road = StaticBox("Road", {0, 0, 0}, {4, 1, 40});
  road.transform().SetRotation(engine::Quat::Euler({-10, 30, 0}));
  const engine::Transform& r = road.transform();
  const Vec3 top = r.position() + r.up() * 0.5f;
  for (float along = -19; along <= 19; along += 0.5f) {
    for (float across : {-1.9f, 0.0f, 1.3f}) {
      const Vec3 onTop = top + r.forward() * along + r.right() * across;
      const Vec3 from = onTop + Vec3{0, 10 * r.up().y, 0};
      auto hit = physics.Raycast(from, {0, -1, 0}, 20);
      ASSERT_TRUE(hit) << along << " " << across;
      EXPECT_NEAR(hit->distance, 10 * r.up().y, 2e-4) << along << " " << across;
      EXPECT_NEAR((hit->normal - r.up()).Length(), 0, 1e-5);
      EXPECT_EQ(hit->collider.Get(), road.GetComponent<engine::Collider>());
    }
  }

  // A body of two boxes, the second turned 45 degrees about z: each ray names the child it meets.
  engine::GameObject& cart = Object("Cart", {30, 2, 0});
  cart.AddComponent<engine::RigidBody>().SetIsKinematic(true);
  engine::GameObject& left = Object("Left", {-2, 0, 0}, &cart);
  auto& leftBox = left.AddComponent<engine::BoxCollider>();
  leftBox.SetSize({2, 2, 2});
  engine::GameObject& right = Object("Right", {2, 0, 0}, &cart);
  right.transform().SetLocalEulerAngles({0, 0, 45});
  auto& rightBox = right.AddComponent<engine::BoxCollider>();
  rightBox.SetSize({2, 2, 2});
  // The turned box's top is its corner, sqrt(2) above its centre.
  const float corner = std::sqrt(2.0f);

  // An axis-aligned 2 x 1 x 2 pad whose top is at y = 0.
  engine::GameObject& pad = StaticBox("Pad", {0, -0.5f, 60}, {2, 1, 2});
  auto* padBox = pad.GetComponent<engine::Collider>();

  struct Case {
    const char* what;
    Vec3 from, direction;
    float maxDistance;
    const engine::Collider* collider;  // none: a miss
    float distance;
    Vec3 normal;
  };
  const Case cases[] = {
      {"the body's first box", {28, 10, 0}, {0, -1, 0}, 20, &leftBox, 7, {0, 1, 0}},
      {"the turned box's corner", {32, 10, 0}, {0, -1, 0}, 20, &rightBox, 8 - corner, {}},
      {"the turned box's face from the side", {40, 2, 0}, {-1, 0, 0}, 20, &rightBox, 8 - corner, {}},
      {"a centimetre inside the pad's edge", {0.99f, 5, 60}, {0, -1, 0}, 10, padBox, 5, {0, 1, 0}},
      {"a centimetre beyond it", {1.01f, 5, 60}, {0, -1, 0}, 10, nullptr, 0, {}},
      {"short of the pad", {0, 5, 60}, {0, -1, 0}, 4.99f, nullptr, 0, {}},
      {"along the pad's top, just above it", {-5, 0.001f, 60}, {1, 0, 0}, 10, nullptr, 0, {}},
      {"along the pad's middle", {-5, -0.5f, 60}, {1, 0, 0}, 10, padBox, 4, {-1, 0, 0}},
      {"slanting into the pad's side", {-3, 1.5f, 60}, {1, -1, 0}, 10, padBox, 2 * std::sqrt(2.0f), {-1, 0, 0}},
      {"from inside, out through the nearest face", {0, -0.02f, 60}, {0, 1, 0}, 10, nullptr, 0, {}},
      {"from inside, out through the far face", {0, -0.02f, 60}, {0, -1, 0}, 10, nullptr, 0, {}},
      {"from the body's box into its neighbour", {28, 2, 0}, {1, 0, 0}, 10, &rightBox, 4 - corner, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto hit = physics.Raycast(c.from, c.direction, c.maxDistance);
    if (!c.collider) {
      EXPECT_FALSE(hit);
      continue;
    }
    if (!hit) {
      ADD_FAILURE() << "no hit";
      continue;
    }
    EXPECT_EQ(hit->collider.Get()->name(), c.collider->name());
    EXPECT_NEAR(hit->distance, c.distance, 1e-4);
    if (c.normal.SqrLength() > 0) {
      EXPECT_NEAR((hit->normal - c.normal).Length(), 0, 1e-5);
    }
  }
}

TEST_F(PhysicsWorldTest, SphereCastAndOverlapSphere) {
  engine::GameObject& ground = Ground();
  engine::GameObject& box = DynamicBox("Box", {5, 0.5f, 0});

  // The distance is how far the sphere's centre travels: it stops 0.5 m above the ground, after
  // 9.5 m.
  auto hit = physics.SphereCast({0, 10, 0}, 0.5f, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3);
  EXPECT_EQ(hit->collider.Get(), ground.GetComponent<engine::Collider>());

  // This sphere spans y = 0.3 to 0.7, wholly inside the box, so containment counts as overlap. The
  // next one reaches down to -0.2 and also finds the ground.
  auto found = physics.OverlapSphere({5, 0.5f, 0}, 0.2f);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Get(), box.GetComponent<engine::Collider>());
  found = physics.OverlapSphere({5, 0.1f, 0}, 0.3f);
  EXPECT_EQ(found.size(), 2u);
}

TEST_F(PhysicsWorldTest, TriangleMeshRampCarriesABall) {
  // Both triangles are wound so that the cross product of their edges points up. The surface
  // height is z / 4: 4 m under the ball at z = 16, and 2.5 m where the ray comes down at z = 10.
  engine::GameObject& ramp = Object("Ramp", {0, 0, 0});
  // A 20 m slope rising 5 m along +Z, 4 m wide.
  ramp.AddComponent<engine::MeshCollider>().SetTriangles({{-2, 0, 0}, {2, 0, 0}, {2, 5, 20}, {-2, 5, 20}},
                                                         {0, 2, 1, 0, 3, 2});
  engine::GameObject& ball = Ball("Ball", {0, 4.5f, 16});
  Steps(120);
  EXPECT_LT(ball.transform().position().z, 14);
  EXPECT_GT(ball.transform().position().y, 0);
  auto hit = physics.Raycast({0, 10, 10}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 2.5f, 1e-3);
}

// Hashes every body's pose and velocities after a scripted run.
uint64_t RunScenario() {
  // Declared before the world so that it is destroyed after it: the listeners keep a pointer to
  // it.
  ContactJournal journal;
  engine::World world;
  engine::PhysicsWorld::Install(world);
  // Drives a kinematic body along x from a count of its own calls, not from a clock, so the path
  // is the same in each run. Call 1 aims at -5.96 and call 300 would aim at 6, which takes it
  // through the stack.
  struct Pusher : engine::Component {
    int step = 0;
    void FixedUpdate() override {
      auto* rb = GetComponent<engine::RigidBody>();
      ++step;
      rb->MovePosition({-6 + 0.04f * static_cast<float>(step), 0.5f, 0});
    }
  };
  auto& ground = world.CreateObject("Ground");
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
  ground.AddComponent<ContactLog>(&journal);
  std::vector<engine::RigidBody*> bodies;
  // Four columns, six layers: i = 23 is column 3, layer 5, at x = 1.8, y = 5.75. The small z
  // offsets, the yaw and the three alternating shapes keep the contacts uneven.
  for (int i = 0; i < 24; ++i) {
    auto& o = world.CreateObject("Box" + std::to_string(i));
    o.transform().SetPosition({static_cast<float>(i % 4) * 1.1f - 1.5f, 0.5f + static_cast<float>(i / 4) * 1.05f,
                               static_cast<float>(i % 3) * 0.01f});
    o.transform().SetRotation(engine::Quat::Euler(0, static_cast<float>(i) * 7, 0));
    if (i % 3 == 0)
      o.AddComponent<engine::SphereCollider>().SetRadius(0.45f);
    else if (i % 3 == 1)
      o.AddComponent<engine::BoxCollider>();
    else
      o.AddComponent<engine::CapsuleCollider>().SetHeight(1.0f);
    bodies.push_back(&o.AddComponent<engine::RigidBody>());
    o.AddComponent<ContactLog>(&journal);
  }
  auto& bike = world.CreateObject("Bike");
  bike.transform().SetPosition({4, 2, 0});
  bike.AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.8f, 2});
  auto& head = world.CreateObject("Head", &bike);
  head.transform().SetLocalPosition({0, 0.8f, -0.3f});
  head.AddComponent<engine::SphereCollider>().SetRadius(0.25f);
  // The order of this vector is the order of hashing: the 24 stacked bodies, then the bike, then
  // the pusher. The head adds a collider to the bike but has no entry of its own.
  bodies.push_back(&bike.AddComponent<engine::RigidBody>());
  bodies.back()->SetInertiaTensor({50, 40, 20});
  auto& zone = world.CreateObject("Zone");
  zone.transform().SetPosition({0, 1, 0});
  zone.AddComponent<engine::BoxCollider>().SetSize({3, 2, 3});
  zone.GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
  zone.AddComponent<ContactLog>(&journal);
  auto& pusher = world.CreateObject("Pusher");
  pusher.transform().SetPosition({-6, 0.5f, 0});
  pusher.AddComponent<engine::BoxCollider>();
  bodies.push_back(&pusher.AddComponent<engine::RigidBody>());
  bodies.back()->SetIsKinematic(true);
  pusher.AddComponent<Pusher>();

  for (int i = 0; i < 300; ++i) {
    // One kick in mid-run, at a fixed step, to the sphere in the bottom layer of the last column.
    if (i == 100) bodies[3]->AddForceAtPosition({0, 3, 2}, bodies[3]->position(), engine::ForceMode::VelocityChange);
    world.Step();
  }
  uint64_t h = 1469598103934665603ull;
  // Multiplying after each byte makes the hash depend on order as well as on content.
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  for (engine::RigidBody* rb : bodies) {
    const engine::Vec3 p = rb->position(), v = rb->velocity(), w = rb->angularVelocity();
    const engine::Quat q = rb->rotation();
    // Raw bytes are hashed instead of comparing with a tolerance, so a difference in the last bit
    // of a float changes the result; even 0 and -0 differ.
    mix(&p, sizeof p);
    mix(&q, sizeof q);
    mix(&v, sizeof v);
    mix(&w, sizeof w);
  }
  // The messages count too: the same final poses reached through a different sequence of contacts
  // would not match.
  for (const std::string& line : journal.lines) mix(line.data(), line.size());
  EXPECT_TRUE(journal.faults.empty()) << journal.faults.front();
  // Guards against an empty success: two runs in which nothing touched would also agree.
  EXPECT_GT(journal.lines.size(), 100u);
  return h;
}

// Both runs share one process, so state that leaked from the first world into the second could
// show up here as a different hash.
TEST(PhysicsDeterminism, TwoFreshWorldsEndBitIdentical) {
  const uint64_t first = RunScenario();
  const uint64_t second = RunScenario();
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace airtime::test
