#pragma once
// A game in the derby scene, with the contacts and triggers the physics
// layer would report made by hand, so each damage rule can be driven exactly.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "game/ads/ads_scene_objects.h"
#include "game/derby/ai_derby_script.h"
#include "game/derby/derby_mode_igm.h"
#include "game/derby/player_derby_script.h"
#include "game/progress/progress_keys.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {

using Keys = std::vector<std::pair<std::string, int32_t>>;

class DerbyGame {
 public:
  // `withAds`: the ad manager is up, its start-up loads answered, before the derby loads.
  explicit DerbyGame(Keys keys = {{std::string(kCurrentLevel), 1}}, uint64_t seed = 1, bool withAds = false) {
    SceneTestOptions options;
    options.keys = std::move(keys);
    options.seed = seed;
    game = std::make_unique<SceneTestContext>(std::move(options));
    if (withAds) {
      BuildAdsCallerManager(game->world());
      game->Seconds(1.5);
    }
    EXPECT_TRUE(game->Load("DerbyMode"));
    game->Frames(1);
  }

  engine::World& world() const { return game->world(); }
  DerbyModeIGM& manager() const { return *world().FindObjectOfType<DerbyModeIGM>(); }
  engine::GameObject& player() const { return *manager().Player; }
  PlayerDerbyScript& playerScript() const { return *player().GetComponent<PlayerDerbyScript>(); }
  engine::GameObject& ai(size_t k = 0) const { return *manager().AICar.at(k); }
  aiDerbyScript& aiScript(size_t k = 0) const { return *ai(k).GetComponent<aiDerbyScript>(); }

  // The countdown run through: cars released, the timer running.
  void Release() {
    manager().startTheRace();
    game->Seconds(5.1);
  }

  // What an AI car hears when the player's car touches it with `colliderObject`.
  engine::Collision FromPlayer(float speed, engine::GameObject* colliderObject = nullptr) const {
    engine::GameObject& with = colliderObject ? *colliderObject : player();
    engine::Collision c;
    c.gameObject = &player();
    c.tag = player().tag();
    c.collider = with.GetComponent<engine::BoxCollider>();
    c.colliderName = with.name();
    c.relativeVelocity = {0, 0, speed};
    c.contacts.push_back({ai().transform().position() + engine::Vec3{0, 0.7f, 2}, {0, 0, -1}, -0.01f});
    return c;
  }
  // What the player's car hears when `other` (an AI car's root, a hazard...) touches it.
  engine::Collision ToPlayer(engine::GameObject& other, float speed) const {
    engine::Collision c;
    c.gameObject = &other;
    c.tag = other.tag();
    c.collider = other.GetComponent<engine::BoxCollider>();
    c.colliderName = other.name();
    c.relativeVelocity = {speed, 0, 0};
    c.contacts.push_back({player().transform().position(), {1, 0, 0}, -0.01f});
    return c;
  }
  // Stands in for a trigger of that tag.
  engine::Component& Trigger(const std::string& tag) {
    engine::GameObject& zone = world().CreateObject("TestZone " + tag);
    zone.SetTag(tag);
    zone.transform().SetPosition({0, -500, 0});
    auto& box = zone.AddComponent<engine::BoxCollider>();
    box.SetIsTrigger(true);
    return box;
  }

  std::unique_ptr<SceneTestContext> game;
};

}  // namespace airtime::test
