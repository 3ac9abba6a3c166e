#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>

#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

// Every object's world pose, bit for bit, folded into one number.
uint64_t WorldHash(engine::World& world) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](float f) {
    h ^= std::bit_cast<uint32_t>(f);
    h *= 1099511628211ull;
  };
  std::function<void(engine::GameObject&)> visit = [&](engine::GameObject& o) {
    const engine::Vec3 p = o.transform().position();
    const engine::Quat q = o.transform().rotation();
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) mix(f);
    for (engine::GameObject* c : o.children()) visit(*c);
  };
  for (engine::GameObject* root : world.RootObjects()) visit(*root);
  return h;
}

uint64_t RideAndHash() {
  SceneTestOptions options;
  options.seed = 42;
  options.keys = {{"CurrentLevel", 5}, {"SelectedVehicle", 1}, {"car1", 1}};
  options.ads.outcome = engine::AdsOutcome::kNoFill;
  SceneTestContext game(options);
  EXPECT_TRUE(game.Load("2"));
  game.world().input().autopilot = true;
  game.Frames(1);
  engine::GameObject* bike = game.world().FindWithTag("Player");
  EXPECT_NE(bike, nullptr);
  const engine::Vec3 start = bike ? bike->transform().position() : engine::Vec3{};
  game.Seconds(20);
  if (bike) {
    EXPECT_GT(engine::Distance(start, bike->transform().position()), 50.0f) << "the ride must go somewhere";
  }
  return WorldHash(game.world());
}

// The same inputs give the same world: a career level ridden by the autopilot
// for 20 s, twice, in fresh worlds.
TEST(Determinism, TheSameRideGivesTheSameWorldBitForBit) {
  const uint64_t first = RideAndHash();
  EXPECT_EQ(first, RideAndHash());
}

}  // namespace
}  // namespace airtime::test
