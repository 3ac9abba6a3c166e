#include "game/ads/ads_caller_manager.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/log.h"
#include "engine/services/banner_view.h"
#include "engine/services/full_screen_ad.h"
#include "game/progress/progress_keys.h"
#include "tests/game/ads/ads_test_scenes.h"

namespace airtime::test {
namespace {

using engine::AdFormat;
using engine::AdsOutcome;

// The keys and the outcome are set before the world exists, so they already hold when the manager
// wakes. The outcome covers the start-up loads too: with kNoFill the manager boots without an
// interstitial or a rewarded ad.
AdsWorldOptions WithKeys(std::vector<std::pair<std::string, int32_t>> keys, AdsOutcome outcome = AdsOutcome::kFill) {
  AdsWorldOptions o;
  o.scene.keys = std::move(keys);
  o.sdk.outcome = outcome;
  return o;
}

// --- lifetime -------------------------------------------------------------------

TEST(AdsCallerManagerLifetime, SecondCopyFromAReloadedSceneRemovesItselfAndTheFirstKeepsItsAds) {
  AdsWorld w;
  AdsCallerManager& first = w.Boot();
  // Holding a shared copy keeps this banner alive, so the later comparison cannot be fooled by a
  // new banner at the same address.
  auto banner = first.bannerView;
  ASSERT_TRUE(banner);
  const size_t bannerLoads = w.sdk().LoadCount(AdFormat::kBanner);

  // Loading the start scene again brings a second manager. The 1.5 s give it time to remove
  // itself, and would also expose any banner request it made.
  w.Load(kAdsStartScene);
  w.Seconds(1.5);
  EXPECT_EQ(w.ads(), &first);
  EXPECT_EQ(w.world().FindObjectsOfType<AdsCallerManager>().size(), 1u);
  EXPECT_EQ(first.bannerView, banner);
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kBanner), bannerLoads) << "the copy must not start the SDK again";
  EXPECT_EQ(AdsCallerManager::BannerAdCounter, 2) << "the copy must not reset the class-wide counters";

  w.Load(kMenuScene);
  w.Frames(1);
  EXPECT_EQ(w.ads(), &first);
  EXPECT_TRUE(first.LoadingPanel) << "the cover belongs to the manager's own tree";
}

// A component that asks for the manager in its Awake, before the manager's own Awake ran.
class EarlyCaller : public engine::Component {
 public:
  // Stays null if the lookup in Awake finds no manager.
  AdsCallerManager* found = nullptr;
  void Awake() override { found = AdsCallerManager::Instance(world()); }
};

TEST(AdsCallerManagerLifetime, InstanceFindsAManagerThatHasNotWokenYetAndKeepsIt) {
  AdsWorld w;
  EXPECT_EQ(w.ads(), nullptr) << "no manager: callers skip their ad calls";
  // Creation order decides the waking order here: Caller comes first, so it asks while the manager
  // is still asleep. With the two lines swapped, the test would only cover the ordinary case.
  w.world().scenes().Register(5, "EarlyCallerScene", [](engine::World& world) {
    world.CreateObject("Caller").AddComponent<EarlyCaller>();
    BuildAdsCallerManager(world);
  });
  // Loads the scene by its registered index, given as text, not by its name.
  w.Load("5");
  auto* caller = w.world().FindObjectOfType<EarlyCaller>();
  ASSERT_TRUE(caller && caller->found);
  EXPECT_EQ(caller->found, w.world().FindObjectOfType<AdsCallerManager>());
  EXPECT_TRUE(caller->found->gameObject().persistent());

  AdsCallerManager* manager = caller->found;
  w.Load(kMenuScene);
  w.Frames(1);
  EXPECT_EQ(w.ads(), manager) << "its own wake must not destroy the manager that Instance found";
}

// --- delayed interstitial --------------------------------------------------------

TEST(ShowInterstitialDelayed, CoverThenTheAdThenANewRequestAndNoAppOpenOnTheReturn) {
  AdsWorld w;
  AdsCallerManager& ads = w.Boot();
  // Asserted because the cover also hides after one second when there is no ad, so parts of this
  // test could otherwise pass without an interstitial.
  ASSERT_TRUE(ads.interstitialAd && ads.interstitialAd->CanShowAd());
  const size_t interstitialLoads = w.sdk().LoadCount(AdFormat::kInterstitial);
  const size_t appOpenLoads = w.sdk().LoadCount(AdFormat::kAppOpen);

  w.Load(kLevelWithAdScene);
  w.Frames(1);
  EXPECT_TRUE(ads.LoadingPanel->activeSelf()) << "the cover shows when the level starts";
  // The wait is one second: 0.9 s falls just short of it, and the next 0.2 s crosses it.
  w.Seconds(0.9);
  EXPECT_FALSE(w.sdk().adOnScreen());
  w.Seconds(0.2);
  ASSERT_TRUE(w.sdk().adOnScreen());
  EXPECT_TRUE(w.world().applicationPaused());
  EXPECT_TRUE(ads.LoadingPanel->activeSelf()) << "the cover stays up behind the ad";

  // The ad came up within the last 0.2 s and runs for five, so 5.2 s reach its end and leave a
  // moment for the close, the resume and the next load.
  w.Seconds(5.2);
  EXPECT_FALSE(w.sdk().adOnScreen());
  EXPECT_FALSE(w.world().applicationPaused());
  EXPECT_FALSE(ads.LoadingPanel->activeSelf());
  EXPECT_EQ(ads.statusText, "Interstitial ad loaded.") << "the next interstitial has loaded";
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kInterstitial), interstitialLoads + 1);
  // The resume after the game's own ad must not count as a return to the foreground, so no
  // app-open ad is requested.
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kAppOpen), appOpenLoads);
  EXPECT_FALSE(ads.isShowingAppOpenAd);
  // This differs from a rewarded ad, after which the flag ends up false.
  EXPECT_TRUE(ads.otherAdsShowingBool) << "the closed event sets it again";
}

TEST(ShowInterstitialDelayed, TheOneSecondWaitStandsStillWhileTheGameIsPausedWithItsCoverDown) {
  AdsWorld w;
  AdsCallerManager& ads = w.Boot();
  w.Load(kLevelWithAdScene);
  w.world().SetTimeScale(0);
  w.Seconds(3);
  EXPECT_FALSE(w.sdk().adOnScreen());
  EXPECT_FALSE(ads.LoadingPanel->activeSelf()) << "not over the pause panel";
  w.world().SetTimeScale(1);
  w.Frames(1);
  EXPECT_TRUE(ads.LoadingPanel->activeSelf());
  w.Seconds(1.1);
  EXPECT_TRUE(w.sdk().adOnScreen());
}

// Start-up got no fill, so there is nothing to show, yet the cover keeps to the same one-second
// wait and hides between 0.9 and 1.1 s.
TEST(ShowInterstitialDelayed, WithNoInterstitialTheCoverHidesAfterOneSecond) {
  AdsWorld w(WithKeys({}, AdsOutcome::kNoFill));
  AdsCallerManager& ads = w.Boot();
  EXPECT_FALSE(ads.interstitialAd);
  w.Load(kLevelWithAdScene);
  w.Seconds(0.9);
  EXPECT_TRUE(ads.LoadingPanel->activeSelf());
  w.Seconds(0.2);
  EXPECT_FALSE(ads.LoadingPanel->activeSelf());
  EXPECT_FALSE(w.sdk().adOnScreen());
  // A flag left set with no ad shown would make the next return to the foreground skip its
  // app-open ad.
  EXPECT_FALSE(ads.otherAdsShowingBool);
}
// The scene is left at 0.5 s, halfway through the wait, and two more seconds pass the moment the
// ad was due. The cancelled wait must not use up the ad: it can still be shown, and the next level
// with an ad shows it.
TEST(ShowInterstitialDelayed, LeavingTheSceneWithinTheSecondNeverShowsTheAd) {
  AdsWorld w;
  AdsCallerManager& ads = w.Boot();
  w.Load(kLevelWithAdScene);
  w.Seconds(0.5);
  w.Load(kQuietLevelScene);
  w.Seconds(2);
  EXPECT_FALSE(w.sdk().adOnScreen());
  EXPECT_TRUE(ads.interstitialAd->CanShowAd());
  EXPECT_FALSE(ads.LoadingPanel->activeSelf()) << "a scene without an ad of its own must not stay covered";
  w.Load(kLevelWithAdScene);
  w.Seconds(1.1);
  EXPECT_TRUE(w.sdk().adOnScreen());
}

// No frame runs between the two calls. The first uses up the ad and sets the flag; the second
// finds nothing ready, returns false and clears the flag again.
TEST(ShowInterstitial, ShowsAtOnceOnlyWhenReady) {
  AdsWorld w;
  AdsCallerManager& ads = w.Boot();
  EXPECT_TRUE(ads.ShowInterstitial());
  EXPECT_TRUE(ads.otherAdsShowingBool);
  EXPECT_FALSE(ads.ShowInterstitial()) << "the same ad cannot be shown twice";
  EXPECT_FALSE(ads.otherAdsShowingBool);
}

// --- rewarded --------------------------------------------------------------------

struct CoinsCase {
  // Used as the generated test's suffix, so it must be unique in the suite and hold only letters,
  // digits and underscores.
  const char* name;
  int32_t startCoins;
  // The start plus 2000, held at INT32_MAX: 500 becomes 2500, while INT32_MAX - 100 has room for
  // only 100 more and must stop at the maximum instead of wrapping.
  int32_t expectedCoins;
};

class RewardForCoins : public ::testing::TestWithParam<CoinsCase> {};

TEST_P(RewardForCoins, PaysTheGarageClearsTheMarkerAndLetsTheMenuFinish) {
  AdsWorld w(WithKeys({{std::string(kTotalPoints), GetParam().startCoins}}));
  AdsCallerManager& ads = w.Boot();
  w.Load(kMenuScene);
  w.Frames(1);
  const size_t rewardedLoads = w.sdk().LoadCount(AdFormat::kRewardedInterstitial);
  // The marker makes the reward coins instead of extra time. It has to be set after boot, because
  // the manager clears a left-over marker when it wakes.
  w.store().SetInt(k2kcoins, 1);  // the garage's video-for-coins action
  ads.RewardedAdShowMultiple();
  EXPECT_TRUE(ads.otherAdsShowingBool);
  w.Seconds(5.5);

  EXPECT_EQ(w.store().GetInt(kTotalPoints), GetParam().expectedCoins);
  EXPECT_EQ(w.store().GetInt(k2kcoins), 0);
  EXPECT_EQ(w.store().GetInt(kRewardWacthed), 1);
  auto* menu = w.world().FindObjectOfType<MenuSpy>();
  // Compares order as well as content: the points are updated before the vehicle check, and each
  // call comes once, although the ad is requested again twice.
  EXPECT_EQ(menu->calls, (std::vector<std::string>{"UpdatePoints", "checkVehicleAfterRewardedVideo"}));
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kRewardedInterstitial), rewardedLoads + 2) << "the grant and the close";
  EXPECT_FALSE(ads.otherAdsShowingBool);
  EXPECT_FALSE(w.sdk().adOnScreen()) << "the resume after a rewarded ad was consumed";
}

INSTANTIATE_TEST_SUITE_P(Coins, RewardForCoins,
                         ::testing::Values(CoinsCase{"plain", 500, 2500},
                                           CoinsCase{"saturating", INT32_MAX - 100, INT32_MAX}),
                         [](const ::testing::TestParamInfo<CoinsCase>& p) { return std::string(p.param.name); });

// With no marker set, the same rewarded ad pays the running level and leaves the 700 coins alone.
// kRewardWacthed is set for either kind of reward.
TEST(RewardedAdShowMultiple, WithoutTheMarkerTheRewardIsExtraTimeForTheLevel) {
  AdsWorld w(WithKeys({{std::string(kTotalPoints), 700}}));
  AdsCallerManager& ads = w.Boot();
  w.Load(kQuietLevelScene);
  ads.RewardedAdShowMultiple();
  w.Seconds(5.5);
  EXPECT_EQ(w.world().FindObjectOfType<LevelSpy>()->extraTimes, 1);
  EXPECT_EQ(w.store().GetInt(kTotalPoints), 700);
  EXPECT_EQ(w.store().GetInt(kRewardWacthed), 1);
}

TEST(RewardedAdShowMultiple, ARewardWithNoLevelRunningTouchesNothingAndSaysSo) {
  // Declared before the world, so it is destroyed after it and catches messages up to the end.
  engine::LogCapture log;
  AdsWorld w;
  AdsCallerManager& ads = w.Boot();
  ads.RewardedAdShowMultiple();
  w.Seconds(5.5);
  EXPECT_TRUE(log.Contains("a reward for extra time arrived with no stunt level running"));
  EXPECT_EQ(w.store().GetInt(kRewardWacthed), 1);
}

// The ad is closed after one of its five seconds. The half second that follows lets the close
// reach the manager, which must drop the marker so that a later reward is not paid as coins by
// mistake.
TEST(RewardedAdShowMultiple, ClosedBeforeTheEndPaysNothingAndDropsTheMarker) {
  AdsWorld w(WithKeys({{std::string(kTotalPoints), 100}}));
  AdsCallerManager& ads = w.Boot();
  w.Load(kMenuScene);
  w.store().SetInt(k2kcoins, 1);
  ads.RewardedAdShowMultiple();
  w.Seconds(1);
  w.sdk().CloseShownAd();
  w.Seconds(0.5);
  EXPECT_EQ(w.store().GetInt(kTotalPoints), 100);
  EXPECT_EQ(w.store().GetInt(k2kcoins), 0);
  EXPECT_TRUE(w.world().FindObjectOfType<MenuSpy>()->calls.empty());
}

struct NoVideoCase {
  const char* name;
  const char* scene;
  // Whether the tap must bring up the message: expected in the menu, not in a level.
  bool messageShown;
};

class RewardedNoFill : public ::testing::TestWithParam<NoVideoCase> {};

TEST_P(RewardedNoFill, ReportsOnlyInTheMenuAndRequestsAgain) {
  AdsWorld w(WithKeys({}, AdsOutcome::kNoFill));
  AdsCallerManager& ads = w.Boot();
  EXPECT_FALSE(ads.rewardedInterstitialAd);
  w.Load(GetParam().scene);
  w.store().SetInt(k2kcoins, 1);
  const size_t loads = w.sdk().LoadCount(AdFormat::kRewardedInterstitial);
  // No frame runs between this call and the checks below, so the message, the new request and the
  // cleared marker must all come from the call itself.
  ads.RewardedAdShowMultiple();
  EXPECT_EQ(w.ctx().IsActive("VideoNotAvailbleMSG"), GetParam().messageShown);
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kRewardedInterstitial), loads + 1);
  EXPECT_FALSE(ads.otherAdsShowingBool);
  EXPECT_EQ(w.store().GetInt(k2kcoins), 0) << "a marker no video will pay is dropped";
  // The answer to the new request arrives later, and its error reaches the status text only
  // through the queue.
  w.Seconds(0.5);
  EXPECT_EQ(ads.statusText, "Rewarded interstitial ad failed to load with error: No fill");
}

INSTANTIATE_TEST_SUITE_P(Scenes, RewardedNoFill,
                         ::testing::Values(NoVideoCase{"menu", kMenuScene, true},
                                           NoVideoCase{"level", kQuietLevelScene, false}),
                         [](const ::testing::TestParamInfo<NoVideoCase>& p) { return std::string(p.param.name); });

// The key is stored before boot, so start-up already skips the rewarded request. The tap must not
// make one either, unlike the no-fill case, where a tap asks again.
TEST(RewardedAdShowMultiple, LowMemoryDeviceNeverLoadsNorShowsARewardedAd) {
  AdsWorld w(WithKeys({{std::string(kLowerDvc), 1}}));
  AdsCallerManager& ads = w.Boot();
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kRewardedInterstitial), 0u);
  w.Load(kMenuScene);
  ads.RewardedAdShowMultiple();
  EXPECT_TRUE(w.ctx().IsActive("VideoNotAvailbleMSG"));
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kRewardedInterstitial), 0u);
  w.Seconds(1);
  EXPECT_FALSE(w.sdk().adOnScreen());
}

TEST(RewardedAdShowMultiple, ASecondShowOfTheSameAdFailsAndPaysNothing) {
  AdsWorld w(WithKeys({{std::string(kTotalPoints), 0}}));
  AdsCallerManager& ads = w.Boot();
  w.Load(kQuietLevelScene);
  // Set after boot, so the ad already loaded can still play and only its replacements fail. The
  // manager is left holding a spent ad, which the second show then runs into.
  w.sdk().SetOutcome(AdsOutcome::kNoFill);  // no new ad arrives
  ads.RewardedAdShowMultiple();
  w.Seconds(5.5);
  auto* level = w.world().FindObjectOfType<LevelSpy>();
  ASSERT_EQ(level->extraTimes, 1);
  ads.RewardedAdShowMultiple();
  w.Seconds(0.2);
  EXPECT_EQ(ads.statusText, "Rewarded interstitial ad failed to show with error: The ad has already been shown");
  // Longer than a whole ad, so a reward paid by the failed show would have arrived by now.
  w.Seconds(6);
  EXPECT_EQ(level->extraTimes, 1);
}

TEST(RewardedAdShowMultiple, ASecondTapWhileTheVideoIsOnScreenKeepsTheFirstVideosCoins) {
  AdsWorld w(WithKeys({{std::string(kTotalPoints), 100}}));
  AdsCallerManager& ads = w.Boot();
  w.Load(kMenuScene);
  w.store().SetInt(k2kcoins, 1);
  ads.RewardedAdShowMultiple();
  w.Seconds(1);
  ASSERT_TRUE(w.sdk().adOnScreen());
  ads.RewardedAdShowMultiple();
  w.Seconds(0.5);
  EXPECT_EQ(w.store().GetInt(k2kcoins), 1) << "the refused second show leaves the marker alone";
  // Together with the 1 s and 0.5 s above this makes 5.5 s since the first show, enough for the
  // first video to finish and pay 100 + 2000 = 2100.
  w.Seconds(4);
  EXPECT_EQ(w.store().GetInt(kTotalPoints), 2100);
  EXPECT_EQ(w.store().GetInt(k2kcoins), 0);
  // Two calls are what a single reward makes to the menu, so the second tap added no payment.
  EXPECT_EQ(w.world().FindObjectOfType<MenuSpy>()->calls.size(), 2u);
}

// Stands for a run that ended after the marker was set but before the reward. If waking did not
// clear it, the level's extra time would be paid out as 2000 coins.
TEST(RewardedAdShowMultiple, AMarkerLeftByAKilledRunIsClearedAtWakeAndTheRewardIsExtraTime) {
  AdsWorld w(WithKeys({{std::string(k2kcoins), 1}, {std::string(kTotalPoints), 100}}));
  AdsCallerManager& ads = w.Boot();
  EXPECT_EQ(w.store().GetInt(k2kcoins), 0);
  w.Load(kQuietLevelScene);
  ads.RewardedAdShowMultiple();
  w.Seconds(5.5);
  EXPECT_EQ(w.world().FindObjectOfType<LevelSpy>()->extraTimes, 1);
  EXPECT_EQ(w.store().GetInt(kTotalPoints), 100);
}

TEST(AdScreen, BannersAndTheShownAdAreOnScreenWithTheirSecondsRewardAndCloseButton) {
  AdsWorld w(WithKeys({{std::string(kTotalPoints), 100}}));
  AdsCallerManager& ads = w.Boot();
  w.Frames(1);
  EXPECT_FALSE(w.ctx().IsActive("AdBanner adaptive top")) << "hidden by its first load";
  ads.ShowBanner();
  ads.ShowBanner_2();
  // The screen follows the banner's state when a frame runs, so each show or hide needs a frame
  // before the check.
  w.Frames(1);
  EXPECT_TRUE(w.ctx().IsActive("AdBanner adaptive top"));
  EXPECT_TRUE(w.ctx().IsActive("AdBanner 300x250 bottom left"));
  ads.HideBanner();
  w.Frames(1);
  EXPECT_FALSE(w.ctx().IsActive("AdBanner adaptive top"));

  w.Load(kMenuScene);
  w.store().SetInt(k2kcoins, 1);
  ads.RewardedAdShowMultiple();
  w.Frames(2);
  ASSERT_TRUE(w.ctx().IsActive("FullScreenAd"));
  EXPECT_EQ(w.ctx().TextOf("FullScreenAdTitle"), "Test ad: rewarded interstitial");
  EXPECT_EQ(w.ctx().TextOf("FullScreenAdReward"), "Reward: 2000 coins");
  EXPECT_EQ(w.ctx().TextOf("FullScreenAdSeconds"), "Reward in 5 s");
  // Five seconds less these two leave 3; the few frames already spent must not make the text read
  // 2.
  w.Seconds(2);
  EXPECT_EQ(w.ctx().TextOf("FullScreenAdSeconds"), "Reward in 3 s");
  // Closes the ad through its on-screen button, about two seconds in, so the marker set above must
  // not turn into coins.
  ASSERT_TRUE(w.ctx().Click("FullScreenAdClose"));
  w.Frames(2);
  EXPECT_FALSE(w.ctx().IsActive("FullScreenAd"));
  EXPECT_EQ(w.store().GetInt(kTotalPoints), 100) << "closed before its end: no reward";
}

// --- app-open --------------------------------------------------------------------

TEST(AppOpenAd, NoneFollowsAnInterstitialThatASceneLoadCoveredWhileOnScreen) {
  AdsWorld w;
  w.Boot();
  w.Load(kLevelWithAdScene);
  // Past the one-second wait but well within the ad's five seconds, so the next load happens with
  // the interstitial still on screen.
  w.Seconds(1.5);
  ASSERT_EQ(w.sdk().shownAdFormat(), AdFormat::kInterstitial);
  w.Load(kLevelWithAdScene);  // its own delayed interstitial finds the one on screen
  // Eight seconds at 60 frames each outlast the rest of the interstitial and the new level's own
  // wait. Checking every frame catches an app-open ad that appears only briefly.
  for (int i = 0; i < 8 * 60; ++i) {
    w.Frames(1);
    ASSERT_NE(w.sdk().shownAdFormat(), AdFormat::kAppOpen) << "frame " << i;
  }
}

TEST(AppOpenAd, ReturnToTheForegroundShowsItThenLoadsAFreshOneForTheNextReturn) {
  AdsWorld w;
  AdsCallerManager& ads = w.Boot();
  ASSERT_TRUE(ads.IsAppOpenAdAvailable());
  w.BackgroundAndReturn();
  w.Frames(2);
  ASSERT_EQ(w.sdk().shownAdFormat(), AdFormat::kAppOpen);
  EXPECT_TRUE(ads.isShowingAppOpenAd);
  // Counted while the ad is on screen, so that a request made by its close would show as a
  // difference.
  const size_t loads = w.sdk().LoadCount(AdFormat::kAppOpen);
  w.Seconds(5.2);
  EXPECT_FALSE(w.sdk().adOnScreen());
  EXPECT_FALSE(ads.isShowingAppOpenAd);
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kAppOpen), loads) << "its own close asks for nothing";
  EXPECT_EQ(ads.statusText, "App open ad closed.");

  // The only app-open ad has been spent, so this return shows nothing and just requests another.
  // The half second below lets it load, and the third return shows it.
  w.BackgroundAndReturn();
  w.Frames(2);
  EXPECT_FALSE(w.sdk().adOnScreen());
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kAppOpen), loads + 1);
  w.Seconds(0.5);
  w.BackgroundAndReturn();
  w.Frames(2);
  EXPECT_EQ(w.sdk().shownAdFormat(), AdFormat::kAppOpen);
}

TEST(AppOpenAd, AReturnAfterTheGamesOwnAdConsumesTheFlagInstead) {
  AdsWorld w;
  AdsCallerManager& ads = w.Boot();
  // Set by hand in place of showing another ad. The return must clear the flag and leave the
  // loaded app-open ad unused.
  ads.otherAdsShowingBool = true;
  w.BackgroundAndReturn();
  w.Frames(2);
  EXPECT_FALSE(ads.otherAdsShowingBool);
  EXPECT_FALSE(w.sdk().adOnScreen());
  EXPECT_TRUE(ads.IsAppOpenAdAvailable()) << "kept for the next return";
}

TEST(AppOpenAd, OneLoadedMoreThanFourHoursAgoIsReplacedNotShown) {
  AdsWorld w;
  AdsCallerManager& ads = w.Boot();
  // Taking the timeout off the expiry gives back the load time, so the clock can be moved relative
  // to it without waiting.
  const auto loadedAt = ads.appOpenExpireTime - AdsCallerManager::APPOPEN_TIMEOUT;
  // The lambda captures the time by value, so the manager's clock does not depend on this local.
  // It reads one second past the four hours, which makes the ad too old: the return requests a new
  // one and shows none.
  ads.localClock = [loadedAt] { return loadedAt + std::chrono::hours(4) + std::chrono::seconds(1); };
  const size_t loads = w.sdk().LoadCount(AdFormat::kAppOpen);
  w.BackgroundAndReturn();
  w.Frames(2);
  EXPECT_FALSE(w.sdk().adOnScreen());
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kAppOpen), loads + 1);
}

// --- start-up, requests and banners -------------------------------------------------

TEST(AdsStartUp, StartUpLoadsEachFormatAndHidesEachBannerOnItsFirstLoad) {
  AdsWorld w;
  AdsCallerManager& ads = w.Boot();
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kRewardedInterstitial), 1u);
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kBanner), 3u) << "main, second and small; not the small right one";
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kInterstitial), 1u);
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kAppOpen), 1u);
  // A kind that was requested and loaded stands at 2. The small right banner was never requested
  // and stays at 0.
  EXPECT_EQ(AdsCallerManager::BannerAdCounter, 2);
  EXPECT_EQ(AdsCallerManager::BannerAdCounter_2, 2);
  EXPECT_EQ(AdsCallerManager::SmallBannerAdCounter_3, 2);
  EXPECT_EQ(AdsCallerManager::SmallBannerRightAdCounter_3, 0);
  // After start-up the banners hold an ad but stay hidden; only a Show call makes them visible.
  for (auto* view : {ads.bannerView.get(), ads.RectangleBanner.get(), ads.SmallBanner.get()}) {
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->hasAd());
    EXPECT_FALSE(view->visible());
  }
  EXPECT_EQ(ads.RectangleBanner->size(), engine::AdSize::MediumRectangle());
  EXPECT_EQ(ads.RectangleBanner->position(), engine::AdPosition::kBottomLeft);
  EXPECT_TRUE(ads.bannerView->size().adaptive);

  ads.ShowBanner();
  ads.ShowBanner_2();
  EXPECT_TRUE(ads.bannerView->visible());
  EXPECT_TRUE(ads.RectangleBanner->visible());
  ads.HideBanner();
  ads.HideBanner_2();
  EXPECT_FALSE(ads.bannerView->visible());
  EXPECT_FALSE(ads.RectangleBanner->visible());
}

TEST(AdsStartUp, ABannerShownBeforeItsFirstLoadIsHiddenByThatLoad) {
  AdsWorld w;
  w.Load(kAdsStartScene);
  AdsCallerManager& ads = *w.ads();
  // Boot is not used because the banners have already loaded when it returns. This loop stops at
  // the first frame where the view exists, before its load ends, and the limit of 200 frames turns
  // a start-up that never gets there into a failed assert instead of a hang.
  for (int i = 0; i < 200 && !ads.bannerView; ++i) w.Frames(1);
  ASSERT_TRUE(ads.bannerView);
  ads.ShowBanner();
  EXPECT_TRUE(ads.bannerView->visible());
  // Enough for the first load to arrive, which hides the banner even though it was shown by
  // request.
  w.Seconds(0.5);
  EXPECT_FALSE(ads.bannerView->visible());
  EXPECT_EQ(AdsCallerManager::BannerAdCounter, 2);
}

TEST(AdsStartUp, EveryBannerKindIsRetriedTwiceForTheLifeOfTheProcess) {
  AdsWorld w(WithKeys({}, AdsOutcome::kError));
  AdsCallerManager& ads = w.Boot();
  // One request and two retries for each of the three kinds make 3 x 3 = 9.
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kBanner), 9u) << "three kinds, three requests each";
  EXPECT_EQ(ads.Bannercounter_1, 3);
  EXPECT_EQ(ads.Bannercounter_2, 3);
  EXPECT_EQ(ads.Bannercounter_3, 3);
  EXPECT_EQ(AdsCallerManager::BannerAdCounter, 0);

  // A later request gets no retry: the budget is per process, not per request.
  w.sdk().SetOutcome(AdsOutcome::kError);
  // The count goes from 9 to 10 and the counter from 3 to 4: one request and no retry, since the
  // retries were used up during boot.
  ads.InitBanner();
  w.Seconds(1);
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kBanner), 10u);
  EXPECT_EQ(ads.Bannercounter_1, 4);
  // Capturing starts only now, so the message must come from this request and not from the
  // failures before it.
  engine::LogCapture log;
  ads.InitBanner();
  w.Seconds(1);
  EXPECT_TRUE(log.Contains("Banner ad failed to load with error: Internal error"));
  EXPECT_EQ(ads.statusText, "Banner ad failed to load with error: Internal error");
}

TEST(AdsStartUp, ASmallScreenGetsNoSecondBannerAndItsCounterStaysOne) {
  AdsWorldOptions o;
  o.scene.device.screenWidth = 800;
  o.scene.device.screenHeight = 479;
  AdsWorld w(std::move(o));
  AdsCallerManager& ads = w.Boot();
  EXPECT_FALSE(ads.RectangleBanner);
  EXPECT_EQ(AdsCallerManager::BannerAdCounter_2, 1);
  // With no second banner this call must do nothing; the two loads counted below are the main and
  // the small banner.
  ads.ShowBanner_2();
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kBanner), 2u);
}

struct GateCase {
  const char* name;
  bool pservicesBlocked;
  bool online;
};

class AdsBlocked : public ::testing::TestWithParam<GateCase> {};

TEST_P(AdsBlocked, OnlyTheAppOpenAdIsRequestedAndNoBannerShows) {
  AdsWorldOptions o = WithKeys({{std::string(kPServicesDB), GetParam().pservicesBlocked ? 1 : 0}});
  o.scene.device.internetReachable = GetParam().online;
  AdsWorld w(std::move(o));
  AdsCallerManager& ads = w.Boot();
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kBanner), 0u);
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kInterstitial), 0u);
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kRewardedInterstitial), 0u);
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kAppOpen), 1u);
  // Neither call may get past the gate: there is still no banner view and no interstitial request
  // afterwards.
  ads.LevelCompleteAdCall();
  ads.ShowBanner();
  EXPECT_FALSE(ads.bannerView);
  EXPECT_EQ(w.sdk().LoadCount(AdFormat::kInterstitial), 0u);
}

// Each case closes just one gate, the stored key or the connection, which shows that either is
// enough by itself.
INSTANTIATE_TEST_SUITE_P(Gates, AdsBlocked,
                         ::testing::Values(GateCase{"PServicesDB", true, true}, GateCase{"offline", false, false}),
                         [](const ::testing::TestParamInfo<GateCase>& p) { return std::string(p.param.name); });

TEST(CreateAdRequest, KeywordAndConsentFollowTheAnswerNowWhileTheExtraKeepsTheOneReadAtWake) {
  AdsWorld w(WithKeys({{std::string(kNpa), 1}}));
  AdsCallerManager& ads = w.Boot();
  // Taken from the first request made during boot, when the stored answer was 1.
  const engine::AdRequest declined = w.sdk().loads().front().request;
  EXPECT_FALSE(declined.HasKeyword("game"));
  EXPECT_EQ(declined.extras, (std::map<std::string, std::string>{{"npa", "1"}}));
  EXPECT_EQ(w.sdk().MediationConsent("gdpr.consent"), false);
  EXPECT_EQ(w.sdk().MediationConsent("privacy.consent"), false);

  // Changed without waking the manager again. The next request must gain the keyword and set both
  // consents to true, while its npa extra still says 1.
  w.store().SetInt(kNpa, 0);
  const engine::AdRequest accepted = ads.CreateAdRequest();
  EXPECT_EQ(accepted.keywords, std::vector<std::string>{"game"});
  EXPECT_EQ(accepted.extras.at("npa"), "1");
  EXPECT_EQ(w.sdk().MediationConsent("gdpr.consent"), true);
  EXPECT_EQ(w.sdk().MediationConsent("privacy.consent"), true);
}

TEST(PrintStatus, LogsAtOnceAndSetsTheStatusTextThroughTheQueue) {
  engine::LogCapture log;
  AdsWorld w;
  AdsCallerManager& ads = w.Boot();
  ads.ShowInterstitial();
  // Three frames bring the opening, impression and paid events through, and the text of the last
  // one stays in statusText.
  w.Frames(3);
  EXPECT_TRUE(log.Contains("Interstitial ad opening."));
  EXPECT_TRUE(log.Contains("Interstitial ad recorded an impression."));
  EXPECT_EQ(ads.statusText, "Interstitial ad received a paid event. (currency: USD, value: 1000");
  // The log line is written during the call, but the text waits in a queue until the next frame,
  // so the old status is still there right after it.
  ads.PrintStatus("hello");
  EXPECT_TRUE(log.Contains("hello"));
  EXPECT_NE(ads.statusText, "hello");
  w.Frames(1);
  EXPECT_EQ(ads.statusText, "hello");
}

}  // namespace
}  // namespace airtime::test
