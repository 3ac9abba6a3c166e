// The AI driver on a bike with its look-ahead on: the bars stay straight in
// the air (a bike steered there lands crossed up), where the plain aim at the
// next waypoint, for cars, steers anyway.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/vehicle_builder.h"
#include "engine/vehicles/waypoint_container.h"
#include "tests/engine/vehicles/vehicle_world.h"

namespace airtime::test {
namespace {

using engine::Vec3;

// A straight along +Z, then a right-hand quarter circle of radius 25 m, waypoints every 2 m.
engine::WaypointContainer& Bend(engine::World& world) {
  engine::GameObject& route = world.CreateObject("Route");
  auto add = [&](Vec3 p) { world.CreateObject("Waypoint", &route).transform().SetPosition(p); };
  for (int i = 1; i <= 20; ++i) add({0, 0, 2.0f * static_cast<float>(i)});
  for (int i = 1; i <= 20; ++i) {
    const float a = engine::kPi / 2 * static_cast<float>(i) / 20;
    add({25 - 25 * std::cos(a), 0, 40 + 25 * std::sin(a)});
  }
  for (int i = 1; i <= 15; ++i) add({25 + 2.0f * static_cast<float>(i), 0, 65});
  auto& container = route.AddComponent<engine::WaypointContainer>();
  container.CollectChildren();
  return container;
}

engine::AIDriver& Rider(engine::World& world, Vec3 at, engine::WaypointContainer& route) {
  engine::GameObject& bike = engine::BuildBike(world, "Opponent", at);
  bike.GetComponent<engine::BikeController>()->usePlayerInput = false;
  auto& ai = bike.AddComponent<engine::AIDriver>();
  ai.waypointsContainer = route;
  ai.maximumSpeed = 45;  // km/h: 12.5 m/s, about what a 25 m bend allows
  ai.lookAheadPerSpeed = 0.5f;
  return ai;
}

TEST(AIDriverOnABike, LeavesTheBarsStraightInTheAir) {
  VehicleWorld v;
  engine::WaypointContainer& route = Bend(v.world);
  engine::AIDriver& ai = Rider(v.world, {-20, 60, 0}, route);
  v.Run(0.1f);
  EXPECT_EQ(ai.GetComponent<engine::BikeController>()->command().steer, 0.0f);
  ai.lookAheadPerSpeed = 0;
  v.Run(0.1f);
  EXPECT_GT(std::abs(ai.GetComponent<engine::BikeController>()->command().steer), 0.5f)
      << "the car's aim steers anyway";
}

}  // namespace
}  // namespace airtime::test
