#include "game/scenes/placeholder_scenes.h"

#include "engine/core/log.h"
#include "game/ads/ads_scene_objects.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/progress/progress_keys.h"
#include "game/progress/progress_rules.h"
#include "game/scenes/game_setup.h"
#include "game/scenes/scene_table.h"

namespace airtime {

void StartSceneLoader::Start() { StartRoutine(LoadMenuLater()); }

engine::Routine StartSceneLoader::LoadMenuLater() {
  co_await engine::WaitSeconds{delay};
  load_ = world().LoadSceneAsync(kMainMenuName);
  co_await engine::WaitUntil{[this] { return !load_ || load_->isDone(); }};
}

void PlaceholderMenu::Start() {
  engine::ProgressStore& store = Store(world());
  RunFirstRunInitialisation(store);
  if (engine::GameObject* coins = world().Find("Coins"))
    if (auto* text = coins->GetComponent<engine::Text>()) text->text = std::to_string(store.GetInt(kTotalPoints));
  engine::LogInfo("Main menu placeholder: the garage and level selection come in a later build");
}

void PlaceholderMenu::Quit() {
  engine::LogInfo("Quit pressed");
  DeviceOf(world()).Quit();
  world().RequestQuit();
}

namespace {
engine::Text& Label(engine::World& world, const char* name, std::string text, engine::GameObject* parent = nullptr) {
  auto& label = world.CreateObject(name, parent).AddComponent<engine::Text>();
  label.text = std::move(text);
  return label;
}
}  // namespace

void BuildStartScene(engine::World& world) {
  // The ad manager lives here and survives every later scene load.
  AdsCallerManager& ads = BuildAdsCallerManager(world);
  BuildPlayservicesChecker(world, ads.gameObject());
  world.CreateObject("StartScene").AddComponent<StartSceneLoader>();
  Label(world, "Title", "Airtime");
}

void BuildPlaceholderMenu(engine::World& world) {
  auto& root = world.CreateObject("MainMenuPlaceholder");
  auto& menu = root.AddComponent<PlaceholderMenu>();
  Label(world, "Notice", "Main menu placeholder: the garage and the levels are on their way", &root);
  Label(world, "Coins", "0", &root);
  auto& quit = world.CreateObject("QuitButton", &root).AddComponent<engine::Button>();
  engine::Handle<PlaceholderMenu> h(&menu);
  quit.AddListener([h] {
    if (h) h->Quit();
  });
  Label(world, "QuitLabel", "Quit", &quit.gameObject());
}

void RegisterScenes(engine::World& world) {
  world.scenes().Register(kStartSceneIndex, "Start", BuildStartScene);
  world.scenes().Register(kMainMenuIndex, kMainMenuName, BuildPlaceholderMenu);
}

}  // namespace airtime
