#pragma once
// A game world with the ads SDK stand-in and small scenes around the ad
// manager: its start scene, a menu that takes the coins reward, a level that
// takes extra time (with or without a delayed interstitial at its start).

#include <memory>
#include <string>
#include <vector>

#include "engine/services/ads_sdk.h"
#include "game/ads/ads_caller_manager.h"
#include "game/ads/ads_scene_objects.h"
#include "game/ads/extra_time_receiver.h"
#include "game/ads/reward_listener.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {

inline constexpr const char* kAdsStartScene = "0";
inline constexpr const char* kMenuScene = "1";
inline constexpr const char* kLevelWithAdScene = "2";
inline constexpr const char* kQuietLevelScene = "3";

class MenuSpy : public engine::Component, public RewardListener {
 public:
  std::vector<std::string> calls;
  void UpdatePoints() override { calls.push_back("UpdatePoints"); }
  void checkVehicleAfterRewardedVideo() override { calls.push_back("checkVehicleAfterRewardedVideo"); }
};

class LevelSpy : public engine::Component, public ExtraTimeReceiver {
 public:
  bool startsInterstitial = false;
  int extraTimes = 0;
  int noVideoReports = 0;
  void Start() override {
    if (!startsInterstitial) return;
    if (AdsCallerManager* ads = AdsCallerManager::Instance(world())) StartRoutine(ads->ShowInterstitialDelayed());
  }
  void GiveExtraTime() override { ++extraTimes; }
  void NoVideoAvailable() override { ++noVideoReports; }
};

struct AdsWorldOptions {
  SceneTestOptions scene;
  engine::AdsSdkConfig sdk;
};

class AdsWorld {
  static SceneTestOptions WithSdk(AdsWorldOptions& o) {
    o.scene.ads = o.sdk;
    return std::move(o.scene);
  }

 public:
  explicit AdsWorld(AdsWorldOptions options = {}) : ctx_(std::make_unique<SceneTestContext>(WithSdk(options))) {
    engine::World& w = ctx_->world();
    sdk_ = w.GetService<engine::AdsSdk>();
    w.scenes().Register(0, "AdsStart", [](engine::World& world) { BuildAdsCallerManager(world); });
    w.scenes().Register(1, "MainMenu",
                        [](engine::World& world) { world.CreateObject("MainMenuManager").AddComponent<MenuSpy>(); });
    w.scenes().Register(2, "LevelWithAd", [](engine::World& world) {
      world.CreateObject("IngameManager").AddComponent<LevelSpy>().startsInterstitial = true;
    });
    w.scenes().Register(3, "QuietLevel",
                        [](engine::World& world) { world.CreateObject("IngameManager").AddComponent<LevelSpy>(); });
  }

  SceneTestContext& ctx() { return *ctx_; }
  engine::World& world() { return ctx_->world(); }
  engine::AdsSdk& sdk() { return *sdk_; }
  engine::ProgressStore& store() { return ctx_->store(); }
  AdsCallerManager* ads() { return AdsCallerManager::Instance(world()); }

  // Loads the start scene and runs until the SDK is up and the start-up loads have answered.
  AdsCallerManager& Boot() {
    ctx_->Load(kAdsStartScene);
    ctx_->Seconds(1.5);
    return *ads();
  }
  void Load(const char* scene) { ctx_->Load(scene); }
  void Seconds(double s) { ctx_->Seconds(s); }
  void Frames(int n) { ctx_->Frames(n); }
  // Sends the application to the background and back, as the player would.
  void BackgroundAndReturn() {
    world().SetApplicationPaused(true);
    world().SetApplicationPaused(false);
  }

 private:
  std::unique_ptr<SceneTestContext> ctx_;
  engine::AdsSdk* sdk_ = nullptr;
};

}  // namespace airtime::test
