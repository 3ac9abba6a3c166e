#pragma once
// The ads SDK stand-in's full-screen formats: interstitial, rewarded
// interstitial and app-open ads. Loads answer on the SDK thread; the event
// handlers below are called there too. Set the handlers before Show (the
// show takes a copy); Show, CanShowAd and Destroy belong to the main thread.
// An ad must not outlive the AdsSdk that loaded it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/ads_sdk.h"
#include "engine/services/ads_types.h"

namespace engine {

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  FullScreenAd(AdsSdk& sdk, AdFormat format, std::string adUnitId);
  virtual ~FullScreenAd() = default;
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;

  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void(const AdValue&)> OnAdPaid;
  // What the game pays for watching it, as the ad's screen shows it ("2000 coins"); rewarded ads.
  std::string rewardLabel;

  AdFormat format() const { return format_; }
  const std::string& adUnitId() const { return adUnitId_; }
  // Loaded, never shown and not destroyed.
  bool CanShowAd() const { return !shown_ && !destroyed_; }
  bool shown() const { return shown_; }
  bool destroyed() const { return destroyed_; }
  // Releases the ad; a destroyed ad cannot be shown.
  void Destroy() { destroyed_ = true; }

 protected:
  void ShowAd(std::function<void(const Reward&)> onReward);

 private:
  friend class AdsSdk;
  FullScreenAdEvents Events() const;

  AdsSdk* sdk_;
  const AdFormat format_;
  const std::string adUnitId_;
  bool shown_ = false;
  bool destroyed_ = false;
};

class InterstitialAd final : public FullScreenAd {
 public:
  // Called on the SDK thread with the ad, or with none and the error (or neither).
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;

  InterstitialAd(AdsSdk& sdk, std::string adUnitId) : FullScreenAd(sdk, AdFormat::kInterstitial, std::move(adUnitId)) {}
  // Loads an interstitial.
  static void Load(AdsSdk& sdk, std::string adUnitId, AdRequest request, LoadCallback callback);
  // Shows it; a failure comes back as OnAdFullScreenContentFailed.
  void Show() { ShowAd(nullptr); }
};

class RewardedInterstitialAd final : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<AdError>)>;

  RewardedInterstitialAd(AdsSdk& sdk, std::string adUnitId)
      : FullScreenAd(sdk, AdFormat::kRewardedInterstitial, std::move(adUnitId)) {}
  // Loads a rewarded interstitial.
  static void Load(AdsSdk& sdk, std::string adUnitId, AdRequest request, LoadCallback callback);
  // Shows it; `onUserEarnedReward` runs on the SDK thread when it was watched to its end.
  void Show(std::function<void(const Reward&)> onUserEarnedReward) { ShowAd(std::move(onUserEarnedReward)); }
};

class AppOpenAd final : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;

  AppOpenAd(AdsSdk& sdk, std::string adUnitId, ScreenOrientation orientation)
      : FullScreenAd(sdk, AdFormat::kAppOpen, std::move(adUnitId)), orientation_(orientation) {}
  // Loads an app-open ad for the given orientation.
  static void Load(AdsSdk& sdk, std::string adUnitId, ScreenOrientation orientation, AdRequest request,
                   LoadCallback callback);
  void Show() { ShowAd(nullptr); }
  ScreenOrientation orientation() const { return orientation_; }

 private:
  ScreenOrientation orientation_;
};

}  // namespace engine
