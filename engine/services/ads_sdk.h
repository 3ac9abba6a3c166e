#pragma once
// Stand-in for a mobile ads SDK (AdMob), installed as a world service.
//
// Like the real SDK it answers on a thread of its own: Initialize's callback,
// every load result and every event of a shown ad are called there, never on
// the main thread; whoever listens posts game work through
// World::mainThread(). Delays are counted in unscaled game time by the
// service's frame hook (main thread), which then hands the work to the SDK
// thread, so a run of frames gives the same reports every time.
//
// A shown full-screen ad suspends the world from Show until it closes and
// puts the application in the background as on a phone
// (World::SetApplicationPaused(true) the frame after Show, false when it
// closes). It is watched to its end and closes after adSeconds, or earlier by
// its close button. Banners and the shown ad are drawn as scene objects
// (AdScreen). Every request received is written, one JSON object a line, to
// ads_requests.jsonl in the data directory, with the mediation consent
// metadata in force.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/services/ad_screen.h"
#include "engine/services/ads_types.h"
#include "engine/services/sdk_worker.h"

namespace engine {

class FullScreenAd;

// One load that was asked for, as the SDK received it.
struct AdLoadRecord {
  AdFormat format = AdFormat::kBanner;
  std::string adUnitId;
  AdRequest request;
  AdsOutcome outcome = AdsOutcome::kFill;  // what the load was answered with (offline: kError)
};

// The events a full-screen ad raises, copied when it is shown.
struct FullScreenAdEvents {
  std::function<void()> opened;
  std::function<void()> closed;
  std::function<void(const AdError&)> failedToShow;
  std::function<void()> impression;
  std::function<void()> clicked;
  std::function<void(const AdValue&)> paid;
};

class AdsSdk final : public WorldSystem {
 public:
  static constexpr std::string_view kRequestsFileName = "ads_requests.jsonl";
  static constexpr size_t kKeptLoads = 64;

  AdsSdk(World& world, AdsSdkConfig config);
  // Stops the SDK thread; work not yet run is dropped.
  ~AdsSdk() override;
  AdsSdk(const AdsSdk&) = delete;
  AdsSdk& operator=(const AdsSdk&) = delete;

  // Starts the SDK; `onComplete` runs on the SDK thread after initSeconds (at once when already started).
  void Initialize(std::function<void(const InitializationStatus&)> onComplete);
  // True once an Initialize callback has run (any thread).
  bool initialized() const { return initialized_.load(); }

  // The mediation adapter's consent metadata ("gdpr.consent", "privacy.consent"); main thread.
  void SetMediationConsent(std::string key, bool value);
  std::optional<bool> MediationConsent(std::string_view key) const;

  const AdsSdkConfig& config() const { return config_; }
  // Main thread; applies to loads asked for from now on.
  void SetOutcome(AdsOutcome outcome) { config_.outcome = outcome; }
  void SetAdSeconds(double seconds) { config_.adSeconds = seconds; }

  // The latest loads asked for, oldest first, at most kKeptLoads of them (main thread).
  const std::deque<AdLoadRecord>& loads() const { return loads_; }
  // Every load asked for since start, of that format.
  size_t LoadCount(AdFormat format) const;

  // A full-screen ad is on screen (from the frame it opened until it closes).
  bool adOnScreen() const { return onScreen_.has_value() && onScreen_->opened; }
  std::optional<AdFormat> shownAdFormat() const;
  // Seconds the shown ad has been on screen.
  double shownAdSeconds() const { return onScreen_ ? onScreen_->seconds : 0; }
  // Closes the shown ad now (the overlay's close button); a rewarded ad closed early pays nothing.
  void CloseShownAd();
  // The request file; empty path without a data directory.
  std::filesystem::path RequestsFile() const;
  // One line of that file: {"seq":...,"t":...,"format":...,"adUnitId":...,"keywords":[...],"extras":{...},
  // "consent":{...}}, t in unscaled game seconds.
  static std::string FormatRequestLine(uint64_t seq, double time, const AdLoadRecord& record,
                                       const std::map<std::string, bool, std::less<>>& consent);

  // Blocks until the SDK thread has run everything handed to it so far (asynchronous mode).
  void WaitIdle();

  // Hands due work to the SDK thread and advances the shown ad (main thread, once a frame).
  void Update(float dt) override;

  // --- used by the ad types (main thread) --------------------------------
  struct LoadResult {
    bool loaded = false;
    std::optional<AdError> error;  // empty with !loaded: neither an ad nor an error
  };
  // Records the load and runs `onSdkThread` with its result after loadSeconds.
  void BeginLoad(AdFormat format, std::string adUnitId, AdRequest request,
                 std::function<void(const LoadResult&)> onSdkThread);
  // Shows `ad`, or reports a failure to show it; `onReward` (SDK thread) when watched to its end.
  void ShowFullScreen(const std::shared_ptr<FullScreenAd>& ad, std::function<void(const Reward&)> onReward);
  // A banner view that may go on screen (its first load).
  void TrackBanner(std::weak_ptr<BannerView> view);

 private:
  struct OnScreen {
    AdFormat format = AdFormat::kInterstitial;
    FullScreenAdEvents events;
    std::function<void(const Reward&)> onReward;
    double seconds = 0;
    bool opened = false;
    std::string rewardLabel;
  };

  // Main thread: runs `work` on the SDK thread once `delay` unscaled seconds have passed.
  void Enqueue(double delay, std::function<void()> work);
  void FinishShownAd(bool watchedToEnd);
  void WriteRequest(const AdLoadRecord& record);

  World& world_;
  AdsSdkConfig config_;
  // A long session asks for thousands: only the latest are kept, the counts cover all.
  std::deque<AdLoadRecord> loads_;
  std::map<AdFormat, size_t> loadCounts_;
  size_t loadTotal_ = 0;
  std::optional<OnScreen> onScreen_;
  bool initStarted_ = false;

  std::map<std::string, bool, std::less<>> consent_;
  std::vector<std::weak_ptr<BannerView>> banners_;
  AdScreen screen_{world_};
  bool reportedRequestsFile_ = false;

  std::atomic<bool> initialized_{false};
  SdkWorker worker_{config_.lockstep};  // last: starts after everything it reads exists
};

// Adds the SDK to the world (one per world) and returns it.
AdsSdk& InstallAdsSdk(World& world, AdsSdkConfig config = {});

}  // namespace engine
