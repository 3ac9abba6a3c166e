#include "engine/services/ads_sdk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/device/device.h"
#include "engine/services/banner_view.h"
#include "engine/services/full_screen_ad.h"
#include "engine/services/json_text.h"

namespace engine {

std::string_view AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::kBanner:
      return "banner";
    case AdFormat::kInterstitial:
      return "interstitial";
    case AdFormat::kRewardedInterstitial:
      return "rewarded interstitial";
    case AdFormat::kAppOpen:
      return "app open";
  }
  return "unknown";
}

// worker_ is built from config_.lockstep by its default initialiser, so config_ must stay declared
// before it.
AdsSdk::AdsSdk(World& world, AdsSdkConfig config) : world_(world), config_(std::move(config)) {}

// Members go in reverse order of declaration, so worker_ is destroyed first, while the state its
// work touches still exists.
AdsSdk::~AdsSdk() = default;

void AdsSdk::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  // With initSeconds at 0.5, a first call at t = 0 is due at 0.5, while a repeat at t = 0.1 is due
  // at 0.1.
  const double delay = initStarted_ ? 0.0 : config_.initSeconds;
  initStarted_ = true;
  Enqueue(delay, [this, onComplete = std::move(onComplete)] {
    // Set before the callback, so that code run from it already sees initialized() as true.
    initialized_ = true;
    InitializationStatus status;
    status.adapters["com.google.android.gms.ads.MobileAds"] = true;
    if (onComplete) onComplete(status);
  });
}

void AdsSdk::SetMediationConsent(std::string key, bool value) { consent_[std::move(key)] = value; }

std::optional<bool> AdsSdk::MediationConsent(std::string_view key) const {
  auto it = consent_.find(key);
  // An empty result means the key was never set, which differs from consent stored as false.
  if (it == consent_.end()) return std::nullopt;
  return it->second;
}

size_t AdsSdk::LoadCount(AdFormat format) const {
  auto it = loadCounts_.find(format);
  return it == loadCounts_.end() ? 0 : it->second;
}

// Already gives a format between the show call and the frame that opens the ad, while adOnScreen()
// is still false.
std::optional<AdFormat> AdsSdk::shownAdFormat() const {
  if (!onScreen_) return std::nullopt;
  return onScreen_->format;
}

void AdsSdk::BeginLoad(AdFormat format, std::string adUnitId, AdRequest request,
                       std::function<void(const LoadResult&)> onSdkThread) {
  const Device* device = world_.GetService<Device>();
  const bool online = !device || device->Profile().internetReachable;
  LoadResult result;
  AdsOutcome outcome = online ? config_.outcome : AdsOutcome::kError;
  if (!online) {
    result.error = AdError{kAdErrorNetwork, "Network error"};
  } else {
    switch (outcome) {
      case AdsOutcome::kFill:
        result.loaded = true;
        break;
      case AdsOutcome::kNoFill:
        result.error = AdError{kAdErrorNoFill, "No fill"};
        break;
      case AdsOutcome::kError:
        result.error = AdError{kAdErrorInternal, "Internal error"};
        break;
      case AdsOutcome::kEmpty:
        break;
    }
  }
  if (loads_.size() == kKeptLoads) loads_.pop_front();
  loads_.push_back(AdLoadRecord{format, std::move(adUnitId), std::move(request), outcome});
  ++loadCounts_[format];
  ++loadTotal_;
  WriteRequest(loads_.back());
  Enqueue(config_.loadSeconds, [result, onSdkThread = std::move(onSdkThread)] {
    if (onSdkThread) onSdkThread(result);
  });
}

void AdsSdk::ShowFullScreen(const std::shared_ptr<FullScreenAd>& ad, std::function<void(const Reward&)> onReward) {
  if (!ad) return;
  FullScreenAdEvents events = ad->Events();
  std::optional<AdError> failure;
  if (ad->destroyed_) {
    failure = AdError{kAdErrorAdDestroyed, "The ad has been destroyed"};
  } else if (ad->shown_) {
    failure = AdError{kAdErrorAlreadyShown, "The ad has already been shown"};
  } else if (onScreen_) {
    failure = AdError{kAdErrorAnotherAdShowing, "Another ad is already showing"};
  }
  if (failure) {
    Enqueue(0, [failed = std::move(events.failedToShow), error = *failure] {
      if (failed) failed(error);
    });
    return;
  }
  ad->shown_ = true;
  onScreen_ = OnScreen{ad->format(), std::move(events), std::move(onReward), 0, false, ad->rewardLabel};
  // From the show on, not the open a frame later: no step of the game runs under the ad.
  world_.SetSuspended(World::SuspendReason::kFullScreenAd, true);
}

void AdsSdk::TrackBanner(std::weak_ptr<BannerView> view) {
  // Two weak pointers share an owner when neither orders before the other, which needs no lock.
  // Repeated loads of one view therefore leave a single entry, and expired views are dropped on
  // the way.
  std::erase_if(banners_, [&](const std::weak_ptr<BannerView>& b) {
    return b.expired() || (!b.owner_before(view) && !view.owner_before(b));
  });
  banners_.push_back(std::move(view));
}

std::filesystem::path AdsSdk::RequestsFile() const {
  return config_.dataDir.empty() ? std::filesystem::path() : config_.dataDir / kRequestsFileName;
}

std::string AdsSdk::FormatRequestLine(uint64_t seq, double time, const AdLoadRecord& record,
                                      const std::map<std::string, bool, std::less<>>& consent) {
  // Doubled braces print as one, and t keeps three decimals, so 1.25 is written as 1.250. The line
  // has no newline; WriteRequest adds it.
  std::string line = fmt::format("{{\"seq\":{},\"t\":{:.3f},\"format\":", seq, time);
  AppendJsonString(line, AdFormatName(record.format));
  line += ",\"adUnitId\":";
  AppendJsonString(line, record.adUnitId);
  line += ",\"keywords\":[";
  for (size_t i = 0; i < record.request.keywords.size(); ++i) {
    if (i) line += ',';
    AppendJsonString(line, record.request.keywords[i]);
  }
  line += "],\"extras\":{";
  bool first = true;
  for (const auto& [key, value] : record.request.extras) {
    if (!first) line += ',';
    first = false;
    AppendJsonString(line, key);
    line += ':';
    AppendJsonString(line, value);
  }
  line += "},\"consent\":{";
  first = true;
  for (const auto& [key, value] : consent) {
    if (!first) line += ',';
    first = false;
    AppendJsonString(line, key);
    line += value ? ":true" : ":false";
  }
  line += "}}";
  return line;
}

void AdsSdk::WriteRequest(const AdLoadRecord& record) {
  const std::filesystem::path path = RequestsFile();
  if (path.empty()) return;
  const std::string line = FormatRequestLine(loadTotal_, world_.time().unscaledTime, record, consent_) + "\n";
  const std::string error = AppendToFile(path, line);
  if (!error.empty() && !reportedRequestsFile_) {
    reportedRequestsFile_ = true;
    LogError("AdsSdk: cannot write the request record {}: {}; requests go unrecorded", path.string(), error);
  }
}

void AdsSdk::CloseShownAd() {
  if (!onScreen_) return;
  // With adSeconds at 5, closing at 3.2 s counts as not watched and pays nothing.
  FinishShownAd(onScreen_->opened && onScreen_->seconds >= config_.adSeconds);
}

void AdsSdk::FinishShownAd(bool watchedToEnd) {
  OnScreen shown = std::move(*onScreen_);
  onScreen_.reset();
  const bool opened = shown.opened;
  world_.SetSuspended(World::SuspendReason::kFullScreenAd, false);
  Enqueue(0, [shown = std::move(shown), watchedToEnd] {
    if (!shown.opened) {
      if (shown.events.failedToShow)
        shown.events.failedToShow(AdError{kAdErrorInternal, "The ad was closed before it opened"});
      return;
    }
    if (watchedToEnd && shown.onReward) shown.onReward(Reward{"reward", 1});
    if (shown.events.closed) shown.events.closed();
  });
  if (opened) world_.SetApplicationPaused(false);
}

void AdsSdk::Update(float /*dt*/) {
  // Opening and counting are separate branches, so the opening frame adds no time. With frames of
  // 0.25 s and adSeconds at 5, the ad ends on the 20th frame after it opens.
  if (onScreen_ && !onScreen_->opened) {
    onScreen_->opened = true;
    // The events are copied, not moved, because closed is still needed when the ad ends.
    Enqueue(0, [events = onScreen_->events, paid = AdValue{config_.paidCurrency, config_.paidValue}] {
      if (events.opened) events.opened();
      if (events.impression) events.impression();
      if (events.paid) events.paid(paid);
    });
    world_.SetApplicationPaused(true);
  } else if (onScreen_) {
    onScreen_->seconds += world_.time().unscaledDeltaTime;
    if (onScreen_->seconds >= config_.adSeconds) FinishShownAd(true);
  }

  std::optional<ShownAdPicture> picture;
  // Empty again if the ad ended just above, so Sync removes its overlay in the same frame.
  if (onScreen_ && onScreen_->opened)
    picture = ShownAdPicture{onScreen_->format, config_.adSeconds - onScreen_->seconds, onScreen_->rewardLabel};
  screen_.Sync(banners_, picture, *this);

  // Runs last so that work queued above with no delay is already due in this frame.
  worker_.Update(world_.time().unscaledTime);
}

void AdsSdk::Enqueue(double delay, std::function<void()> work) {
  // A negative delay counts as 0, so work is not dated before the current time.
  worker_.Enqueue(world_.time().unscaledTime + std::max(0.0, delay), std::move(work));
}

void AdsSdk::WaitIdle() { worker_.WaitIdle(); }

AdsSdk& InstallAdsSdk(World& world, AdsSdkConfig config) {
  // A second install keeps the first instance and ignores the new config.
  if (AdsSdk* existing = world.GetService<AdsSdk>()) {
    LogError("InstallAdsSdk: this world already has an ads SDK; the second one is refused");
    return *existing;
  }
  return world.AddService(std::make_unique<AdsSdk>(world, std::move(config)));
}

}  // namespace engine
