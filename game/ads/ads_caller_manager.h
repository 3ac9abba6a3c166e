#pragma once
// The one ad manager of the process: owns every banner view and full-screen
// ad of the ads SDK, lives across scene loads, and answers the game's few ad
// calls. Game code reaches it through Instance(world) and skips its ad calls
// when that is null.
//
// The SDK reports on its own thread; every report is posted to the main
// thread (World::mainThread()) before it touches a field, the store or a
// scene object. SDK-thread callbacks hold only the queue and a handle to the
// manager, so a report that arrives after the manager is gone does nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/services/ads_types.h"
#include "engine/services/fwd.h"

namespace engine {
class ProgressStore;
class Device;
class MainThreadQueue;
}  // namespace engine

namespace airtime {

class AdsCallerManager : public engine::Component {
 public:
  // The manager, or null when there is none; finds it among the active objects
  // (and keeps it across scene loads) when no manager has woken yet.
  static AdsCallerManager* Instance(engine::World& world);
  static engine::Handle<AdsCallerManager> _instance;

  // 0 nothing pending, 1 requested and not loaded, 2 loaded once and hidden.
  static int32_t BannerAdCounter;
  static int32_t BannerAdCounter_2;
  static int32_t SmallBannerAdCounter_3;
  static int32_t SmallBannerRightAdCounter_3;

  // Ad-unit identifiers per platform (the ad account's; these are the SDK's test units).
  std::string Android_AdmobAppId = "ca-app-pub-3940256099942544~3347511713";
  std::string Android_AdmobBannerAdId = "ca-app-pub-3940256099942544/9214589741";
  std::string Android_AdmobRectangleBannerAdId = "ca-app-pub-3940256099942544/6300978111";
  std::string Android_AdmobSmallBannerAdId = "ca-app-pub-3940256099942544/6300978111";
  std::string Android_AdmobSmallBannerRightAdId = "ca-app-pub-3940256099942544/6300978111";
  std::string Android_AdmobIntestritialAdId = "ca-app-pub-3940256099942544/1033173712";
  std::string Android_RewardedAdmobIntestritialAdID = "ca-app-pub-3940256099942544/5354046379";
  std::string Android_OpenAdId = "ca-app-pub-3940256099942544/9257395921";
  std::string ios_AdmobAppId = "ca-app-pub-3940256099942544~1458002511";
  std::string ios_AdmobBannerAdId = "ca-app-pub-3940256099942544/2435281174";
  std::string ios_AdmobRectangleBannerAdId = "ca-app-pub-3940256099942544/2934735716";
  std::string ios_AdmobSmallBannerAdId = "ca-app-pub-3940256099942544/2934735716";
  std::string ios_AdmobSmallBannerRightAdId = "ca-app-pub-3940256099942544/2934735716";
  std::string ios_AdmobIntestritialAdId = "ca-app-pub-3940256099942544/4411468910";
  std::string ios_RewardedAdmobIntestritialAdID = "ca-app-pub-3940256099942544/6978759866";
  std::string ios_OpenAdId = "ca-app-pub-3940256099942544/5575463023";

  bool UseBanner = true;
  bool Use2ndBannerBool = true;
  engine::Handle<engine::GameObject> VideoNotAvailbleMSG;
  engine::Handle<engine::GameObject> LoadingPanel;

  // Active identifiers, copied from the platform's set on wake.
  std::string AdmobAppId;
  std::string AdmobBannerAdId;
  std::string AdmobRectangleBannerAdId;
  std::string AdmobSmallBannerAdId;
  std::string AdmobSmallBannerRightAdId;
  std::string AdmobIntestritialAdId;
  std::string RewardedAdmobAdID;
  std::string OpenAdId;

  std::shared_ptr<engine::BannerView> bannerView;
  std::shared_ptr<engine::BannerView> RectangleBanner;
  std::shared_ptr<engine::BannerView> SmallBanner;
  std::shared_ptr<engine::BannerView> SmallBannerRight;
  std::shared_ptr<engine::InterstitialAd> interstitialAd;
  std::shared_ptr<engine::RewardedInterstitialAd> rewardedInterstitialAd;
  std::shared_ptr<engine::AppOpenAd> appOpenAd;

  bool otherAdsShowingBool = false;
  bool isShowingAppOpenAd = false;
  std::chrono::system_clock::time_point appOpenExpireTime;
  static constexpr std::chrono::hours APPOPEN_TIMEOUT{4};
  int32_t npaValue = 0;
  int32_t Bannercounter_1 = 0;
  int32_t Bannercounter_2 = 0;
  int32_t Bannercounter_3 = 0;
  int32_t BannercounterRight_3 = 0;
  std::string statusText;
  // The platform's analytics service asks for an opt-in ("pipl") in the player's region; set by the
  // start scene's consent check. Such a region needs a yes, whatever the consent SDK reports.
  bool isOptInConsentRequired = false;

  // The local clock the app-open expiry is measured on (tests move it).
  std::function<std::chrono::system_clock::time_point()> localClock = [] { return std::chrono::system_clock::now(); };

  // Reads "npa", copies the identifiers, writes "RewardWacthed" 0, then the single-instance rule.
  void Awake() override;
  // Clears the banner counters and schedules DelaySett 0.2 s later.
  void Start() override;
  // On return to the foreground: consumes otherAdsShowingBool or shows the app-open ad.
  void OnApplicationPause(bool paused) override;
  // Once personalised ads are no longer allowed, drops the ads loaded for them and asks again; keeps
  // the delayed interstitial's cover off while the game is paused.
  void Update() override;

  // --- start-up and requests ---------------------------------------------
  // Starts the SDK with HandleInitCompleteAction as its completion callback.
  void DelaySett();
  // The start-up requests, run on the main thread once the SDK is ready.
  void HandleInitCompleteAction();
  // A fresh request: personalised (keyword "game", extra "npa" = npaValue, consent flags true) only
  // when PersonalisedAdsAllowed; else no keyword, "npa" "1" and both flags false.
  engine::AdRequest CreateAdRequest();
  // No decline in the game's question ("npa") or the consent SDK, and a yes in either, except where
  // the SDK reports that no consent is needed and the platform asks for no opt-in ("npa" 0 as stored).
  // "Obtained" without a kept yes is no yes.
  bool PersonalisedAdsAllowed();

  // --- banners -------------------------------------------------------------
  void InitBanner();
  void RequestBanner_2();
  // InitSamllBanner and InitSamllBannerRight are misspelt on purpose: scenes use this name.
  void InitSamllBanner();
  void InitSamllBannerRight();
  void ShowBanner();
  void HideBanner();
  void ShowBanner_2();
  void HideBanner_2();
  void ShowSmallBanner();
  void HideSamllBanner();
  void ShowSmallBannerRight();
  void HideSamllBannerRight();

  // --- full-screen ads -----------------------------------------------------
  void RequestInterstitial();
  void LevelCompleteAdCall() { RequestInterstitial(); }
  void LevelFailedAdCall() { RequestInterstitial(); }
  void PauseAdCall() { RequestInterstitial(); }
  // Shows the loaded interstitial at once; false when none could be shown.
  bool ShowInterstitial();
  // Cover, 1 s of scaled time, then the interstitial or the cover hidden; start it on the caller.
  // Asks for nothing while another one waits, while the consent form is up, or within
  // kQuietSecondsAfterAd of a full-screen ad closing: one ad for a burst of resumes.
  engine::Routine ShowInterstitialDelayed();
  static constexpr double kQuietSecondsAfterAd = 10.0;
  void RequestAndLoadRewardedInterstitialAd();
  // Shows the rewarded interstitial, or the no-video report and a new request.
  void RewardedAdShowMultiple();
  // The reward: 2000 coins to the garage while "2kcoins" is set, else extra time to the stunt level.
  void GrantReward();
  void RequestAndLoadAppOpenAd();
  bool IsAppOpenAdAvailable() const;
  void ShowAppOpenAd();
  void DestroyAppOpenAd();

  // Logs the message now and sets statusText from the main-thread queue.
  void PrintStatus(const std::string& message);
  // Tells the player that no video can be played: VideoNotAvailbleMSG, or the running level's own panel.
  void NoVideoReport();
  // Whether the manager's object is switched on (the gate may switch it off after it woke); while
  // off it shows nothing, its messages included.
  bool Running() const;
  // Hides VideoNotAvailbleMSG: it belongs to the scene the player asked in (every scene load).
  void HideVideoNotAvailable();
  // The scene is going: so does its delayed interstitial.
  void BeforeSceneUnload() { waitingTicket_ = 0; }

 private:
  enum class BannerKind { kMain, kSecond, kSmall, kSmallRight };
  struct BannerSlot {
    std::shared_ptr<engine::BannerView>* view;
    int32_t* state;
    int32_t* failures;
    const std::string* adUnitId;
  };

  static engine::Routine DelayedInterstitial(engine::Handle<AdsCallerManager> self);
  // The caller's scene went away during the delayed interstitial's wait: hide its cover next frame.
  void ReleaseOrphanedCover();

  BannerSlot Slot(BannerKind kind);
  // `keepVisible`: a banner asked for again while on screen stays on screen when it loads.
  void RequestBannerKind(BannerKind kind, bool keepVisible = false);
  void DropPersonalisedAds();
  void OnBannerLoaded(BannerKind kind);
  void OnBannerLoadFailed(BannerKind kind, const std::string& error);
  void OnInterstitialLoaded(std::shared_ptr<engine::InterstitialAd> ad, const std::optional<engine::AdError>& error,
                            bool personalised);
  void OnRewardedLoaded(std::shared_ptr<engine::RewardedInterstitialAd> ad, const std::optional<engine::AdError>& error,
                        bool personalised);
  void OnAppOpenLoaded(std::shared_ptr<engine::AppOpenAd> ad, const std::optional<engine::AdError>& error,
                       bool personalised);
  void ClearStaleCoinsMarker(std::string_view why);
  void PrintPaidStatus(std::string_view label, const engine::AdValue& value);
  void SetObjectActive(const engine::Handle<engine::GameObject>& object, bool active);
  // A full-screen ad has closed (or failed to show): the quiet time after it starts now.
  void FullScreenAdEnded();
  // Whether a delayed interstitial may be asked for now.
  bool InterstitialWelcome() const;

  // Wraps a main-thread handler into a callback the SDK may call from its thread.
  template <class... Args, class F>
  std::function<void(Args...)> OnMainThread(F handler);

  engine::AdsSdk* Sdk();
  engine::ProgressStore* Store();
  const engine::Device* DeviceInfo() const;
  int32_t GetKey(std::string_view key, int32_t fallback = 0);
  void SetKey(std::string_view key, int32_t value);
  bool InternetReachable() const;
  bool AdsAllowed();  // "PServicesDB" 0 and online
  bool ScreenFitsRectangle() const;

  std::shared_ptr<engine::MainThreadQueue> mainThread_;
  bool rewardEarnedThisShow_ = false;
  bool ownAdOnScreen_ = false;     // an interstitial or video we showed, until its closed or failed event
  bool rewardedOnScreen_ = false;  // the rewarded video, likewise
  bool reportedNoSdk_ = false;
  // Which held ads were asked for personalised (banners by BannerKind).
  bool interstitialPersonalised_ = false;
  bool rewardedPersonalised_ = false;
  bool appOpenPersonalised_ = false;
  bool bannerPersonalised_[4] = {};
  // The delayed interstitial whose second is running (0: none), by ticket: a routine whose scene has
  // gone is destroyed a frame later, after the next scene's may have started.
  uint64_t waitingTicket_ = 0;
  uint64_t lastTicket_ = 0;
  double lastFullScreenEndedAt_ = -1e9;  // unscaled seconds
};

}  // namespace airtime
