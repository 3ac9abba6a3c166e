#include <gtest/gtest.h>

#include "engine/services/ads_sdk.h"
#include "engine/services/analytics_platform.h"
#include "game/progress/progress_keys.h"
#include "game/startup/gdpr_script.h"
#include "game/startup/splash_script.h"
#include "tests/game/startup/startup_world.h"

namespace airtime::test {
namespace {

SceneTestOptions Device(int memoryMb, bool online = true) {
  SceneTestOptions o;
  o.device.systemMemoryMb = memoryMb;
  o.device.internetReachable = online;
  return o;
}

TEST(SplashScript, MemoryClassAndTheAnalyticsSwitch) {
  struct Case {
    int memoryMb;
    int lowerDvc;
    bool analyticsChecked;
  };
  // 1024 is the last size that counts as low memory and 1025 the first that does not, so the pair
  // pins the limit.
  for (const Case& c : {Case{1024, 1, false}, Case{1025, 0, true}, Case{512, 1, false}}) {
    SCOPED_TRACE(c.memoryMb);
    StartupWorld w(Device(c.memoryMb));
    // Starts from a value other than 0, so the 0 read below shows that the splash wrote it.
    w.ctx.store().SetInt(kFromSplash, 5);
    ASSERT_TRUE(w.ctx.Load("0"));
    w.ctx.Frames(1);
    EXPECT_EQ(w.Key(kLowerDvc), c.lowerDvc);
    EXPECT_EQ(w.Key(kFromSplash), 0);
    EXPECT_EQ(w.log.Contains("AnalyticsInitial: checking"), c.analyticsChecked);
    EXPECT_TRUE(w.ctx.IsActive("Loading"));
    EXPECT_FALSE(w.ctx.device().IsActivityIndicatorRunning()) << "stopped at the start";
  }
}

TEST(SplashScript, LoadsTheMenuSevenSecondsAfterItStartedEvenOffline) {
  for (bool online : {true, false}) {
    SCOPED_TRACE(online);
    StartupWorld w(Device(4096, online));
    ASSERT_TRUE(w.ctx.Load("0"));
    // 6.9 s is just short of the 7 s timer and 7.1 s just past it.
    w.ctx.Seconds(6.9);
    EXPECT_EQ(w.Scene(), "Splash");
    w.ctx.Seconds(0.2);
    EXPECT_EQ(w.Scene(), "MainMenu");
  }
}

TEST(SplashScript, AButtonAtFiveSecondsWritesTheAnswerAndItsSecondTimerEndsWithTheSplash) {
  struct Case {
    const char* button;
    int npa;
  };
  for (const Case& c : {Case{"SplashAccept", 0}, Case{"SplashCancel", 1}}) {
    SCOPED_TRACE(c.button);
    StartupWorld w;
    ASSERT_TRUE(w.ctx.Load("0"));
    w.ctx.Seconds(5);
    ASSERT_TRUE(w.ctx.Click(c.button)) << w.ctx.lastError();
    EXPECT_EQ(w.Key(kNpa), c.npa);
    EXPECT_EQ(w.Key(kSetGDPRonce), 1);
    EXPECT_TRUE(w.ctx.IsActive("Loading"));
    // 5 + 2.1 = 7.1 s, past the first timer. The 6 s after it reach 13.1 s, beyond the 12 s at
    // which a 7 s timer started by the button would end.
    w.ctx.Seconds(2.1);
    ASSERT_EQ(w.Scene(), "MainMenu") << "the first timer still loads the menu at 7 s";
    // A second load would destroy the menu's objects and leave this handle empty, which the
    // scene's name alone could not show.
    engine::Handle<engine::GameObject> menuObject(w.ctx.world().RootObjects().back());
    w.ctx.Seconds(6);
    EXPECT_TRUE(menuObject.Get()) << "no second load of the menu at 12 s";
  }
}

TEST(SplashScript, PausedTimeHoldsTheLoad) {
  StartupWorld w;
  ASSERT_TRUE(w.ctx.Load("0"));
  w.ctx.Seconds(3);
  w.ctx.world().SetTimeScale(0);
  // These 10 s must not count: 3 s before and 4.1 s after the pause make the 7.1 s that pass the
  // timer.
  w.ctx.Seconds(10);
  EXPECT_EQ(w.Scene(), "Splash");
  w.ctx.world().SetTimeScale(1);
  w.ctx.Seconds(4.1);
  EXPECT_EQ(w.Scene(), "MainMenu");
}

TEST(SplashScript, PrivacyPolicyOpensTheSettingsPage) {
  StartupWorld w;
  ASSERT_TRUE(w.ctx.Load("0"));
  w.ctx.Seconds(1);  // the bar asks once the consent SDK has decided to show no form
  ASSERT_TRUE(w.ctx.Click("SplashPrivacy")) << w.ctx.lastError();
  ASSERT_EQ(w.ctx.openedUrls().size(), 1u);
  EXPECT_EQ(w.ctx.openedUrls()[0], kPrivacyPolicyUrl);
}

TEST(SplashScript, SelectLoadingScreenShowsEachPictureWithAboutEqualChance) {
  StartupWorld w;
  ASSERT_TRUE(w.ctx.Load("0"));
  auto* splash = w.ctx.world().FindObjectOfType<SplashScript>();
  ASSERT_TRUE(splash);
  ASSERT_EQ(splash->loadingScreen.size(), 3u);
  int counts[3] = {};
  for (int i = 0; i < 600; ++i) {
    // Switches all pictures off first, so a picture left over from the last round cannot be
    // counted.
    for (auto& picture : splash->loadingScreen) picture.Get()->SetActive(false);
    splash->selectLoadingScreen();
    int shown = 0;
    for (int k = 0; k < 3; ++k)
      if (splash->loadingScreen[k].Get()->activeSelf()) {
        ++counts[k];
        ++shown;
      }
    ASSERT_EQ(shown, 1);
  }
  // 600 draws over 3 pictures give 200 each on average. The standard deviation is about 11.5, so
  // the margin of 50 is over four times that and an even choice hardly ever fails.
  for (int count : counts) EXPECT_NEAR(count, 200, 50);
  splash->loadingScreen.clear();
  splash->selectLoadingScreen();
  EXPECT_TRUE(w.log.Contains("no loading pictures")) << "an empty list is an error, not a crash";
}

TEST(AnalyticsChecks, PiplRegionSetsTheOptInAndFailuresStillReachTheMenu) {
  struct Case {
    const char* region;
    engine::AnalyticsFault fault;
    const char* identifier;
    bool optIn;
    const char* errorLine;  // empty: no task failure logged
  };
  // A failed consent check leaves the identifier empty without a task failure in the log; a failed
  // initialisation makes both the AnalyticsPIPL and the AnalyticsGDPR tasks log one.
  const Case cases[] = {
      {"cn", engine::AnalyticsFault::kNone, "pipl", true, ""},
      {"eu", engine::AnalyticsFault::kNone, "gdpr", false, ""},
      {"us", engine::AnalyticsFault::kNone, "", false, ""},
      {"cn", engine::AnalyticsFault::kConsentCheck, "", false, ""},
      {"cn", engine::AnalyticsFault::kInitialize, "", false, "AnalyticsPIPL: background task failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.region) + " " + std::to_string(static_cast<int>(c.fault)));
    SceneTestOptions o;
    o.analytics.region = c.region;
    o.analytics.fault = c.fault;
    StartupWorld w(o);
    ASSERT_TRUE(w.ctx.Load("0"));
    w.ctx.Seconds(1);
    auto* splash = w.ctx.world().FindObjectOfType<SplashScript>();
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->consentIdentifier, c.identifier);
    EXPECT_EQ(splash->isOptInConsentRequired, c.optIn);
    if (*c.errorLine) {
      EXPECT_TRUE(w.log.Contains(c.errorLine));
      EXPECT_TRUE(w.log.Contains("AnalyticsGDPR: background task failed"));
    } else {
      EXPECT_FALSE(w.log.Contains("background task failed"));
    }
    w.ctx.Seconds(6.2);
    EXPECT_EQ(w.Scene(), "MainMenu");
  }
}

TEST(AnalyticsInitial, MissingDependenciesOnlyWriteTwoErrorLines) {
  SceneTestOptions o;
  o.analytics.fault = engine::AnalyticsFault::kDependencies;
  StartupWorld w(o);
  ASSERT_TRUE(w.ctx.Load("0"));
  w.ctx.Seconds(1);
  EXPECT_TRUE(w.log.Contains("AnalyticsInitial: the analytics SDK is not to be used"));
  EXPECT_TRUE(w.log.Contains("could not resolve its dependencies: UnavailableMissing"));
  w.ctx.Seconds(6.2);
  EXPECT_EQ(w.Scene(), "MainMenu");
}

TEST(GDPRScript, FirstRunWaitsForAButtonThenLoadsTheMenuThreeSecondsLater) {
  StartupWorld w;
  ASSERT_TRUE(w.ctx.Load("ConsentDialog"));
  w.ctx.Frames(1);
  EXPECT_TRUE(w.ctx.IsActive("GDPR_Popup"));
  EXPECT_FALSE(w.ctx.IsActive("Loading"));
  EXPECT_FALSE(w.ctx.device().IsActivityIndicatorRunning());
  // A minute is far beyond the splash's 7 s, so a timer running here without an answer would show.
  w.ctx.Seconds(60);
  ASSERT_EQ(w.Scene(), "ConsentDialog") << "no time limit";
  ASSERT_TRUE(w.ctx.Click("GDPRAccept"));
  EXPECT_EQ(w.Key(kNpa), 0);
  EXPECT_EQ(w.Key(kSetGDPRonce), 1);
  EXPECT_FALSE(w.ctx.IsActive("GDPR_Popup"));
  EXPECT_TRUE(w.ctx.IsActive("Loading"));
  w.ctx.Seconds(2.9);
  EXPECT_EQ(w.Scene(), "ConsentDialog");
  w.ctx.Seconds(0.2);
  EXPECT_EQ(w.Scene(), "MainMenu");
}

TEST(GDPRScript, AnsweredRunSkipsThePopupAndTheChecks) {
  SceneTestOptions o;
  o.keys = {{std::string(kSetGDPRonce), 1}, {std::string(kNpa), 1}};
  // In this region the checks would set the identifier to pipl, as the table above shows, so an
  // empty one proves that they did not run.
  o.analytics.region = "cn";
  StartupWorld w(o);
  ASSERT_TRUE(w.ctx.Load("ConsentDialog"));
  w.ctx.Frames(1);
  EXPECT_FALSE(w.ctx.IsActive("GDPR_Popup"));
  EXPECT_TRUE(w.ctx.IsActive("Loading"));
  EXPECT_TRUE(w.ctx.device().IsActivityIndicatorRunning());
  w.ctx.Seconds(1);
  auto* dialog = w.ctx.world().FindObjectOfType<GDPRScript>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->consentIdentifier, "") << "the analytics checks do not run on this path";
  w.ctx.Seconds(2.1);
  EXPECT_EQ(w.Scene(), "MainMenu");
  EXPECT_EQ(w.Key(kNpa), 1);
}

TEST(SplashAds, AGateThatFailsAfterTheManagerWokeStartsNoSdkAndLoadsNoAd) {
  StartupWorld w(Device(900));
  ASSERT_TRUE(w.ctx.Load("0"));
  // 9 s goes past the splash into the menu, so both get their chance to load an ad.
  w.ctx.Seconds(9);
  auto& sdk = *w.ctx.world().GetService<engine::AdsSdk>();
  EXPECT_EQ(w.Key(kPServicesDB), 1);
  EXPECT_FALSE(sdk.initialized());
  EXPECT_TRUE(sdk.loads().empty());
  w.ctx.world().SetApplicationPaused(true);
  w.ctx.world().SetApplicationPaused(false);
  w.ctx.Seconds(1);
  EXPECT_TRUE(sdk.loads().empty()) << "not even an app-open ad on the return";
}

TEST(SplashAds, ALowMemoryDeviceNeverRequestsARewardedAd) {
  // The 1025 run is the counter-check: the rewarded ad is requested there, and interstitials are
  // requested in both, so the 0 at 1024 comes from the memory limit.
  for (int memoryMb : {1024, 1025}) {
    SCOPED_TRACE(memoryMb);
    StartupWorld w(Device(memoryMb));
    ASSERT_TRUE(w.ctx.Load("0"));
    w.ctx.Seconds(2);
    auto& sdk = *w.ctx.world().GetService<engine::AdsSdk>();
    EXPECT_EQ(sdk.LoadCount(engine::AdFormat::kRewardedInterstitial), memoryMb > 1024 ? 1u : 0u);
    EXPECT_GT(sdk.LoadCount(engine::AdFormat::kInterstitial), 0u);
  }
}

}  // namespace
}  // namespace airtime::test
