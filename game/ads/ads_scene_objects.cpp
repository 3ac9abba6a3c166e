#include "game/ads/ads_scene_objects.h"

#include <memory>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace airtime {

AdsCallerManager& BuildAdsCallerManager(engine::World& world) {
  engine::GameObject& root = world.CreateObject("AdsCallerManager");
  auto& manager = root.AddComponent<AdsCallerManager>();

  engine::GameObject& loading = world.CreateObject("LoadingPanel", &root);
  loading.AddComponent<engine::Image>().color = engine::Color::Black();
  engine::GameObject& loadingLabel = world.CreateObject("LoadingText", &loading);
  loadingLabel.AddComponent<engine::Text>().text = "Loading...";
  loading.SetActive(false);
  manager.LoadingPanel = &loading;

  engine::GameObject& message = world.CreateObject("VideoNotAvailbleMSG", &root);
  message.AddComponent<engine::Text>().text = "Video not available. Please try again later.";
  engine::Handle<engine::GameObject> messageHandle(&message);
  message.AddComponent<engine::Button>().AddListener([messageHandle] {
    if (engine::GameObject* m = messageHandle.Get()) m->SetActive(false);
  });
  message.SetActive(false);
  manager.VideoNotAvailbleMSG = messageHandle;
  return manager;
}

namespace {

class AdsSceneHooks final : public engine::WorldSystem {
 public:
  explicit AdsSceneHooks(engine::World& world) : world_(world) {}
  void AfterSceneLoad() override {
    if (AdsCallerManager* ads = AdsCallerManager::_instance.Get(); ads && &ads->world() == &world_)
      ads->HideVideoNotAvailable();
  }

 private:
  engine::World& world_;
};

}  // namespace

void InstallAdsSceneHooks(engine::World& world) { world.AddService(std::make_unique<AdsSceneHooks>(world)); }

PlayservicesChecker& BuildPlayservicesChecker(engine::World& world, engine::GameObject& adsManagerObject) {
  auto& gate = world.CreateObject("PlayservicesChecker").AddComponent<PlayservicesChecker>();
  gate.AdsManagerGO = &adsManagerObject;
  return gate;
}

}  // namespace airtime
