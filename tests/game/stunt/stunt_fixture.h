#pragma once
// Shared helpers for the stunt tests: a game loaded into a stunt scene, the
// manager and bike it spawned, trigger zones entered as the physics layer
// would report them, and the analytics events sent.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "game/progress/progress_keys.h"
#include "game/scenes/stunt_scenes.h"
#include "game/stunt/ingame_manager.h"
#include "game/stunt/levels_handler_new.h"
#include "game/stunt/old_bike_flag.h"
#include "game/stunt/player_script.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {

// Stands in for the collider the physics layer passes to OnTriggerEnter.
class ZoneCollider : public engine::Component {};

using Keys = std::vector<std::pair<std::string, int32_t>>;

// A game in one stunt scene after its first frame.
class StuntGame {
 public:
  explicit StuntGame(std::string_view scene, Keys keys = {}, int memoryMb = 4096, bool online = true) {
    SceneTestOptions options;
    options.keys = std::move(keys);
    options.device.systemMemoryMb = memoryMb;
    options.device.internetReachable = online;
    game = std::make_unique<SceneTestContext>(std::move(options));
    EXPECT_TRUE(game->Load(scene)) << scene;
  }

  // Runs the first frame (every Start); `beforeStart` may adjust the scene first.
  template <class F>
  StuntGame& Begin(F beforeStart) {
    beforeStart(PendingManager());
    game->Frames(1);
    return *this;
  }
  StuntGame& Begin() {
    return Begin([](IngameManager&) {});
  }

  IngameManager& PendingManager() const { return *world().FindObjectOfType<IngameManager>(); }
  IngameManager& manager() const {
    IngameManager* m = IngameManager::instance.Get();
    EXPECT_NE(m, nullptr);
    return *m;
  }
  engine::GameObject& bike() const { return *manager().Player; }
  PlayerScript& rider() const { return *bike().GetComponent<PlayerScript>(); }
  engine::BikeController& controller() const { return *bike().GetComponent<engine::BikeController>(); }
  engine::RigidBody& body() const { return *bike().GetComponent<engine::RigidBody>(); }
  // The rider's logic alone: no handling, the body following its transform.
  void HoldStill() const {
    controller().SetEnabled(false);
    body().SetIsKinematic(true);
  }
  // High above the course, no gravity, no handling: velocities stay as set.
  void Float(engine::Vec3 at = {0, 60, 50}) const {
    controller().SetEnabled(false);
    body().SetUseGravity(false);
    bike().transform().SetPosition(at);
    body().SetVelocity(engine::Vec3::Zero());
  }
  engine::World& world() const { return game->world(); }
  engine::ProgressStore& store() const { return game->store(); }
  int32_t Key(std::string_view key) const { return store().GetInt(key, -1); }
  LevelDataScript& record() const { return *manager().ActiveRecord(); }

  // A trigger zone with `tag`, entered by the bike as the physics step reports it.
  engine::GameObject& MakeZone(std::string tag, std::string name = "TestZone") const {
    engine::GameObject& zone = world().CreateObject(std::move(name));
    zone.SetTag(std::move(tag));
    zone.AddComponent<ZoneCollider>();
    return zone;
  }
  void Enter(engine::GameObject& zone) const {
    ZoneCollider* collider = zone.GetComponent<ZoneCollider>();
    if (!collider) collider = &zone.AddComponent<ZoneCollider>();
    world().SendTriggerEnter(bike(), *collider);
  }
  void EnterNew(std::string tag) const { Enter(MakeZone(std::move(tag))); }

  // The analytics events sent so far, in order.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const std::string& line : log.Lines())
      if (line.rfind("Analytics: ", 0) == 0 && line.find("Error") == std::string::npos) out.push_back(line.substr(11));
    return out;
  }

  engine::LogCapture log;
  std::unique_ptr<SceneTestContext> game;
};

// A shipped stunt level: its scene ("2" the career, "4" the racing set) and number.
struct ShippedLevel {
  const char* scene;
  int level;
};

inline std::string LevelName(const ShippedLevel& l) {
  return std::string(l.scene[0] == '2' ? "Career" : "Racing") + std::to_string(l.level);
}
inline void PrintTo(const ShippedLevel& l, std::ostream* os) { *os << LevelName(l); }

// Every career level, then every level of the racing set.
inline std::vector<ShippedLevel> AllShippedLevels() {
  std::vector<ShippedLevel> out;
  for (int level = 1; level <= kCareerStuntLevelCount; ++level) out.push_back({"2", level});
  for (int level = 1; level <= kRacingStuntLevelCount; ++level) out.push_back({"4", level});
  return out;
}

inline bool IsActive(const engine::Handle<engine::GameObject>& object) { return object && object->activeInHierarchy(); }

inline void ExpectNear(engine::Vec3 actual, engine::Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace airtime::test
