#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace airtime::test {
namespace {

using engine::Quat;
using engine::Vec3;

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, EulerAnglesRoundTripIntoZeroTo360) {
  struct Case {
    Vec3 in, out;
  };
  const Case cases[] = {{{0, 0, 0}, {0, 0, 0}},          {{30, 45, 60}, {30, 45, 60}}, {{-10, 0, 0}, {350, 0, 0}},
                        {{0, -90, 0}, {0, 270, 0}},      {{0, 0, 180}, {0, 0, 180}},   {{10, 370, 20}, {10, 10, 20}},
                        {{80, 200, 300}, {80, 200, 300}}};
  for (auto& c : cases) {
    SCOPED_TRACE(engine::ToString(c.in));
    ExpectNear(Quat::Euler(c.in).EulerAngles(), c.out);
  }
  // Euler order: Z first, then X, then Y.
  Vec3 v = Quat::Euler(90, 90, 0) * Vec3::Forward();
  ExpectNear(v, {0, -1, 0});
  ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), {1, 0, 0});
}

TEST(Transform, ParentingKeepsTheWorldPoseWhenAsked) {
  engine::World world;
  auto& parent = world.CreateObject("Parent");
  parent.transform().SetPosition({5, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  auto& child = world.CreateObject("Child");
  child.transform().SetPosition({5, 1, 4});
  child.transform().SetParent(&parent.transform());
  ExpectNear(child.transform().position(), {5, 1, 4});
  ExpectNear(child.transform().lossyScale(), {1, 1, 1});
  // The child is (0, 1, 4) away from the parent. Undoing the yaw of 90 degrees makes this (-4, 1,
  // 0), and dividing by the scale of 2 gives (-2, 0.5, 0).
  ExpectNear(child.transform().localPosition(), {-2, 0.5f, 0});
  parent.transform().Translate({0, 10, 0});
  ExpectNear(child.transform().position(), {5, 11, 4});
  // Passing false keeps the local values instead of the world pose, so the old local position
  // becomes the world position.
  child.transform().SetParent(nullptr, false);
  ExpectNear(child.transform().position(), {-2, 0.5f, 0});
}

// A long chain: every level's world pose, each worked out from its parent's.
TEST(Transform, DeepChainsGiveTheWorldPoseOfEveryLevel) {
  engine::World world;
  engine::GameObject* top = &world.CreateObject("Level0");
  top->transform().SetPosition({0, 100, 0});
  std::vector<engine::GameObject*> chain{top};
  for (int i = 1; i <= 70; ++i) {
    auto& o = world.CreateObject("Level" + std::to_string(i), chain.back());
    // Each level steps 1 along its parent's x and turns a quarter about y every 4 levels.
    o.transform().SetLocalPosition({1, 0, 0});
    if (i % 4 == 0) o.transform().SetLocalEulerAngles({0, 90, 0});
    chain.push_back(&o);
  }
  Vec3 expected{0, 100, 0};
  Quat turn = Quat::Identity();
  for (int i = 1; i <= 70; ++i) {
    // The position is advanced before the turn is updated, because a level's own rotation moves
    // only what lies below it. Level 4 is at (4, 100, 0), and level 5, the first to feel the turn,
    // at (4, 100, -1).
    expected = expected + turn * Vec3{1, 0, 0};
    if (i % 4 == 0) turn = turn * Quat::Euler(0, 90, 0);
    SCOPED_TRACE(i);
    const engine::Transform& t = chain[static_cast<size_t>(i)]->transform();
    ExpectNear(t.position(), expected);
    ExpectNear(t.TransformPoint({0, 0, 2}), expected + turn * Vec3{0, 0, 2});
    ExpectNear(t.InverseTransformPoint(expected + turn * Vec3{3, 0, 0}), {3, 0, 0});
  }
}

// A world pose is kept until the transform or an ancestor changes: after each
// change every level reads what a hierarchy built afresh with the same local
// values reads.
TEST(Transform, KeptWorldPosesFollowEveryChangeAbove) {
  struct Case {
    const char* what;
    void (*change)(engine::Transform& grand, engine::Transform& parent, engine::Transform& child,
                   engine::Transform& elsewhere);
  };
  const Case cases[] = {
      {"grandparent moved",
       [](auto& g, auto&, auto&, auto&) {
         g.SetPosition({3, -2, 7});
       }},
      {"grandparent turned about its axes",
       [](auto& g, auto&, auto&, auto&) {
         g.Rotate({0, 30, 10});
       }},
      {"parent turned",
       [](auto&, auto& p, auto&, auto&) {
         p.SetLocalEulerAngles({20, 0, 45});
       }},
      {"parent scaled",
       [](auto&, auto& p, auto&, auto&) {
         p.SetLocalScale({2, 1, 0.5f});
       }},
      {"parent looking at a point",
       [](auto&, auto& p, auto&, auto&) {
         p.LookAt({10, 4, -3});
       }},
      {"child placed in world space",
       [](auto&, auto&, auto& c, auto&) {
         c.SetPositionAndRotation({1, 1, 1}, engine::Quat::Euler(0, 0, 90));
       }},
      {"child moved under another root", [](auto&, auto&, auto& c, auto& e) { c.SetParent(&e); }},
      {"child moved under another root as it was", [](auto&, auto&, auto& c, auto& e) { c.SetParent(&e, false); }},
      {"child moved to the top", [](auto&, auto&, auto& c, auto&) { c.SetParent(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::World world;
    engine::GameObject& grand = world.CreateObject("Grand");
    grand.transform().SetPosition({1, 2, 3});
    grand.transform().SetEulerAngles({0, 90, 0});
    engine::GameObject& parent = world.CreateObject("Parent", &grand);
    parent.transform().SetLocalPosition({0, 1, 2});
    parent.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
    engine::GameObject& child = world.CreateObject("Child", &parent);
    child.transform().SetLocalPosition({1, 0, 0});
    child.transform().SetLocalEulerAngles({0, 0, 30});
    engine::GameObject& leaf = world.CreateObject("Leaf", &child);
    leaf.transform().SetLocalPosition({0, 0, 1});
    engine::GameObject& elsewhere = world.CreateObject("Elsewhere");
    elsewhere.transform().SetPosition({-5, 0, 0});
    elsewhere.transform().SetEulerAngles({90, 0, 0});
    const std::vector<engine::GameObject*> all{&grand, &parent, &child, &leaf, &elsewhere};
    for (engine::GameObject* o : all) (void)o->transform().position();  // every pose kept

    c.change(grand.transform(), parent.transform(), child.transform(), elsewhere.transform());

    for (engine::GameObject* o : all) {
      SCOPED_TRACE(o->name());
      // The same chain of local values, built afresh.
      std::vector<const engine::Transform*> up;
      for (const engine::Transform* t = &o->transform(); t; t = t->parent()) up.insert(up.begin(), t);
      engine::GameObject* copy = nullptr;
      for (const engine::Transform* t : up) {
        copy = &world.CreateObject("Copy", copy);
        copy->transform().SetLocalPosition(t->localPosition());
        copy->transform().SetLocalRotation(t->localRotation());
        copy->transform().SetLocalScale(t->localScale());
      }
      const engine::Transform& kept = o->transform();
      const engine::Transform& fresh = copy->transform();
      ExpectNear(kept.position(), fresh.position(), 1e-5f);
      ExpectNear(kept.forward(), fresh.forward(), 1e-5f);
      ExpectNear(kept.up(), fresh.up(), 1e-5f);
      ExpectNear(kept.lossyScale(), fresh.lossyScale(), 1e-5f);
      ExpectNear(kept.InverseTransformPoint({2, 2, 2}), fresh.InverseTransformPoint({2, 2, 2}), 1e-4f);
    }
  }
}

// A parent whose component moves it while being deleted: its children are
// gone by then and must not be reached through the parent (the sanitizer
// build catches a reach into a deleted child).
TEST(Transform, AParentMovedWhileDeletedReachesNoDeletedChild) {
  struct MovesOnDelete : engine::Component {
    ~MovesOnDelete() override { transform().SetPosition({9, 9, 9}); }
  };
  engine::World world;
  engine::GameObject& parent = world.CreateObject("Parent");
  parent.AddComponent<MovesOnDelete>();
  engine::GameObject& child = world.CreateObject("Child", &parent);
  child.transform().SetLocalPosition({1, 0, 0});
  (void)child.transform().position();  // both poses kept
  world.Destroy(parent);
  world.Step();
  EXPECT_EQ(world.Find("Parent"), nullptr);
  EXPECT_EQ(world.Find("Child"), nullptr);
}

TEST(Transform, ParentingUnderAnInactiveParentDeactivates) {
  engine::World world;
  auto& off = world.CreateObject("Off");
  off.SetActive(false);
  auto& o = world.CreateObject("O");
  o.transform().SetParent(&off.transform());
  EXPECT_FALSE(o.activeInHierarchy());
  // The object's own active flag was not touched by the inactive parent, so leaving that parent
  // makes it active again.
  o.transform().SetParent(nullptr);
  EXPECT_TRUE(o.activeInHierarchy());
}

TEST(Transform, RefusesCyclesAndBadLayers) {
  engine::World world;
  auto& a = world.CreateObject("A");
  auto& b = world.CreateObject("B", &a);
  // B is already a child of A, so this would close a loop. It is refused, and the last check shows
  // B still under A.
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(a.parent(), nullptr);
  a.SetLayer(8);
  // 32 and -1 are both out of range and leave the layer at 8.
  a.SetLayer(32);
  a.SetLayer(-1);
  EXPECT_EQ(a.layer(), 8);
  EXPECT_EQ(a.transform().GetChild(3), nullptr);
  EXPECT_EQ(a.transform().Find("B"), &b.transform());
}

}  // namespace
}  // namespace airtime::test
