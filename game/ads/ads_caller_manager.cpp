#include "game/ads/ads_caller_manager.h"

#include <fmt/format.h>

#include <exception>
#include <type_traits>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/banner_view.h"
#include "engine/services/consent_sdk.h"
#include "engine/services/full_screen_ad.h"
#include "engine/store/progress_store.h"
#include "game/ads/extra_time_receiver.h"
#include "game/ads/reward_listener.h"
#include "game/progress/consent_answer.h"
#include "game/progress/progress_keys.h"
#include "game/progress/progress_rules.h"

namespace airtime {

// A handle reads as null once the manager is destroyed. Instance and Awake also compare worlds,
// because a static can outlive the world it was set in.
engine::Handle<AdsCallerManager> AdsCallerManager::_instance;
// State of one banner slot: 1 from the request until the first load, 2 once loaded and hidden, 0
// after a failure. The counters are static, so Start zeroes them for the manager that stays.
int32_t AdsCallerManager::BannerAdCounter = 0;
int32_t AdsCallerManager::BannerAdCounter_2 = 0;
int32_t AdsCallerManager::SmallBannerAdCounter_3 = 0;
int32_t AdsCallerManager::SmallBannerRightAdCounter_3 = 0;

namespace {
constexpr int kMainMenuBuildIndex = 1;
constexpr int32_t kVideoCoins = 2000;
constexpr int kRectangleMinWidth = 800;
constexpr int kRectangleMinHeight = 480;
}  // namespace

// Wraps a handler as an SDK callback that may fire on another thread: it copies the arguments,
// posts them and returns. The copies are needed because a referenced argument, such as an AdError,
// may be gone when the queue runs. The manager travels as a handle, so an event that arrives after
// its destruction is dropped.
template <class... Args, class F>
std::function<void(Args...)> AdsCallerManager::OnMainThread(F handler) {
  // The queue is captured by value, so the callback reads no field of the manager on the SDK's
  // thread.
  return [queue = mainThread_, self = engine::Handle<AdsCallerManager>(this), handler](Args... args) {
    if (!queue) return;
    queue->Post([self, handler, ... copies = std::decay_t<Args>(args)] {
      AdsCallerManager* m = self.Get();
      if (!m) return;
      // One faulty handler must not cost the rest of the frame's posted actions.
      try {
        handler(*m, copies...);
      } catch (const std::exception& e) {
        engine::LogError("AdsCallerManager: an ad event handler threw: {}", e.what());
      }
    });
  };
}

// Searches the world when the cached manager is gone or belongs to another world, then adopts what
// it finds and keeps it across scene loads. Returns null when the world has no manager, so the
// caller must check.
AdsCallerManager* AdsCallerManager::Instance(engine::World& world) {
  if (AdsCallerManager* m = _instance.Get(); m && &m->world() == &world) return m;
  AdsCallerManager* found = world.FindObjectOfType<AdsCallerManager>();
  if (!found) return nullptr;
  _instance = found;
  world.DontDestroyOnLoad(found->gameObject());
  return found;
}

void AdsCallerManager::Awake() {
  // OnMainThread captures this queue at the moment a callback is made, so it has to be set before
  // the first request.
  mainThread_ = world().mainThread();
  npaValue = GetKey(kNpa);
  const engine::Device* device = DeviceInfo();
  // Without a device service the Android ids are used.
  const bool ios = device && device->Profile().runningPlatform == engine::RuntimePlatform::IPhonePlayer;
  AdmobAppId = ios ? ios_AdmobAppId : Android_AdmobAppId;
  AdmobBannerAdId = ios ? ios_AdmobBannerAdId : Android_AdmobBannerAdId;
  AdmobRectangleBannerAdId = ios ? ios_AdmobRectangleBannerAdId : Android_AdmobRectangleBannerAdId;
  AdmobSmallBannerAdId = ios ? ios_AdmobSmallBannerAdId : Android_AdmobSmallBannerAdId;
  AdmobSmallBannerRightAdId = ios ? ios_AdmobSmallBannerRightAdId : Android_AdmobSmallBannerRightAdId;
  AdmobIntestritialAdId = ios ? ios_AdmobIntestritialAdId : Android_AdmobIntestritialAdId;
  RewardedAdmobAdID = ios ? ios_RewardedAdmobIntestritialAdID : Android_RewardedAdmobIntestritialAdID;
  OpenAdId = ios ? ios_OpenAdId : Android_OpenAdId;
  SetKey(kRewardWacthed, 0);

  // Only a manager in the same world makes this one a duplicate; one from another world is simply
  // replaced. The duplicate returns without touching _instance, which is why Start and
  // OnApplicationPause do nothing on it.
  AdsCallerManager* current = _instance.Get();
  if (current && current != this && &current->world() == &world()) {
    engine::LogInfo("AdsCallerManager: another manager already runs; this copy on '{}' removes itself", name());
    world().Destroy(gameObject());
    return;
  }
  _instance = this;
  world().DontDestroyOnLoad(gameObject());
  ClearStaleCoinsMarker("left by an earlier run that ended during a video");
}

void AdsCallerManager::Start() {
  if (_instance.Get() != this) return;
  BannerAdCounter = 0;
  BannerAdCounter_2 = 0;
  SmallBannerAdCounter_3 = 0;
  SmallBannerRightAdCounter_3 = 0;
  // DelaySett checks Running when it fires, so an object that is switched off by then starts no
  // SDK.
  Schedule("DelaySett", 0.2f, [this] { DelaySett(); });
}

// Acts on the return to the game, not on leaving it. A raised otherAdsShowingBool is spent by one
// return, and the next one can open an app-open ad. ownAdOnScreen_ is only read here: it lasts
// until the ad's closed or failed event, however many returns come first.
void AdsCallerManager::OnApplicationPause(bool paused) {
  if (paused || _instance.Get() != this || !Running()) return;
  // The return from our own interstitial or video: its closed event may not have come yet
  // (a scene load meanwhile clears otherAdsShowingBool), and it must not open a second ad.
  if (ownAdOnScreen_) {
    otherAdsShowingBool = false;
    return;
  }
  if (otherAdsShowingBool) {
    otherAdsShowingBool = false;
    return;
  }
  ShowAppOpenAd();
}

bool AdsCallerManager::Running() const { return gameObject().activeInHierarchy(); }

// --- start-up and requests ---------------------------------------------------

void AdsCallerManager::DelaySett() {
  if (!Running()) {
    engine::LogInfo("AdsCallerManager: switched off by the start-up gate; the ads SDK is not started");
    return;
  }
  engine::AdsSdk* sdk = Sdk();
  if (!sdk) return;
  // Start-up goes on in HandleInitCompleteAction once the SDK has answered; nothing is requested
  // before that.
  sdk->Initialize(OnMainThread<const engine::InitializationStatus&>(
      [](AdsCallerManager& m, const engine::InitializationStatus&) { m.HandleInitCompleteAction(); }));
}

// Running is checked again because the object may have been switched off while the SDK
// initialised. A nonzero kLowerDvc skips the rewarded load, in step with RewardedAdShowMultiple,
// which refuses videos for the same key. The right-hand small banner is not part of this sequence
// and needs its own InitSamllBannerRight call.
void AdsCallerManager::HandleInitCompleteAction() {
  statusText = "Initialization complete.";
  if (!Running()) return;
  if (GetKey(kLowerDvc) == 0) RequestAndLoadRewardedInterstitialAd();
  if (UseBanner) {
    InitBanner();
    if (Use2ndBannerBool) RequestBanner_2();
    InitSamllBanner();
  }
  RequestInterstitial();
  RequestAndLoadAppOpenAd();
}

bool AdsCallerManager::PersonalisedAdsAllowed() {
  if (GetKey(kNpa) != 0) return false;
  const bool gameQuestionYes = GetKey(kSetGDPRonce) != 0;
  const engine::ConsentSdk* consent = world().GetService<engine::ConsentSdk>();
  if (!consent) return gameQuestionYes || !isOptInConsentRequired;
  const engine::ConsentChoice choice = consent->choice();
  if (choice == engine::ConsentChoice::kDoNotConsent) return false;
  if (choice == engine::ConsentChoice::kConsent) return true;
  if (consent->GetConsentStatus() == engine::ConsentStatus::kNotRequired && !isOptInConsentRequired) return true;
  // Required, unknown, or "obtained" with no answer kept: only a yes in the game's own question counts.
  return gameQuestionYes;
}

void AdsCallerManager::Update() {
  // The second stands still while paused; its cover must not sit over the pause panel meanwhile.
  if (waitingTicket_ != 0 && !ownAdOnScreen_) SetObjectActive(LoadingPanel, world().timeScale() > 0);
  const bool holdsPersonalised = interstitialPersonalised_ || rewardedPersonalised_ || appOpenPersonalised_ ||
                                 bannerPersonalised_[0] || bannerPersonalised_[1] || bannerPersonalised_[2] ||
                                 bannerPersonalised_[3];
  if (!holdsPersonalised || _instance.Get() != this || !Running()) return;
  if (!PersonalisedAdsAllowed()) DropPersonalisedAds();
}

void AdsCallerManager::DropPersonalisedAds() {
  engine::LogInfo("AdsCallerManager: personalised ads are no longer allowed; the ads loaded for them are dropped");
  if (interstitialPersonalised_) {
    interstitialPersonalised_ = false;
    // One on screen is asked for again when it closes.
    if (interstitialAd && interstitialAd->CanShowAd()) RequestInterstitial();
  }
  if (rewardedPersonalised_) {
    rewardedPersonalised_ = false;
    if (rewardedInterstitialAd && !rewardedOnScreen_) {
      rewardedInterstitialAd->Destroy();
      rewardedInterstitialAd.reset();
      RequestAndLoadRewardedInterstitialAd();
    }
  }
  if (appOpenPersonalised_) {
    appOpenPersonalised_ = false;
    if (appOpenAd && !isShowingAppOpenAd) RequestAndLoadAppOpenAd();
  }
  for (BannerKind kind : {BannerKind::kMain, BannerKind::kSecond, BannerKind::kSmall, BannerKind::kSmallRight}) {
    bool& flag = bannerPersonalised_[static_cast<int>(kind)];
    if (!flag) continue;
    flag = false;
    const BannerSlot slot = Slot(kind);
    if (*slot.view) RequestBannerKind(kind, (*slot.view)->visible());
  }
}

// Called anew for each load, so that a changed consent choice takes effect. The same answer goes
// to the mediation settings and into the request, and both are done before the load that uses them
// begins.
engine::AdRequest AdsCallerManager::CreateAdRequest() {
  const bool personalised = PersonalisedAdsAllowed();
  if (engine::AdsSdk* sdk = Sdk()) {
    sdk->SetMediationConsent("gdpr.consent", personalised);
    sdk->SetMediationConsent("privacy.consent", personalised);
  }
  engine::AdRequest request;
  if (personalised) request.keywords.push_back("game");
  // A decline counts from the next request on, not from the next process.
  request.extras["npa"] = personalised ? std::to_string(npaValue) : "1";
  return request;
}

// --- banners -------------------------------------------------------------------

AdsCallerManager::BannerSlot AdsCallerManager::Slot(BannerKind kind) {
  // The slot holds pointers to the manager's own fields, so a write through it changes the
  // manager. kSmallRight leaves the switch and takes the final return, so each kind yields a slot.
  switch (kind) {
    case BannerKind::kMain:
      return {&bannerView, &BannerAdCounter, &Bannercounter_1, &AdmobBannerAdId};
    case BannerKind::kSecond:
      return {&RectangleBanner, &BannerAdCounter_2, &Bannercounter_2, &AdmobRectangleBannerAdId};
    case BannerKind::kSmall:
      return {&SmallBanner, &SmallBannerAdCounter_3, &Bannercounter_3, &AdmobSmallBannerAdId};
    case BannerKind::kSmallRight:
      break;
  }
  return {&SmallBannerRight, &SmallBannerRightAdCounter_3, &BannercounterRight_3, &AdmobSmallBannerRightAdId};
}

void AdsCallerManager::InitBanner() { RequestBannerKind(BannerKind::kMain); }
void AdsCallerManager::RequestBanner_2() { RequestBannerKind(BannerKind::kSecond); }
void AdsCallerManager::InitSamllBanner() { RequestBannerKind(BannerKind::kSmall); }
void AdsCallerManager::InitSamllBannerRight() { RequestBannerKind(BannerKind::kSmallRight); }

void AdsCallerManager::RequestBannerKind(BannerKind kind, bool keepVisible) {
  if (!AdsAllowed()) return;
  if (kind == BannerKind::kSecond && !Use2ndBannerBool) return;
  engine::AdsSdk* sdk = Sdk();
  if (!sdk) return;
  BannerSlot slot = Slot(kind);
  *slot.state = keepVisible ? 2 : 1;
  if (kind == BannerKind::kSecond && !ScreenFitsRectangle()) return;
  if (*slot.view) (*slot.view)->Destroy();

  engine::AdSize size = engine::AdSize::Banner();
  engine::AdPosition position = engine::AdPosition::kTop;
  switch (kind) {
    case BannerKind::kMain:
      size = engine::AdSize::CurrentOrientationAnchoredAdaptive(engine::AdSize::kFullWidth);
      break;
    case BannerKind::kSecond:
      size = engine::AdSize::MediumRectangle();
      position = engine::AdPosition::kBottomLeft;
      break;
    case BannerKind::kSmall:
      break;
    case BannerKind::kSmallRight:
      position = engine::AdPosition::kTopRight;
      break;
  }
  auto view = std::make_shared<engine::BannerView>(*sdk, *slot.adUnitId, size, position);
  view->OnBannerAdLoaded = OnMainThread<>([kind](AdsCallerManager& m) { m.OnBannerLoaded(kind); });
  view->OnBannerAdLoadFailed = OnMainThread<const engine::AdError&>(
      [kind](AdsCallerManager& m, const engine::AdError& error) { m.OnBannerLoadFailed(kind, error.message); });
  *slot.view = view;
  engine::AdRequest request = CreateAdRequest();
  bannerPersonalised_[static_cast<int>(kind)] = request.HasKeyword("game");
  view->LoadAd(std::move(request));
}

// The first load after a request is hidden at once and waits for a Show call. Moving the state
// from 1 to 2 makes that happen once: when the SDK later refreshes the same view, a banner that is
// on show stays visible.
void AdsCallerManager::OnBannerLoaded(BannerKind kind) {
  switch (kind) {
    case BannerKind::kMain:
      PrintStatus("Banner ad loaded.");
      if (BannerAdCounter == 1) {
        if (bannerView) bannerView->Hide();
        BannerAdCounter = 2;
      }
      break;
    case BannerKind::kSecond:
      if (BannerAdCounter_2 == 1) {
        if (Use2ndBannerBool && RectangleBanner) RectangleBanner->Hide();
        BannerAdCounter_2 = 2;
      }
      break;
    case BannerKind::kSmall:
      engine::LogInfo("Loaded small ad ");
      if (SmallBannerAdCounter_3 == 1) {
        if (UseBanner && SmallBanner) SmallBanner->Hide();
        SmallBannerAdCounter_3 = 2;
      }
      break;
    case BannerKind::kSmallRight:
      engine::LogInfo("Loaded small ad right");
      if (SmallBannerRightAdCounter_3 == 1) {
        if (UseBanner && SmallBannerRight) SmallBannerRight->Hide();
        SmallBannerRightAdCounter_3 = 2;
      }
      break;
  }
}

// Retries at once while the slot's failure count is at most 2. From a count of 0, failures 1 and 2
// each request again and failure 3 stops, which makes three requests in all. A successful load
// does not lower the count.
void AdsCallerManager::OnBannerLoadFailed(BannerKind kind, const std::string& error) {
  if (kind == BannerKind::kMain) PrintStatus("Banner ad failed to load with error: " + error);
  BannerSlot slot = Slot(kind);
  *slot.state = 0;
  *slot.failures += 1;
  if (*slot.failures <= 2) RequestBannerKind(kind);
}

// Permission is checked again when showing, since the connection or kPServicesDB can change after
// the load. HideBanner has no such check, so a banner can still be taken down once ads are no
// longer allowed.
void AdsCallerManager::ShowBanner() {
  if (AdsAllowed() && bannerView) bannerView->Show();
}

void AdsCallerManager::HideBanner() {
  if (bannerView) bannerView->Hide();
}

// Repeats the request's own conditions, so a rectangle loaded earlier stays hidden if the screen
// has since become too small for it.
void AdsCallerManager::ShowBanner_2() {
  if (AdsAllowed() && Use2ndBannerBool && ScreenFitsRectangle() && RectangleBanner) RectangleBanner->Show();
}

void AdsCallerManager::HideBanner_2() {
  if (Use2ndBannerBool && RectangleBanner) RectangleBanner->Hide();
}

void AdsCallerManager::ShowSmallBanner() {
  if (!AdsAllowed()) return;
  engine::LogInfo("showing small banner");
  if (SmallBanner) SmallBanner->Show();
}

void AdsCallerManager::HideSamllBanner() {
  engine::LogInfo("hiding small banner");
  if (SmallBanner) SmallBanner->Hide();
}

void AdsCallerManager::ShowSmallBannerRight() {
  if (!AdsAllowed()) return;
  engine::LogInfo("showing small bannerRight");
  if (SmallBannerRight) SmallBannerRight->Show();
}

void AdsCallerManager::HideSamllBannerRight() {
  engine::LogInfo("hiding small banner Right");
  if (SmallBannerRight) SmallBannerRight->Hide();
}

// --- interstitial ----------------------------------------------------------------

void AdsCallerManager::RequestInterstitial() {
  if (!AdsAllowed()) return;
  engine::AdsSdk* sdk = Sdk();
  if (!sdk) return;
  // The destroyed ad stays in the field until a new one loads; it cannot be shown.
  if (interstitialAd) interstitialAd->Destroy();
  engine::AdRequest request = CreateAdRequest();
  const bool personalised = request.HasKeyword("game");
  engine::InterstitialAd::Load(*sdk, AdmobIntestritialAdId, std::move(request),
                               OnMainThread<std::shared_ptr<engine::InterstitialAd>, std::optional<engine::AdError>>(
                                   [personalised](AdsCallerManager& m, std::shared_ptr<engine::InterstitialAd> ad,
                                                  const std::optional<engine::AdError>& error) {
                                     m.OnInterstitialLoaded(std::move(ad), error, personalised);
                                   }));
}

void AdsCallerManager::OnInterstitialLoaded(std::shared_ptr<engine::InterstitialAd> ad,
                                            const std::optional<engine::AdError>& error, bool personalised) {
  if (error) {
    PrintStatus("Interstitial ad failed to load with error: " + error->message);
    return;
  }
  if (!ad) {
    PrintStatus("Interstitial ad failed to load.");
    SetKey(kAdScreenShow, 0);
    return;
  }
  SetKey(kAdScreenShow, 1);
  PrintStatus("Interstitial ad loaded.");
  interstitialAd = ad;
  interstitialPersonalised_ = personalised;
  ad->OnAdFullScreenContentOpened = OnMainThread<>([](AdsCallerManager& m) {
    m.PrintStatus("Interstitial ad opening.");
    m.otherAdsShowingBool = true;
  });
  ad->OnAdFullScreenContentClosed = OnMainThread<>([](AdsCallerManager& m) {
    m.otherAdsShowingBool = true;
    m.ownAdOnScreen_ = false;
    m.FullScreenAdEnded();
    m.PrintStatus("Interstitial ad closed.");
    m.RequestInterstitial();
    m.SetObjectActive(m.LoadingPanel, false);
  });
  ad->OnAdImpressionRecorded =
      OnMainThread<>([](AdsCallerManager& m) { m.PrintStatus("Interstitial ad recorded an impression."); });
  ad->OnAdClicked = OnMainThread<>([](AdsCallerManager& m) { m.PrintStatus("Interstitial ad recorded a click."); });
  ad->OnAdFullScreenContentFailed =
      OnMainThread<const engine::AdError&>([](AdsCallerManager& m, const engine::AdError& e) {
        m.PrintStatus("Interstitial ad failed to show with error: " + e.message);
        m.ownAdOnScreen_ = false;
        m.FullScreenAdEnded();
        m.SetObjectActive(m.LoadingPanel, false);
      });
  ad->OnAdPaid = OnMainThread<const engine::AdValue&>([](AdsCallerManager& m, const engine::AdValue& value) {
    m.PrintPaidStatus("Interstitial ad received a paid event.", value);
  });
}

bool AdsCallerManager::ShowInterstitial() {
  if (!interstitialAd || !interstitialAd->CanShowAd() || ConsentFormOnScreen(world())) {
    otherAdsShowingBool = false;
    return false;
  }
  otherAdsShowingBool = true;
  ownAdOnScreen_ = true;
  interstitialAd->Show();
  return true;
}

engine::Routine AdsCallerManager::ShowInterstitialDelayed() {
  return DelayedInterstitial(engine::Handle<AdsCallerManager>(this));
}

// Static, with the manager by handle: the routine belongs to the caller, so it
// must not hold `this` across its wait.
engine::Routine AdsCallerManager::DelayedInterstitial(engine::Handle<AdsCallerManager> self) {
  // The routine dies with its caller's scene; a load during the wait must not leave the cover up for good.
  if (AdsCallerManager* m = self.Get(); !m || !m->InterstitialWelcome()) co_return;
  struct CoverGuard {
    engine::Handle<AdsCallerManager> manager;
    uint64_t ticket = 0;
    bool settled = false;
    ~CoverGuard() {
      AdsCallerManager* m = manager.Get();
      if (!m) return;
      if (m->waitingTicket_ == ticket) m->waitingTicket_ = 0;
      if (!settled) m->ReleaseOrphanedCover();
    }
  } guard{self};
  if (AdsCallerManager* m = self.Get()) {
    guard.ticket = m->waitingTicket_ = ++m->lastTicket_;
    m->SetObjectActive(m->LoadingPanel, true);
  }
  co_await engine::WaitSeconds{1.0f};
  guard.settled = true;
  AdsCallerManager* m = self.Get();
  if (!m) co_return;
  if (m->waitingTicket_ == guard.ticket) m->waitingTicket_ = 0;
  // An app-open ad or the consent form may have come up during the second.
  if (m->interstitialAd && m->interstitialAd->CanShowAd() && !ConsentFormOnScreen(m->world()) &&
      !m->isShowingAppOpenAd && m->world().time().unscaledTime - m->lastFullScreenEndedAt_ >= kQuietSecondsAfterAd) {
    m->ownAdOnScreen_ = true;
    m->interstitialAd->Show();
  } else {
    m->SetObjectActive(m->LoadingPanel, false);
  }
  m->otherAdsShowingBool = false;
}

bool AdsCallerManager::InterstitialWelcome() const {
  const char* why = nullptr;
  if (waitingTicket_ != 0) {
    why = "another one is already on its way";
  } else if (ownAdOnScreen_ || isShowingAppOpenAd) {
    why = "a full-screen ad is on screen";
  } else if (ConsentFormOnScreen(world())) {
    why = "the consent form is up";
  } else if (world().time().unscaledTime - lastFullScreenEndedAt_ < kQuietSecondsAfterAd) {
    why = "a full-screen ad closed less than 10 s ago";
  }
  if (why) engine::LogInfo("AdsCallerManager: no interstitial asked for: {}", why);
  return why == nullptr;
}

void AdsCallerManager::FullScreenAdEnded() { lastFullScreenEndedAt_ = world().time().unscaledTime; }

void AdsCallerManager::ReleaseOrphanedCover() {
  // Posted, not done here: the caller's frame is torn down while its scene unloads.
  if (!mainThread_) return;
  mainThread_->Post([self = engine::Handle<AdsCallerManager>(this)] {
    AdsCallerManager* m = self.Get();
    // An ad may have come on screen before this runs. Its own handlers then remove the cover, so
    // it is left alone here.
    if (m && !m->ownAdOnScreen_) m->SetObjectActive(m->LoadingPanel, false);
  });
}

// --- rewarded interstitial -------------------------------------------------------

void AdsCallerManager::RequestAndLoadRewardedInterstitialAd() {
  if (!AdsAllowed()) return;
  engine::AdsSdk* sdk = Sdk();
  if (!sdk) return;
  engine::AdRequest request = CreateAdRequest();
  const bool personalised = request.HasKeyword("game");
  engine::RewardedInterstitialAd::Load(
      *sdk, RewardedAdmobAdID, std::move(request),
      OnMainThread<std::shared_ptr<engine::RewardedInterstitialAd>, std::optional<engine::AdError>>(
          [personalised](AdsCallerManager& m, std::shared_ptr<engine::RewardedInterstitialAd> ad,
                         const std::optional<engine::AdError>& error) {
            m.OnRewardedLoaded(std::move(ad), error, personalised);
          }));
}

void AdsCallerManager::OnRewardedLoaded(std::shared_ptr<engine::RewardedInterstitialAd> ad,
                                        const std::optional<engine::AdError>& error, bool personalised) {
  if (error) {
    PrintStatus("Rewarded interstitial ad failed to load with error: " + error->message);
    return;
  }
  if (!ad) {
    PrintStatus("Rewarded interstitial ad failed to load.");
    return;
  }
  PrintStatus("Rewarded interstitial ad loaded.");
  rewardedInterstitialAd = ad;
  rewardedPersonalised_ = personalised;
  ad->OnAdFullScreenContentOpened =
      OnMainThread<>([](AdsCallerManager& m) { m.PrintStatus("Rewarded interstitial ad opening."); });
  ad->OnAdFullScreenContentClosed = OnMainThread<>([](AdsCallerManager& m) {
    m.PrintStatus("Rewarded interstitial ad closed.");
    m.FullScreenAdEnded();
    m.otherAdsShowingBool = false;
    m.ownAdOnScreen_ = false;
    m.rewardedOnScreen_ = false;
    if (!m.rewardEarnedThisShow_) m.ClearStaleCoinsMarker("the video was closed before its reward");
    m.RequestAndLoadRewardedInterstitialAd();
  });
  ad->OnAdImpressionRecorded =
      OnMainThread<>([](AdsCallerManager& m) { m.PrintStatus("Rewarded interstitial ad recorded an impression."); });
  ad->OnAdClicked =
      OnMainThread<>([](AdsCallerManager& m) { m.PrintStatus("Rewarded interstitial ad recorded a click."); });
  ad->OnAdFullScreenContentFailed =
      OnMainThread<const engine::AdError&>([](AdsCallerManager& m, const engine::AdError& e) {
        m.PrintStatus("Rewarded interstitial ad failed to show with error: " + e.message);
        m.rewardedOnScreen_ = false;
        m.ownAdOnScreen_ = false;
        m.ClearStaleCoinsMarker("the video could not be shown");
      });
  ad->OnAdPaid = OnMainThread<const engine::AdValue&>([](AdsCallerManager& m, const engine::AdValue& value) {
    m.PrintPaidStatus("Rewarded interstitial ad received a paid event.", value);
  });
}

// Plays the loaded video or reports that none is available. The k2kcoins key must be set
// beforehand, because it selects the reward: nonzero pays coins, 0 gives extra time. The paths
// that find no video clear it, but a request made while a video is on screen leaves it alone,
// since that video still needs it.
void AdsCallerManager::RewardedAdShowMultiple() {
  if (GetKey(kLowerDvc) != 0 || !InternetReachable()) {
    NoVideoReport();
    otherAdsShowingBool = false;
    ClearStaleCoinsMarker("no video can be shown on this device now");
    return;
  }
  if (rewardedOnScreen_) {
    engine::LogInfo("AdsCallerManager: a rewarded video is already on screen; the second request is ignored");
    return;
  }
  if (rewardedInterstitialAd) {
    otherAdsShowingBool = true;
    // Reset for each show, so a reward earned by the previous video does not count for this one
    // when it closes.
    rewardEarnedThisShow_ = false;
    rewardedInterstitialAd->rewardLabel = GetKey(k2kcoins) != 0 ? "2000 coins" : "extra time";
    // The marks go up only for a video that can open. One raised for a video that never opens
    // could have no closed event to lower it, and later requests would be ignored.
    if (rewardedInterstitialAd->CanShowAd()) {
      rewardedOnScreen_ = true;
      ownAdOnScreen_ = true;
    }
    rewardedInterstitialAd->Show(
        OnMainThread<const engine::Reward&>([](AdsCallerManager& m, const engine::Reward&) { m.GrantReward(); }));
    return;
  }
  NoVideoReport();
  // Nothing plays this time, but the load started here can serve the next request.
  RequestAndLoadRewardedInterstitialAd();
  otherAdsShowingBool = false;
  ClearStaleCoinsMarker("no video was loaded");
}

// Pays for the video that was just watched. Coins go to the store even when no menu is loaded to
// show them, while extra time needs an ExtraTimeReceiver in the world to take it.
void AdsCallerManager::GrantReward() {
  rewardEarnedThisShow_ = true;
  RequestAndLoadRewardedInterstitialAd();
  if (GetKey(k2kcoins) != 0) {
    // Cleared before paying, so one marker pays once: at 1 it adds 2000 coins and becomes 0, and
    // the next reward goes to extra time unless the key is set again.
    SetKey(k2kcoins, 0);
    if (engine::ProgressStore* store = Store()) AddCoins(*store, kVideoCoins);
    if (auto* menu = world().FindObjectOfType<RewardListener>()) {
      // Runs after the coins are stored, so the menu can read the new balance.
      menu->UpdatePoints();
      menu->checkVehicleAfterRewardedVideo();
    } else {
      engine::LogInfo("AdsCallerManager: {} coins paid for the video; no main menu is loaded to show them",
                      kVideoCoins);
    }
  } else if (auto* level = world().FindObjectOfType<ExtraTimeReceiver>()) {
    level->GiveExtraTime();
  } else {
    engine::LogError("AdsCallerManager: a reward for extra time arrived with no stunt level running; nothing given");
  }
  SetKey(kRewardWacthed, 1);
}

void AdsCallerManager::NoVideoReport() {
  // A level says it in its own panel, over its HUD; elsewhere the manager's message.
  if (world().activeScene().buildIndex != kMainMenuBuildIndex) {
    if (auto* level = world().FindObjectOfType<ExtraTimeReceiver>()) {
      level->NoVideoAvailable();
      return;
    }
  }
  SetObjectActive(VideoNotAvailbleMSG, true);
}

void AdsCallerManager::HideVideoNotAvailable() { SetObjectActive(VideoNotAvailbleMSG, false); }

// A marker left set by a video that paid nothing would turn a later extra-time
// reward into coins for a garage that is no longer loaded.
void AdsCallerManager::ClearStaleCoinsMarker(std::string_view why) {
  // Returning early on a cleared key keeps the log to the times when a marker was really dropped.
  if (GetKey(k2kcoins) == 0) return;
  SetKey(k2kcoins, 0);
  engine::LogInfo("AdsCallerManager: \"2kcoins\" cleared: {}", why);
}

// --- app-open ad -------------------------------------------------------------------

void AdsCallerManager::RequestAndLoadAppOpenAd() {
  if (!Running()) return;
  engine::AdsSdk* sdk = Sdk();
  if (!sdk) return;
  DestroyAppOpenAd();
  engine::AdRequest request = CreateAdRequest();
  const bool personalised = request.HasKeyword("game");
  engine::AppOpenAd::Load(*sdk, OpenAdId, engine::ScreenOrientation::kLandscapeLeft, std::move(request),
                          OnMainThread<std::shared_ptr<engine::AppOpenAd>, std::optional<engine::AdError>>(
                              [personalised](AdsCallerManager& m, std::shared_ptr<engine::AppOpenAd> ad,
                                             const std::optional<engine::AdError>& error) {
                                m.OnAppOpenLoaded(std::move(ad), error, personalised);
                              }));
}

void AdsCallerManager::OnAppOpenLoaded(std::shared_ptr<engine::AppOpenAd> ad,
                                       const std::optional<engine::AdError>& error, bool personalised) {
  if (error) {
    PrintStatus("App open ad failed to load with error: " + error->message);
    return;
  }
  if (!ad) {
    PrintStatus("App open ad failed to load.");
    return;
  }
  PrintStatus("App Open ad loaded. Please background the app and return.");
  appOpenAd = ad;
  appOpenPersonalised_ = personalised;
  appOpenExpireTime = localClock() + APPOPEN_TIMEOUT;
  ad->OnAdFullScreenContentOpened = OnMainThread<>([](AdsCallerManager& m) {
    m.PrintStatus("App open ad opened.");
    m.isShowingAppOpenAd = true;
  });
  ad->OnAdFullScreenContentClosed = OnMainThread<>([](AdsCallerManager& m) {
    m.PrintStatus("App open ad closed.");
    m.FullScreenAdEnded();
    m.isShowingAppOpenAd = false;
  });
  ad->OnAdImpressionRecorded =
      OnMainThread<>([](AdsCallerManager& m) { m.PrintStatus("App open ad recorded an impression."); });
  ad->OnAdClicked = OnMainThread<>([](AdsCallerManager& m) { m.PrintStatus("App open ad recorded a click."); });
  ad->OnAdFullScreenContentFailed =
      OnMainThread<const engine::AdError&>([](AdsCallerManager& m, const engine::AdError& e) {
        m.PrintStatus("App open ad failed to show with error: " + e.message);
      });
  ad->OnAdPaid = OnMainThread<const engine::AdValue&>([](AdsCallerManager& m, const engine::AdValue& value) {
    m.PrintPaidStatus("App open ad received a paid event.", value);
  });
}

bool AdsCallerManager::IsAppOpenAdAvailable() const {
  return appOpenAd && appOpenAd->CanShowAd() && localClock() < appOpenExpireTime;
}

void AdsCallerManager::ShowAppOpenAd() {
  if (isShowingAppOpenAd) return;
  // The player is being asked about ads; the loaded one keeps for a later return.
  if (ConsentFormOnScreen(world())) return;
  if (IsAppOpenAdAvailable()) {
    appOpenAd->Show();
  } else {
    RequestAndLoadAppOpenAd();
  }
}

void AdsCallerManager::DestroyAppOpenAd() {
  if (!appOpenAd) return;
  appOpenAd->Destroy();
  appOpenAd.reset();
}

// --- status --------------------------------------------------------------------------

void AdsCallerManager::PrintStatus(const std::string& message) {
  engine::LogInfo("{}", message);
  // The text is written directly only while there is no queue. Otherwise it changes when the queue
  // runs, so statusText read right after this call may still hold the earlier message.
  if (!mainThread_) {
    statusText = message;
    return;
  }
  mainThread_->Post([self = engine::Handle<AdsCallerManager>(this), message] {
    if (AdsCallerManager* m = self.Get()) m->statusText = message;
  });
}

void AdsCallerManager::PrintPaidStatus(std::string_view label, const engine::AdValue& value) {
  PrintStatus(fmt::format("{} (currency: {}, value: {}", label, value.currencyCode, value.value));
}

// --- services --------------------------------------------------------------------------

void AdsCallerManager::SetObjectActive(const engine::Handle<engine::GameObject>& object, bool active) {
  // An unset or destroyed object is ignored, so panels and messages are optional in a scene.
  if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

// Each request asks for the SDK, so the flag limits the error to one line per manager. Callers
// must handle null.
engine::AdsSdk* AdsCallerManager::Sdk() {
  engine::AdsSdk* sdk = world().GetService<engine::AdsSdk>();
  if (!sdk && !reportedNoSdk_) {
    reportedNoSdk_ = true;
    engine::LogError("AdsCallerManager: this world has no ads SDK; no ad is requested");
  }
  return sdk;
}

engine::ProgressStore* AdsCallerManager::Store() {
  engine::ProgressStore* store = world().GetService<engine::ProgressStore>();
  if (!store) engine::LogError("AdsCallerManager: this world has no progress store; keys read as their defaults");
  return store;
}

const engine::Device* AdsCallerManager::DeviceInfo() const { return world().GetService<engine::Device>(); }

// A missing store gives the fallback, so callers cannot tell it from a key that was never written.
int32_t AdsCallerManager::GetKey(std::string_view key, int32_t fallback) {
  engine::ProgressStore* store = Store();
  return store ? store->GetInt(key, fallback) : fallback;
}

void AdsCallerManager::SetKey(std::string_view key, int32_t value) {
  if (engine::ProgressStore* store = Store()) store->SetInt(key, value);
}

bool AdsCallerManager::InternetReachable() const {
  const engine::Device* device = DeviceInfo();
  return device && device->Profile().internetReachable;
}

// A nonzero kPServicesDB turns these ads off. So does a missing device service, because
// InternetReachable is then false.
bool AdsCallerManager::AdsAllowed() { return GetKey(kPServicesDB) == 0 && InternetReachable(); }

// Both limits are inclusive: 800 by 480 fits and 800 by 479 does not. An unknown screen counts as
// too small.
bool AdsCallerManager::ScreenFitsRectangle() const {
  const engine::Device* device = DeviceInfo();
  return device && device->Profile().screenWidth >= kRectangleMinWidth &&
         device->Profile().screenHeight >= kRectangleMinHeight;
}

}  // namespace airtime
