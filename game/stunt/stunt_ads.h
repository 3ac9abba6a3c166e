#pragma once
// The stunt managers' calls into the ad manager. Each does nothing when the
// process has no ad manager, so a scene started on its own plays without ads.

#include "engine/core/component.h"
#include "engine/core/world.h"

namespace airtime {

class AdsCallerManager;

// The process's ad manager, or null.
AdsCallerManager* FindAdsManager(engine::World& world);

namespace stunt_ads {

// ShowBanner, then ShowBanner_2.
void ShowBanners(engine::World& world);
// HideBanner, then HideBanner_2.
void HideBanners(engine::World& world);
// Starts the manager's ShowInterstitialDelayed as a routine owned by `owner`.
void ShowInterstitialDelayed(engine::Component& owner);
// RewardedAdShowMultiple.
void RewardedAdShowMultiple(engine::World& world);

}  // namespace stunt_ads
}  // namespace airtime
