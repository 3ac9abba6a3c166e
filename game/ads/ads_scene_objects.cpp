#include "game/ads/ads_scene_objects.h"

#include <memory>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/page_keys.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_overlay.h"
#include "engine/ui/text.h"

namespace airtime {

AdsCallerManager& BuildAdsCallerManager(engine::World& world) {
  engine::GameObject& root = world.CreateObject("AdsCallerManager");
  auto& manager = root.AddComponent<AdsCallerManager>();
  // Its cover and message go over any scene's HUD, beneath the SDK's banners, form and ads.
  root.AddComponent<engine::ScreenOverlay>().layer = 1;

  // A whole-screen cover, not a bar over whatever sits at the top of the level.
  engine::GameObject& loading = world.CreateObject("LoadingPanel", &root);
  loading.AddComponent<engine::Image>().color = engine::Color::Black();
  engine::RectOf(loading).Stretch();
  engine::GameObject& loadingLabel = world.CreateObject("LoadingText", &loading);
  auto& loadingText = loadingLabel.AddComponent<engine::Text>();
  loadingText.text = "Loading...";
  loadingText.fontSize = 40;
  engine::RectOf(loadingLabel).Place(engine::anchors::kCentre, {600, 80});
  loading.SetActive(false);
  loading.AddComponent<engine::PageKeys>().navigable = false;  // no key reaches beneath the cover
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
  void BeforeSceneUnload() override {
    if (AdsCallerManager* ads = Manager()) ads->BeforeSceneUnload();
  }
  void AfterSceneLoad() override {
    if (AdsCallerManager* ads = Manager()) ads->HideVideoNotAvailable();
  }

 private:
  AdsCallerManager* Manager() const {
    AdsCallerManager* ads = AdsCallerManager::_instance.Get();
    return ads && &ads->world() == &world_ ? ads : nullptr;
  }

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
