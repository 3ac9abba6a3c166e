/*
 * Connects the full-screen ad types to the AdsSdk. The static Load functions share one template
 * that starts the load and, on success, builds the ad inside the result callback; showing passes
 * the ad itself and the reward callback back to the SDK.
 */
#include "engine/services/full_screen_ad.h"

namespace engine {

FullScreenAd::FullScreenAd(AdsSdk& sdk, AdFormat format, std::string adUnitId)
    : sdk_(&sdk), format_(format), adUnitId_(std::move(adUnitId)) {}

void FullScreenAd::ShowAd(std::function<void(const Reward&)> onReward) {
  // shared_from_this needs the ad to be owned by a std::shared_ptr, as the Load functions create
  // it; it throws std::bad_weak_ptr otherwise.
  sdk_->ShowFullScreen(shared_from_this(), std::move(onReward));
}

FullScreenAdEvents FullScreenAd::Events() const {
  // Filled by position, so the order must match the struct's fields; handlers of the same type
  // would swap silently.
  return FullScreenAdEvents{OnAdFullScreenContentOpened,
                            OnAdFullScreenContentClosed,
                            OnAdFullScreenContentFailed,
                            OnAdImpressionRecorded,
                            OnAdClicked,
                            OnAdPaid};
}

namespace {

// The ad is made on the SDK thread and handed to the callback there, as the real SDK does.
template <class Ad, class Callback, class Make>
void LoadFullScreen(AdsSdk& sdk, AdFormat format, std::string adUnitId, AdRequest request, Callback callback,
                    Make make) {
  sdk.BeginLoad(format, std::move(adUnitId), std::move(request),
                [callback = std::move(callback), make = std::move(make)](const AdsSdk::LoadResult& result) {
                  // Without a callback nobody could receive the ad, so none is made.
                  if (!callback) return;
                  if (result.loaded) {
                    callback(make(), std::nullopt);
                  } else {
                    callback(std::shared_ptr<Ad>(), result.error);
                  }
                });
}

}  // namespace

void InterstitialAd::Load(AdsSdk& sdk, std::string adUnitId, AdRequest request, LoadCallback callback) {
  AdsSdk* s = &sdk;
  // The id is copied into both the load and the maker. Moving it into the argument could empty it
  // before the lambda captures it, as argument evaluation order is not fixed.
  LoadFullScreen<InterstitialAd>(sdk, AdFormat::kInterstitial, adUnitId, std::move(request), std::move(callback),
                                 [s, adUnitId] { return std::make_shared<InterstitialAd>(*s, adUnitId); });
}

void RewardedInterstitialAd::Load(AdsSdk& sdk, std::string adUnitId, AdRequest request, LoadCallback callback) {
  AdsSdk* s = &sdk;
  LoadFullScreen<RewardedInterstitialAd>(
      sdk, AdFormat::kRewardedInterstitial, adUnitId, std::move(request), std::move(callback),
      [s, adUnitId] { return std::make_shared<RewardedInterstitialAd>(*s, adUnitId); });
}

void AppOpenAd::Load(AdsSdk& sdk, std::string adUnitId, ScreenOrientation orientation, AdRequest request,
                     LoadCallback callback) {
  AdsSdk* s = &sdk;
  LoadFullScreen<AppOpenAd>(
      sdk, AdFormat::kAppOpen, adUnitId, std::move(request), std::move(callback),
      [s, adUnitId, orientation] { return std::make_shared<AppOpenAd>(*s, adUnitId, orientation); });
}

}  // namespace engine
