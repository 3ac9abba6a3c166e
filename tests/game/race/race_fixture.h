#pragma once
// Shared helpers for the race tests: the game in the race scene on a chosen
// level, the manager, the player's bike and the opponents it spawned, and
// trigger zones entered as the physics layer would report them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/bike_controller.h"
#include "game/progress/progress_keys.h"
#include "game/race/player_race_script.h"
#include "game/race/race_mode_igm.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {

using Keys = std::vector<std::pair<std::string, int32_t>>;

// Stands in for the collider the physics layer passes to OnTriggerEnter.
class RaceZoneCollider : public engine::Component {};

class RaceGame {
 public:
  explicit RaceGame(int level = 1, Keys keys = {}) {
    SceneTestOptions options;
    options.keys = std::move(keys);
    options.keys.emplace_back(std::string(kCurrentLevel), level);
    game = std::make_unique<SceneTestContext>(std::move(options));
    EXPECT_TRUE(game->Load("SecondMode"));
    game->Frames(1);
  }

  RaceModeIGM& manager() const { return *world().FindObjectOfType<RaceModeIGM>(); }
  engine::GameObject& bike() const { return *manager().Player; }
  PlayerRaceScript& rider() const { return *bike().GetComponent<PlayerRaceScript>(); }
  engine::BikeController& controller() const { return *bike().GetComponent<engine::BikeController>(); }
  engine::RigidBody& body() const { return *bike().GetComponent<engine::RigidBody>(); }
  engine::GameObject& opponent(size_t k) const { return *manager().AICar.at(k); }
  engine::World& world() const { return game->world(); }
  int32_t Key(std::string_view key) const { return game->store().GetInt(key, -1); }
  bool Shown(const engine::Handle<engine::GameObject>& o) const { return o && o->activeInHierarchy(); }

  engine::GameObject& MakeZone(std::string tag) const {
    engine::GameObject& zone = world().CreateObject("TestZone");
    zone.SetTag(std::move(tag));
    zone.AddComponent<RaceZoneCollider>();
    return zone;
  }
  // `who` enters `zone` as the physics step reports it.
  void Enter(engine::GameObject& who, engine::GameObject& zone) const {
    world().SendTriggerEnter(who, *zone.GetComponent<RaceZoneCollider>());
  }

  engine::LogCapture log;
  std::unique_ptr<SceneTestContext> game;
};

inline void ExpectNearVec(engine::Vec3 actual, engine::Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace airtime::test
