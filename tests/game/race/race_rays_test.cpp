// Rays, sphere casts and overlaps find what they may meet in grids kept of
// the objects' bounds; the broadphase's own walk must give the very same hits, on
// a real course with the bikes racing over it.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicles/bike_autopilot.h"
#include "tests/game/race/race_fixture.h"

namespace airtime::test {
namespace {

using engine::Vec3;

struct Ray {
  Vec3 origin, direction;
  float length = 0;
  float radius = 0;  // above 0: a sphere cast
  uint32_t layers = engine::kAllLayers;
  bool triggers = false;
  const engine::RigidBody* ignore = nullptr;
};

TEST(RaceRays, TheGridsMeetWhatTheBroadphaseWalkMeets) {
  RaceGame g(9);
  engine::PhysicsWorld& physics = *engine::PhysicsWorld::Of(g.world());
  if (auto* pilot = g.bike().GetComponent<engine::BikeAutopilot>()) pilot->SetEnabled(true);
  ASSERT_GE(g.manager().AICar.size(), 5u);
  std::vector<engine::GameObject*> riders{&g.bike()};
  for (auto& car : g.manager().AICar) riders.push_back(car.Get());
  const auto& path = g.rider().path;
  ASSERT_FALSE(path.empty());
  std::mt19937 rng(24);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  int hits = 0, bodyHits = 0, ties = 0, overlaps = 0;
  std::vector<engine::Collider*> statics;
  for (engine::Collider* c : g.world().FindObjectsOfType<engine::Collider>())
    if (!c->attachedRigidbody() && !c->isTrigger()) statics.push_back(c);
  ASSERT_GT(statics.size(), 20u);
  // Through the start's hold and into the race, so the bikes are spread out and moving.
  for (int moment = 0; moment < 6; ++moment) {
    g.game->Frames(120);
    // Now and then a piece of the course moves, as a script may move one.
    if (moment % 2 == 1) {
      engine::Transform& piece = statics[pick(statics.size())]->transform();
      piece.SetPosition(piece.position() + Vec3{uniform(-1, 1), uniform(-0.5f, 0.5f), uniform(-1, 1)});
    }
    for (int i = 0; i < 3000; ++i) {
      Ray ray;
      // Wheel rays down from beside a bike, and rays anywhere along the road, now and then long ones.
      const bool nearRider = i % 2 == 0;
      const Vec3 base = nearRider ? riders[pick(riders.size())]->transform().position()
                                  : path[pick(path.size())]->transform().position();
      const float spread = nearRider ? 1.0f : 12.0f;
      ray.origin = base + Vec3{uniform(-spread, spread), nearRider ? uniform(0.5f, 3) : uniform(-1, 3),
                               uniform(-spread, spread)};
      const bool wheel = i % 4 != 0;
      ray.direction = wheel ? Vec3{uniform(-0.3f, 0.3f), -1, uniform(-0.3f, 0.3f)}
                            : Vec3{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
      if (ray.direction.SqrLength() < 1e-4f) ray.direction = Vec3::Up();
      ray.length = i % 17 == 0 ? uniform(50, 800) : uniform(0.3f, 4);
      if (i % 7 == 0) ray.layers = 1u << pick(8);
      ray.triggers = i % 5 == 0;
      if (i % 6 == 0) ray.ignore = riders[pick(riders.size())]->GetComponent<engine::RigidBody>();
      // A third are sweeps of a sphere, as the cameras keep clear of the course.
      if (i % 3 == 2) ray.radius = uniform(0.1f, 0.8f);
      auto cast = [&](bool grids) {
        physics.SetRayGrids(grids);
        return ray.radius > 0
                   ? physics.SphereCast(ray.origin, ray.radius, ray.direction, ray.length, ray.layers, ray.triggers,
                                        ray.ignore)
                   : physics.Raycast(ray.origin, ray.direction, ray.length, ray.layers, ray.triggers, ray.ignore);
      };
      if (i % 3 == 1) {
        // And what a sphere there overlaps, as the cameras ask.
        const float r = uniform(0.2f, 3);
        physics.SetRayGrids(false);
        const auto all = physics.OverlapSphere(ray.origin, r, ray.layers, ray.triggers);
        physics.SetRayGrids(true);
        EXPECT_EQ(all, physics.OverlapSphere(ray.origin, r, ray.layers, ray.triggers))
            << "overlap at " << engine::ToString(ray.origin) << " radius " << r;
        overlaps += all.empty() ? 0 : 1;
      }
      const std::optional<engine::RaycastHit> walked = cast(false), gridded = cast(true);
      SCOPED_TRACE(testing::Message() << "moment " << moment << " ray " << i << " from " << engine::ToString(ray.origin)
                                      << " along " << engine::ToString(ray.direction) << " for " << ray.length
                                      << " radius " << ray.radius);
      ASSERT_EQ(walked.has_value(), gridded.has_value());
      if (!walked) continue;
      ++hits;
      bodyHits += walked->rigidbody ? 1 : 0;
      EXPECT_EQ(walked->distance, gridded->distance);
      // Two shapes met at the very same distance (a sphere starting against
      // two road boxes meets both at once): either is the hit.
      if (walked->collider != gridded->collider) {
        ++ties;
        continue;
      }
      EXPECT_EQ(walked->point, gridded->point);
      EXPECT_EQ(walked->normal, gridded->normal);
      EXPECT_EQ(walked->rigidbody, gridded->rigidbody);
    }
  }
  // The rays met the road and the bikes, not only the air.
  EXPECT_GT(hits, 3000);
  EXPECT_GT(bodyHits, 500);
  EXPECT_GT(overlaps, 1000);
  RecordProperty("ties", ties);
}

}  // namespace
}  // namespace airtime::test
