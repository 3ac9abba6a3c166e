// Our physics step against a bare Bullet world holding the same bodies with
// the same settings, scene by scene, in the same run. Each iteration builds
// both scenes afresh and times the same window of steps in each.
//
// Counters: ours_us and bare_us per step (ours is a whole World::Step, the
// frame the game pays for), ratio = ours / bare; layer_us and layer_ratio for
// PhysicsWorld::FixedStep alone (no frame loop); sim_per_wall = simulated
// seconds per wall-clock second for ours, same_sim = 1 when both runs ended
// bit-identical (the ratio then measures our overhead alone).

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct SceneSpec {
  const char* name;
  int columns;    // per side of the grid
  int height;     // boxes per column
  int skipSteps;  // run untimed first
  int timedSteps;
  int triggers;  // trigger slabs the pile falls through, with listeners
};

const SceneSpec kScenes[] = {
    {"pile_100", 5, 4, 0, 240, 0},
    {"pile_1000", 10, 10, 0, 240, 0},
    {"pile_1000_late", 10, 10, 480, 60, 0},      // a big pile keeps shifting; still awake
    {"resting_1024_asleep", 32, 1, 300, 60, 0},  // Bullet idles; our per-step cost shows
    {"rain_400_through_triggers", 20, 1, 0, 180, 4},
};

struct Placement {
  btVector3 position;
  float yaw;
};

std::vector<Placement> Layout(const SceneSpec& s) {
  std::vector<Placement> out;
  for (int x = 0; x < s.columns; ++x)
    for (int z = 0; z < s.columns; ++z)
      for (int y = 0; y < s.height; ++y) {
        const float fx = static_cast<float>(x), fz = static_cast<float>(z), fy = static_cast<float>(y);
        const float rain = s.triggers > 0 ? 6.0f + 0.5f * static_cast<float>((x * 7 + z * 3) % 11) : 0.0f;
        out.push_back({btVector3(1.6f * (fx - 0.5f * static_cast<float>(s.columns)), 0.5f + 1.02f * fy + rain,
                                 1.6f * (fz - 0.5f * static_cast<float>(s.columns))),
                       5.0f * fx + 3.0f * fz + 11.0f * fy});
      }
  return out;
}

float Slab(int i) { return 1.5f + 1.2f * static_cast<float>(i); }

class Listener : public engine::Component {
 public:
  int count = 0;
  void OnTriggerEnter(engine::Component&) override { ++count; }
  void OnTriggerExit(engine::Component&) override { ++count; }
  void OnCollisionEnter(const engine::Collision&) override { ++count; }
};

// --- ours -------------------------------------------------------------------------

struct OurScene {
  std::unique_ptr<engine::World> world;
  explicit OurScene(const SceneSpec& s) : world(std::make_unique<engine::World>()) {
    engine::PhysicsWorld::Install(*world);
    auto& ground = world->CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({200, 1, 200});
    for (int i = 0; i < s.triggers; ++i) {
      auto& zone = world->CreateObject("Zone");
      zone.transform().SetPosition({0, Slab(i), 0});
      auto& box = zone.AddComponent<engine::BoxCollider>();
      box.SetSize({100, 0.2f, 100});
      box.SetIsTrigger(true);
      zone.AddComponent<Listener>();
    }
    for (const Placement& p : Layout(s)) {
      auto& o = world->CreateObject("Box");
      o.transform().SetPositionAndRotation({p.position.x(), p.position.y(), p.position.z()},
                                           engine::Quat::Euler(0, p.yaw, 0));
      o.AddComponent<engine::BoxCollider>();
      o.AddComponent<engine::RigidBody>();
      if (s.triggers) o.AddComponent<Listener>();
    }
  }
  void Step() { world->Step(); }
  double Awake() const {
    double awake = 0, all = 0;
    for (auto* rb : world->FindObjectsOfType<engine::RigidBody>()) {
      awake += rb->IsSleeping() ? 0 : 1;
      all += 1;
    }
    return awake / all;
  }
  double Checksum() const {
    double sum = 0;
    for (auto* rb : world->FindObjectsOfType<engine::RigidBody>()) sum += rb->position().y + 0.001 * rb->position().x;
    return sum;
  }
};

// The same, stepping the physics service alone (no frame, no component hooks).
struct OurLayerScene : OurScene {
  engine::PhysicsWorld* physics;
  explicit OurLayerScene(const SceneSpec& s) : OurScene(s), physics(engine::PhysicsWorld::Of(*world)) {}
  void Step() {
    physics->FixedStep(kDt);
    physics->AfterFixedStep();
  }
};

// --- bare Bullet, same settings as the physics layer -------------------------------

struct BareScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(100, 0.5f, 100)};
  btBoxShape slabShape{btVector3(50, 0.1f, 50)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  btCollisionObject ground;
  std::vector<std::unique_ptr<btCollisionObject>> slabs;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  explicit BareScene(const SceneSpec& s) {
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    dynamics.setForceUpdateAllAabbs(false);
    groundShape.setMargin(0.04f);
    boxShape.setMargin(0.04f);
    slabShape.setMargin(0.04f);
    // Added in the order the physics layer adds them (bodies, then static
    // objects), so that both runs are the same simulation.
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    for (const Placement& p : Layout(s)) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
      auto body = std::make_unique<btRigidBody>(info);
      const engine::Quat q = engine::Quat::Euler(0, p.yaw, 0).Normalized();
      body->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), p.position));
      body->setInterpolationWorldTransform(body->getWorldTransform());
      body->setFriction(std::sqrt(0.6f));
      body->setDamping(0, 1 - std::exp(-0.05f));
      body->setSleepingThresholds(0.05f, 0.05f);
      dynamics.addRigidBody(body.get(), 1, -1);
      bodies.push_back(std::move(body));
    }
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    ground.setFriction(std::sqrt(0.6f));
    ground.forceActivationState(ISLAND_SLEEPING);
    dynamics.addCollisionObject(&ground, 1, -1);
    for (int i = 0; i < s.triggers; ++i) {
      auto zone = std::make_unique<btCollisionObject>();
      zone->setCollisionShape(&slabShape);
      zone->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, Slab(i), 0)));
      zone->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      zone->forceActivationState(DISABLE_DEACTIVATION);
      dynamics.addCollisionObject(zone.get(), 1, -1);
      slabs.push_back(std::move(zone));
    }
  }
  double Awake() const { return 0; }
  double Checksum() const {
    double sum = 0;
    for (auto& b : bodies)
      sum += b->getWorldTransform().getOrigin().y() + 0.001 * b->getWorldTransform().getOrigin().x();
    return sum;
  }
  ~BareScene() {
    for (auto& b : bodies) dynamics.removeRigidBody(b.get());
    for (auto& z : slabs) dynamics.removeCollisionObject(z.get());
    dynamics.removeCollisionObject(&ground);
  }
  void Step() { dynamics.stepSimulation(kDt, 0); }
};

// Seconds per step over the timed window; `checksum` sums the final heights.
template <class Scene>
double TimeWindow(const SceneSpec& s, double& checksum, double& awake) {
  auto scene = std::make_unique<Scene>(s);
  for (int i = 0; i < s.skipSteps; ++i) scene->Step();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < s.timedSteps; ++i) scene->Step();
  const auto end = std::chrono::steady_clock::now();
  checksum = scene->Checksum();
  awake = scene->Awake();
  return std::chrono::duration<double>(end - start).count() / s.timedSteps;
}

void BM_Scene(benchmark::State& state, SceneSpec entry) {
  double ours = 0, layer = 0, bare = 0, ourSum = 0, layerSum = 0, bareSum = 0, awake = 0, unused = 0;
  int n = 0;
  for (auto _ : state) {
    // Alternate the order so neither side always runs on a warm cache.
    if (n % 2 == 0) {
      ours += TimeWindow<OurScene>(entry, ourSum, awake);
      bare += TimeWindow<BareScene>(entry, bareSum, unused);
      layer += TimeWindow<OurLayerScene>(entry, layerSum, unused);
    } else {
      layer += TimeWindow<OurLayerScene>(entry, layerSum, unused);
      bare += TimeWindow<BareScene>(entry, bareSum, unused);
      ours += TimeWindow<OurScene>(entry, ourSum, awake);
    }
    ++n;
    state.SetIterationTime(ours / n);
  }
  ours /= n;
  layer /= n;
  bare /= n;
  state.counters["bodies"] = static_cast<double>(entry.columns * entry.columns * entry.height);
  state.counters["ours_us"] = ours * 1e6;
  state.counters["bare_us"] = bare * 1e6;
  state.counters["ratio"] = ours / bare;
  state.counters["layer_us"] = layer * 1e6;
  state.counters["layer_ratio"] = layer / bare;
  state.counters["sim_per_wall"] = kDt / ours;
  // 1 when both ran the very same simulation, so the ratio is pure overhead.
  state.counters["awake"] = awake;  // share of bodies awake at the end of the window
  state.counters["same_sim"] = ourSum == bareSum && layerSum == bareSum ? 1 : 0;
}

const bool kRegistered = [] {
  for (const SceneSpec& s : kScenes)
    benchmark::RegisterBenchmark(s.name, BM_Scene, s)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(4);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
