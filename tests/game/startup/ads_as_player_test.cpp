#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/services/ads_sdk.h"
#include "engine/services/consent_sdk.h"
#include "game/ads/ads_caller_manager.h"
#include "game/progress/progress_keys.h"
#include "tests/game/startup/startup_world.h"

namespace airtime::test {
namespace {

using engine::ConsentStatus;

SceneTestOptions Launch(ConsentStatus status) {
  SceneTestOptions o;
  o.consent.status = status;
  return o;
}

engine::AdsSdk& Sdk(StartupWorld& w) { return *w.ctx.world().GetService<engine::AdsSdk>(); }

// Runs `seconds` frame by frame and counts the full-screen ads that came on screen.
int AdsShownDuring(StartupWorld& w, double seconds, const std::function<void()>& eachFrame = {}) {
  int shown = 0;
  bool onScreen = Sdk(w).adOnScreen();
  const int frames = static_cast<int>(seconds * 60 + 0.5);
  for (int i = 0; i < frames; ++i) {
    w.ctx.Frames(1);
    if (eachFrame) eachFrame();
    const bool now = Sdk(w).adOnScreen();
    if (now && !onScreen) ++shown;
    onScreen = now;
  }
  return shown;
}

TEST(AdsAsAPlayerMeetsThem, NoFullScreenAdWhileTheConsentFormAsksAndTheKeptAdAfterTheAnswer) {
  StartupWorld w(Launch(ConsentStatus::kRequired));
  ASSERT_TRUE(w.ctx.Load("0"));
  w.ctx.Seconds(2);
  ASSERT_TRUE(w.ctx.IsActive("ConsentForm"));
  // A return to the app on the splash, and the menu's interstitial at 8 s.
  w.ctx.world().SetApplicationPaused(true);
  w.ctx.Frames(2);
  w.ctx.world().SetApplicationPaused(false);
  EXPECT_EQ(AdsShownDuring(w, 18), 0);
  EXPECT_EQ(w.Scene(), "MainMenu");
  EXPECT_TRUE(w.ctx.IsActive("ConsentForm"));
  EXPECT_FALSE(w.ctx.IsActive("LoadingPanel")) << "no cover left over the form either";

  ASSERT_TRUE(w.ctx.Click("ConsentFormDoNotConsent"));
  w.ctx.world().SetApplicationPaused(true);
  w.ctx.Frames(2);
  w.ctx.world().SetApplicationPaused(false);
  EXPECT_EQ(AdsShownDuring(w, 1), 1) << "the app-open ad kept for a later return";
}

// A stunt level with no consent form, its start interstitial shown and closed.
void RideIntoALevel(StartupWorld& w) {
  ASSERT_TRUE(w.ctx.Load("0"));
  w.ctx.Seconds(7.5);
  ASSERT_EQ(w.Scene(), "MainMenu");
  w.ctx.store().SetInt(kCurrentLevel, 1);
  ASSERT_TRUE(w.ctx.world().LoadScene(2));
  w.ctx.Frames(1);
}

TEST(AdsAsAPlayerMeetsThem, ABurstOfResumesGetsOneInterstitialAndTheCoverNeverSitsOverThePausePanel) {
  StartupWorld w(Launch(ConsentStatus::kNotRequired));
  RideIntoALevel(w);
  EXPECT_EQ(AdsShownDuring(w, 7), 1) << "the level start's";
  auto coverOverPause = [&] {
    EXPECT_FALSE(w.ctx.IsActive("PausePanel") && w.ctx.IsActive("LoadingPanel")) << "the cover over the pause panel";
  };
  auto burst = [&] {
    int shown = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(w.ctx.Click("PauseBtn")) << w.ctx.lastError();
      shown += AdsShownDuring(w, 0.1, coverOverPause);
      EXPECT_TRUE(w.ctx.Click("ResumeButton")) << w.ctx.lastError();
      shown += AdsShownDuring(w, 0.15, coverOverPause);
    }
    return shown + AdsShownDuring(w, 7, coverOverPause);
  };
  EXPECT_EQ(burst(), 0) << "within 10 s of the level start's ad closing";
  w.ctx.Seconds(4);
  EXPECT_EQ(burst(), 1) << "later: one for the whole burst";
  EXPECT_EQ(burst(), 0) << "right after that one closed";
}

// From launch to the garage's "Watch video" with too few coins for the next bike.
void TapWatchVideoInTheGarage(StartupWorld& w) {
  ASSERT_TRUE(w.ctx.Load("0"));
  w.ctx.Seconds(15);
  ASSERT_TRUE(w.ctx.Click("NextCar"));
  ASSERT_TRUE(w.ctx.Click("BuyVehicle"));
  ASSERT_TRUE(w.ctx.Click("video2KCoins")) << w.ctx.lastError();
}

TEST(AdsAsAPlayerMeetsThem, VideoNotAvailableStaysInTheGarageItWasShownIn) {
  SceneTestOptions o = Launch(ConsentStatus::kNotRequired);
  o.keys = {{std::string(kTotalPoints), 100}, {std::string(kFirstTime), 1}};
  o.device.internetReachable = false;
  StartupWorld w(o);
  TapWatchVideoInTheGarage(w);
  EXPECT_TRUE(w.ctx.IsActive("VideoNotAvailbleMSG"));
  w.ctx.store().SetInt(kCurrentLevel, 1);
  ASSERT_TRUE(w.ctx.world().LoadScene(2));
  w.ctx.Frames(2);
  EXPECT_FALSE(w.ctx.IsActive("VideoNotAvailbleMSG"));
}

// Career level 4 left standing until its time is up, then "+40 s for a video": the level's notice.
void AskForTimeAfterATimeUp(StartupWorld& w) {
  w.ctx.store().SetInt(kCurrentLevel, 4);
  ASSERT_TRUE(w.ctx.world().LoadScene(2));
  w.ctx.Seconds(140);
  ASSERT_TRUE(w.ctx.IsActive("timeFinishedPanel"));
  ASSERT_TRUE(w.ctx.Click("ExtraTimeBTN")) << w.ctx.lastError();
  EXPECT_TRUE(w.ctx.IsActive("noRewardPanel"));
}

TEST(AdsAsAPlayerMeetsThem, AVideoButtonThatCannotPlaySaysSo) {
  {
    SCOPED_TRACE("the garage on a 1024 MB device");
    SceneTestOptions o = Launch(ConsentStatus::kNotRequired);
    o.keys = {{std::string(kTotalPoints), 100}, {std::string(kFirstTime), 1}};
    o.device.systemMemoryMb = 1024;
    StartupWorld w(o);
    TapWatchVideoInTheGarage(w);
    EXPECT_TRUE(w.ctx.IsActive("VideoNotAvailbleMSG"));
    EXPECT_EQ(w.Key(k2kcoins, 0), 0);
  }
  {
    SCOPED_TRACE("ads off: no app store, so no ad manager");
    SceneTestOptions o = Launch(ConsentStatus::kNotRequired);
    o.keys = {{std::string(kTotalPoints), 100}, {std::string(kFirstTime), 1}};
    o.device.installedPackages.clear();
    StartupWorld w(o);
    TapWatchVideoInTheGarage(w);
    const AdsCallerManager* ads = AdsCallerManager::Instance(w.ctx.world());
    ASSERT_FALSE(ads && ads->Running()) << "switched off by the start-up gate";
    EXPECT_EQ(w.ctx.TextOf("VehiclePurchasingInfoText"), "Video not available. Please try again later.");
    AskForTimeAfterATimeUp(w);
  }
  {
    SCOPED_TRACE("the time-up panel with no video to fill it");
    SceneTestOptions o = Launch(ConsentStatus::kNotRequired);
    o.ads.outcome = engine::AdsOutcome::kNoFill;
    o.keys = {{std::string(kSelectedVehicle), 1}, {"car1", 1}};
    StartupWorld w(o);
    RideIntoALevel(w);
    AskForTimeAfterATimeUp(w);
  }
}

TEST(AdsAsAPlayerMeetsThem, TheSplashAsksOnlyWhileUnansweredAndNeverBesideTheForm) {
  {
    SCOPED_TRACE("the form asks");
    StartupWorld w(Launch(ConsentStatus::kRequired));
    ASSERT_TRUE(w.ctx.Load("0"));
    for (int i = 0; i < 7 * 60; ++i) {
      w.ctx.Frames(1);
      ASSERT_FALSE(w.ctx.IsActive("SplashConsentBar")) << "frame " << i;
    }
  }
  TempDir dir;
  std::vector<std::pair<std::string, int32_t>> kept;
  {
    SCOPED_TRACE("the bar asks where the form does not");
    SceneTestOptions o = Launch(ConsentStatus::kNotRequired);
    o.consent.dataDir = dir.path();
    StartupWorld w(o);
    ASSERT_TRUE(w.ctx.Load("0"));
    w.ctx.Seconds(1);
    ASSERT_TRUE(w.ctx.IsActive("SplashConsentBar"));
    ASSERT_TRUE(w.ctx.Click("SplashCancel"));
    EXPECT_FALSE(w.ctx.IsActive("SplashConsentBar")) << "the answer shows: Loading is no longer beneath it";
    EXPECT_TRUE(w.ctx.IsActive("Loading"));
    EXPECT_EQ(w.Key(kNpa), 1);
    EXPECT_EQ(w.Key(kSetGDPRonce), 1);
    EXPECT_EQ(w.ctx.world().GetService<engine::ConsentSdk>()->choice(), engine::ConsentChoice::kDoNotConsent);
    w.ctx.Frames(2);
    for (const char* key : {"npa", "SetGDPRonce"}) kept.emplace_back(key, w.Key(key));
  }
  std::ifstream answer(dir.path() / engine::ConsentSdk::kFileName);
  std::string word;
  answer >> word;
  EXPECT_EQ(word, "do-not-consent") << "the consent SDK keeps the splash's answer";
  for (bool keysToo : {true, false}) {
    SCOPED_TRACE(keysToo ? "the next launch" : "the next launch, with the SDK's answer only");
    SceneTestOptions o = Launch(ConsentStatus::kRequired);
    o.consent.dataDir = dir.path();
    if (keysToo) o.keys = kept;
    StartupWorld w(o);
    ASSERT_TRUE(w.ctx.Load("0"));
    for (int i = 0; i < 3 * 60; ++i) {
      w.ctx.Frames(1);
      ASSERT_FALSE(w.ctx.IsActive("SplashConsentBar"));
      ASSERT_FALSE(w.ctx.IsActive("ConsentForm"));
    }
  }
}

}  // namespace
}  // namespace airtime::test
