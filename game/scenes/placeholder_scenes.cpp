/*
 * Builds a start scene with an ad manager, a title and a loader, and registers the start, menu,
 * stunt and derby scenes. When StartSceneLoader starts, its routine waits for `delay` seconds,
 * asks for the menu scene and then waits until that load reports that it is done.
 */
#include "game/scenes/placeholder_scenes.h"

#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "game/ads/ads_scene_objects.h"
#include "game/scenes/derby_scene.h"
#include "game/scenes/game_setup.h"
#include "game/scenes/menu_scene.h"
#include "game/scenes/scene_table.h"
#include "game/scenes/stunt_scenes.h"

namespace airtime {

void StartSceneLoader::Start() { StartRoutine(LoadMenuLater()); }

engine::Routine StartSceneLoader::LoadMenuLater() {
  co_await engine::WaitSeconds{delay};
  load_ = world().LoadSceneAsync(kMainMenuName);
  // The operation is kept in a member, so the condition needs only `this`. A null operation ends
  // the wait at once instead of being dereferenced.
  co_await engine::WaitUntil{[this] { return !load_ || load_->isDone(); }};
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

void RegisterScenes(engine::World& world) {
  world.scenes().Register(kStartSceneIndex, "Start", BuildStartScene);
  RegisterMenuScenes(world);
  RegisterStuntScenes(world);
  RegisterDerbyScene(world, kDerbyModeIndex);
}

}  // namespace airtime
