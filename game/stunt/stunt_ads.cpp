/*
 * Forwards the stunt scenes' ad requests to the ad manager. The manager is looked up on each call
 * and not kept here, so the answer may change from one call to the next.
 */
#include "game/stunt/stunt_ads.h"

#include "game/ads/ads_caller_manager.h"

namespace airtime {

AdsCallerManager* FindAdsManager(engine::World& world) { return AdsCallerManager::Instance(world); }

namespace stunt_ads {

void ShowBanners(engine::World& world) {
  if (AdsCallerManager* ads = FindAdsManager(world)) {
    ads->ShowBanner();
    ads->ShowBanner_2();
  }
}

void HideBanners(engine::World& world) {
  if (AdsCallerManager* ads = FindAdsManager(world)) {
    ads->HideBanner();
    ads->HideBanner_2();
  }
}

void ShowInterstitialDelayed(engine::Component& owner) {
  // The manager supplies the routine, but it is the caller's component that starts it.
  if (AdsCallerManager* ads = FindAdsManager(owner.world())) owner.StartRoutine(ads->ShowInterstitialDelayed());
}

void RewardedAdShowMultiple(engine::World& world) {
  if (AdsCallerManager* ads = FindAdsManager(world)) ads->RewardedAdShowMultiple();
}

}  // namespace stunt_ads
}  // namespace airtime
