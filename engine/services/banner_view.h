#pragma once
// A banner view of the ads SDK stand-in: a native view over the game that
// becomes visible when its first ad loads and otherwise shows and hides on
// request. Load results are called on the SDK thread; set the handlers
// before LoadAd (the load takes a copy). Create with std::make_shared; it
// must not outlive the AdsSdk.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/services/ads_sdk.h"
#include "engine/services/ads_types.h"

namespace engine {

class BannerView final : public std::enable_shared_from_this<BannerView> {
 public:
  BannerView(AdsSdk& sdk, std::string adUnitId, AdSize size, AdPosition position);
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  std::function<void()> OnBannerAdLoaded;
  std::function<void(const AdError&)> OnBannerAdLoadFailed;
  // Never raised by the stand-in; kept so callers can attach them as on the real SDK.
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdValue&)> OnAdPaid;

  // Loads an ad into the view; each successful load raises OnBannerAdLoaded.
  void LoadAd(AdRequest request);
  void Show() { visible_ = !destroyed_; }
  void Hide() { visible_ = false; }
  // Removes the view; it raises nothing more.
  void Destroy();

  bool visible() const { return visible_.load(); }
  bool destroyed() const { return destroyed_.load(); }
  // True once an ad has loaded into the view.
  bool hasAd() const { return everLoaded_.load(); }
  const std::string& adUnitId() const { return adUnitId_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

 private:
  AdsSdk* sdk_;
  const std::string adUnitId_;
  const AdSize size_;
  const AdPosition position_;
  // Written by the SDK thread on load and by the main thread on show, hide and destroy.
  std::atomic<bool> visible_{false};
  std::atomic<bool> destroyed_{false};
  std::atomic<bool> everLoaded_{false};
};

}  // namespace engine
