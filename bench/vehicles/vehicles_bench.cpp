// Vehicles in whole frames of the engine loop (one fixed step each): one
// bike riding the validation course on the autopilot, and a derby arena of
// AI cars. The counter sim_s_per_s is simulated seconds per wall second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/tween_system.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/bike_autopilot.h"
#include "engine/vehicles/vehicle_builder.h"
#include "engine/vehicles/waypoint_container.h"
#include "tests/engine/vehicles/test_course.h"

namespace {

using airtime::test::AddBox;
using airtime::test::AddFloor;
using engine::GameObject;
using engine::Vec3;

// The library divides this counter by the time it measured for the loop. The product holds only
// while each timed iteration takes exactly one step of dt: 5000 iterations at a dt of 0.02 are 100
// simulated seconds, which read as 50 if the loop took 2 seconds.
void SimulatedRate(benchmark::State& state, float dt) {
  state.counters["sim_s_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * dt, benchmark::Counter::kIsRate);
}

void BM_BikeCourseAutopilot(benchmark::State& state) {
  engine::World world;
  engine::PhysicsWorld::Install(world);
  engine::TweenSystem::Of(world);
  const airtime::test::Course course = airtime::test::BuildCourse(
      world, {{40, 12, 3, 10, 3, 20}, {40, 14, 4, 14, 4, 25}, {40, 14, 5, 22, 1.5f, 25}}, 30, 90);
  GameObject& bike = engine::BuildBike(world, "Bike", {0, 0, 0});
  auto& autopilot = bike.AddComponent<engine::BikeAutopilot>();
  autopilot.targetSpeed = 18;
  autopilot.SetPath(course.path);
  world.input().autopilot = true;
  auto& body = *bike.GetComponent<engine::RigidBody>();
  int laps = 0;
  for (auto _ : state) {
    world.Step();
    if (autopilot.finished()) {
      // Back to the start for another run of the course.
      bike.transform().SetPositionAndRotation({0, 0, 0}, {});
      body.SetVelocity(Vec3::Zero());
      body.SetAngularVelocity(Vec3::Zero());
      autopilot.SetPath(course.path);
      ++laps;
    }
  }
  SimulatedRate(state, world.time().fixedDeltaTime);
  state.counters["course_runs"] = laps;
}
BENCHMARK(BM_BikeCourseAutopilot)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One race opponent: a bike ridden by the AI driver (aiming ahead along its
// route) round the same course, looping; one step per iteration.
void BM_BikeAIDriver(benchmark::State& state) {
  engine::World world;
  engine::PhysicsWorld::Install(world);
  engine::TweenSystem::Of(world);
  const airtime::test::Course course = airtime::test::BuildCourse(
      world, {{40, 12, 3, 10, 3, 20}, {40, 14, 4, 14, 4, 25}, {40, 14, 5, 22, 1.5f, 25}}, 30, 90);
  GameObject& route = world.CreateObject("Route");
  for (const Vec3& p : course.path) world.CreateObject("Waypoint", &route).transform().SetPosition(p);
  auto& container = route.AddComponent<engine::WaypointContainer>();
  container.CollectChildren();
  GameObject& bike = engine::BuildBike(world, "Opponent", {0, 0, 0});
  bike.GetComponent<engine::BikeController>()->usePlayerInput = false;
  auto& ai = bike.AddComponent<engine::AIDriver>();
  ai.waypointsContainer = container;
  ai.maximumSpeed = 60;
  ai.lookAheadPerSpeed = 0.5f;
  for (auto _ : state) world.Step();
  SimulatedRate(state, world.time().fixedDeltaTime);
  state.counters["waypoints_passed"] = ai.waypointsPassed();
}
BENCHMARK(BM_BikeAIDriver)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DerbyArena(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  engine::World world;
  engine::PhysicsWorld::Install(world);
  AddFloor(world, {0, 0, 0}, 400);
  constexpr float kHalf = 60;
  for (float s : {-1.0f, 1.0f}) {
    AddBox(world, {s * kHalf, 1.5f, 0}, {1, 3, 2 * kHalf});
    AddBox(world, {0, 1.5f, s * kHalf}, {2 * kHalf, 3, 1});
  }
  // Four loops of eight waypoints, each car on one of them.
  std::vector<engine::WaypointContainer*> routes;
  for (int r = 0; r < 4; ++r) {
    GameObject& route = world.CreateObject("Route");
    const float radius = 20.0f + 8.0f * static_cast<float>(r);
    for (int i = 0; i < 8; ++i) {
      const float a = (static_cast<float>(i) * 45 + static_cast<float>(r) * 20) * engine::kDeg2Rad;
      world.CreateObject("Waypoint", &route).transform().SetPosition({radius * std::sin(a), 0, radius * std::cos(a)});
    }
    auto& container = route.AddComponent<engine::WaypointContainer>();
    container.CollectChildren();
    routes.push_back(&container);
  }
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(cars))));
  for (int k = 0; k < cars; ++k) {
    const float x = (static_cast<float>(k % side) - 0.5f * static_cast<float>(side - 1)) * 8.0f;
    const float z = (static_cast<float>(k / side) - 0.5f * static_cast<float>(side - 1)) * 8.0f;
    GameObject& car = engine::BuildCar(world, "opponent Car", {x, 0, z});
    car.GetComponent<engine::CarController>()->usePlayerInput = false;
    auto& ai = car.AddComponent<engine::AIDriver>();
    ai.waypointsContainer = *routes[static_cast<size_t>(k % 4)];
    ai.derby = true;
    ai.maximumSpeed = 60;
  }
  for (int i = 0; i < 120; ++i) world.Step();  // off the grid and mixing
  for (auto _ : state) world.Step();
  SimulatedRate(state, world.time().fixedDeltaTime);
}
BENCHMARK(BM_DerbyArena)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Errors still get through; lower levels would clutter the benchmark's output.
  spdlog::set_level(spdlog::level::err);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
