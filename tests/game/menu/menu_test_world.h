#pragma once
// A game world on the real menu scene, with stand-ins for the level scenes
// the menu loads (so a test sees which scene a choice reached) and, unless
// asked otherwise, the games-service stand-in.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/games/games_service.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/menu/main_menu_manager.h"
#include "game/scenes/menu_scene.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {

struct MenuWorldOptions {
  std::vector<std::pair<std::string, int32_t>> keys;
  engine::DeviceProfile device = English();
  bool gamesService = true;
  bool signedIn = true;

  static engine::DeviceProfile English() {
    engine::DeviceProfile d = engine::DeviceProfile::Default();
    d.systemLanguage = engine::SystemLanguage::English;
    return d;
  }
};

class MenuWorld {
 public:
  explicit MenuWorld(MenuWorldOptions options = {}) {
    SceneTestOptions scene;
    scene.keys = std::move(options.keys);
    scene.device = options.device;
    ctx_ = std::make_unique<SceneTestContext>(std::move(scene));
    engine::World& w = ctx_->world();
    // The level scenes are others' work; these stand-ins only say which one was reached.
    w.scenes().Register(kCareerSceneIndex, "CareerStandIn", [](engine::World& world) { world.CreateObject("Career"); });
    w.scenes().Register(kFreeModeSceneIndex, kFreeModeSceneName,
                        [](engine::World& world) { world.CreateObject("FreeRide"); });
    w.scenes().Register(kRacingSetSceneIndex, "RacingSetStandIn",
                        [](engine::World& world) { world.CreateObject("RacingSet"); });
    if (options.gamesService)
      games_ = &w.AddService(
          std::make_unique<engine::GamesService>(w, engine::GamesServiceConfig{options.signedIn, ctx_->dataDir()}));
  }

  // Loads "MainMenu" and runs its first frame (the start sequence).
  MainMenuManager& Open() {
    ctx_->Load("MainMenu");
    ctx_->Frames(1);
    return *MainMenuManager::instance;
  }

  SceneTestContext& ctx() { return *ctx_; }
  engine::World& world() { return ctx_->world(); }
  engine::ProgressStore& store() { return ctx_->store(); }
  engine::GamesService* games() { return games_; }
  MainMenuManager& menu() { return *MainMenuManager::instance; }
  int32_t Key(std::string_view key) { return store().GetInt(key); }
  std::string Scene() const { return ctx_->world().activeScene().name; }
  bool Active(std::string_view name) const { return ctx_->IsActive(name); }
  std::string TextOf(std::string_view name) const { return ctx_->TextOf(name); }
  // The object whether or not it is active.
  engine::GameObject* Object(std::string_view name) const { return ctx_->world().FindIncludingInactive(name); }
  engine::Button* ButtonOf(std::string_view name) const {
    engine::GameObject* o = Object(name);
    return o ? o->GetComponent<engine::Button>() : nullptr;
  }
  std::string SpriteOf(std::string_view name) const {
    engine::GameObject* o = Object(name);
    auto* image = o ? o->GetComponent<engine::Image>() : nullptr;
    return image ? image->sprite : std::string{};
  }
  // Clicks a button that must be pressable; fails the test with the reason otherwise.
  void Click(std::string_view name) {
    if (!ctx_->Click(name)) ADD_FAILURE() << "click " << name << ": " << ctx_->lastError();
  }
  void Seconds(double s) { ctx_->Seconds(s); }
  void Frames(int n) { ctx_->Frames(n); }

 private:
  std::unique_ptr<SceneTestContext> ctx_;
  engine::GamesService* games_ = nullptr;
};

}  // namespace airtime::test
