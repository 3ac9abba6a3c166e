#include "engine/services/ads_sdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/services/banner_view.h"
#include "engine/services/full_screen_ad.h"

namespace engine {
namespace {

// Counts pause hooks as the game's components see them.
class PauseSpy : public Component {
 public:
  std::vector<bool> pauses;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// SDK callbacks as a listener must write them: they run on the SDK thread and
// only post to the main-thread queue, where the record is kept.
class Recorder {
 public:
  explicit Recorder(World& world) : queue_(world.mainThread()) {}

  // The returned function holds a pointer to this recorder, so the recorder must stay alive while
  // the callback can still fire.
  std::function<void()> Event(std::string name) {
    return [this, name] { Post(name); };
  }
  std::function<void(const AdError&)> Error(std::string name) {
    return [this, name](const AdError& e) { Post(name + ": " + e.message); };
  }
  std::function<void(const AdValue&)> Paid() {
    return [this](const AdValue& v) { Post("paid " + v.currencyCode + " " + std::to_string(v.value)); };
  }
  // The tests attach before calling Show, because the opened event follows from showing.
  void Attach(FullScreenAd& ad) {
    ad.OnAdFullScreenContentOpened = Event("opened");
    ad.OnAdFullScreenContentClosed = Event("closed");
    ad.OnAdImpressionRecorded = Event("impression");
    ad.OnAdFullScreenContentFailed = Error("failed to show");
    ad.OnAdPaid = Paid();
  }

  std::vector<std::string> events;  // main thread
  // Turns false at the first callback made on the main thread and stays false. It is also true
  // when nothing was recorded, so check it together with the events.
  bool allOffMainThread = true;     // main thread

 private:
  void Post(std::string name) {
    // Compared here, in the callback itself. Inside the posted task the current thread would be
    // the main one and the answer would say nothing about the SDK.
    const bool offMain = std::this_thread::get_id() != mainId_;
    queue_->Post([this, name = std::move(name), offMain] {
      events.push_back(name);
      allOffMainThread = allOffMainThread && offMain;
    });
  }

  std::shared_ptr<MainThreadQueue> queue_;
  // The recorder is built with the fixture, on the thread that later steps the world.
  const std::thread::id mainId_ = std::this_thread::get_id();
};

class AdsSdkTest : public ::testing::Test {
 protected:
  explicit AdsSdkTest(AdsSdkConfig config = {}) {
    world_.AddService(std::make_unique<Device>());
    sdk_ = &InstallAdsSdk(world_, config);
    spy_ = &world_.CreateObject("Spy").AddComponent<PauseSpy>();
  }
  void Seconds(double s) {
    // Counts 60 steps to a second and rounds to the nearest step, so a product just under a whole
    // number loses no frame: 0.4 s gives 24 steps, 0.1 s gives 6.
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) world_.Step();
  }
  // Returns null when no ad arrived within the half second, so callers assert the result before
  // using it.
  template <class Ad>
  std::shared_ptr<Ad> LoadAd() {
    // Shared by this function and the callbacks, so an answer that comes after the return still
    // writes to live memory.
    auto slot = std::make_shared<std::shared_ptr<Ad>>();
    auto queue = world_.mainThread();
    Ad::Load(*sdk_, "unit", AdRequest{}, [slot, queue](std::shared_ptr<Ad> ad, std::optional<AdError>) {
      queue->Post([slot, ad] { *slot = ad; });
    });
    Seconds(0.5);
    return *slot;
  }

  World world_;
  AdsSdk* sdk_ = nullptr;
  PauseSpy* spy_ = nullptr;
  // Declared after world_ because members are built in that order and the recorder takes its queue
  // from the world.
  Recorder rec_{world_};
};

TEST_F(AdsSdkTest, InitializeAnswersOnItsThreadAfterItsDelayThroughTheQueue) {
  sdk_->Initialize([this](const InitializationStatus& status) {
    rec_.Event(status.adapters.empty() ? "no adapters" : "initialised")();
  });
  // 24 steps bring no answer and 12 more do, which places the delay between 0.4 and 0.6 s without
  // fixing its exact value.
  Seconds(0.4);
  EXPECT_TRUE(rec_.events.empty());
  Seconds(0.2);
  EXPECT_EQ(rec_.events, std::vector<std::string>{"initialised"});
  EXPECT_TRUE(rec_.allOffMainThread);
  EXPECT_TRUE(sdk_->initialized());
}

struct LoadCase {
  const char* name;
  // The configured outcome is not the last word: the offline case asks for a fill and still
  // expects a network error.
  AdsOutcome outcome;
  bool online;
  bool loaded;
  int code;  // -1: no error
  const char* message;
};

class AdsSdkLoadTest : public AdsSdkTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(AdsSdkLoadTest, LoadOutcomeFollowsConfigAndReachability) {
  const LoadCase& c = GetParam();
  sdk_->SetOutcome(c.outcome);
  DeviceProfile profile = DeviceProfile::Default();
  profile.internetReachable = c.online;
  world_.GetService<Device>()->SetProfile(profile);

  bool called = false;
  std::shared_ptr<InterstitialAd> ad;
  std::optional<AdError> error;
  auto queue = world_.mainThread();
  InterstitialAd::Load(*sdk_, "unit-1", AdRequest{{"game"}, {{"npa", "0"}}},
                       [&, queue](std::shared_ptr<InterstitialAd> a, std::optional<AdError> e) {
                         queue->Post([&, a, e] {
                           called = true;
                           ad = a;
                           error = e;
                         });
                       });
  // 6 steps are too few for an answer and 18 in all are enough.
  Seconds(0.1);
  EXPECT_FALSE(called) << "answered before its load delay";
  Seconds(0.2);
  ASSERT_TRUE(called);
  EXPECT_EQ(ad != nullptr, c.loaded);
  // The empty outcome also has code -1, so it expects neither an ad nor an error. Callers cannot
  // take a missing error as proof of an ad.
  if (c.code < 0) {
    EXPECT_FALSE(error);
  } else {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, c.code);
    EXPECT_EQ(error->message, c.message);
  }
  // Runs for every case, so a load is logged with its unit and keywords even when it fails or the
  // device is offline.
  ASSERT_EQ(sdk_->loads().size(), 1u);
  EXPECT_EQ(sdk_->loads()[0].adUnitId, "unit-1");
  EXPECT_TRUE(sdk_->loads()[0].request.HasKeyword("game"));
}

// Each case's name becomes part of the test name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AdsSdkLoadTest,
    ::testing::Values(LoadCase{"fill", AdsOutcome::kFill, true, true, -1, ""},
                      LoadCase{"nofill", AdsOutcome::kNoFill, true, false, kAdErrorNoFill, "No fill"},
                      LoadCase{"error", AdsOutcome::kError, true, false, kAdErrorInternal, "Internal error"},
                      LoadCase{"empty", AdsOutcome::kEmpty, true, false, -1, ""},
                      LoadCase{"offline", AdsOutcome::kFill, false, false, kAdErrorNetwork, "Network error"}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return std::string(param.param.name); });

TEST_F(AdsSdkTest, ShownAdPausesTheAppAndClosesAfterAdSecondsOfUnscaledTime) {
  auto ad = LoadAd<InterstitialAd>();
  ASSERT_TRUE(ad);
  rec_.Attach(*ad);
  ASSERT_TRUE(ad->CanShowAd());
  world_.SetTimeScale(0);  // a paused game does not hold the ad on screen
  ad->Show();
  // The ad is used up by the call to Show itself, before the world has taken a step.
  EXPECT_FALSE(ad->CanShowAd());
  world_.Step();
  EXPECT_TRUE(sdk_->adOnScreen());
  EXPECT_EQ(spy_->pauses, std::vector<bool>{true});
  // The first Step puts the ad up and pauses the app; the posted events are read after this second
  // one.
  world_.Step();
  EXPECT_EQ(rec_.events, (std::vector<std::string>{"opened", "impression", "paid USD 1000"}));

  // 272 steps after Show, about 4.5 s, the ad is still up; 60 steps later it is gone. The time
  // scale is 0 throughout, so only unscaled time can have closed it.
  Seconds(4.5);
  EXPECT_TRUE(sdk_->adOnScreen());
  Seconds(1.0);
  EXPECT_FALSE(sdk_->adOnScreen());
  EXPECT_EQ(spy_->pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(rec_.events.back(), "closed");
  EXPECT_TRUE(rec_.allOffMainThread);

  // Showing a used ad again reports a failure through the callback and must not bring the ad back
  // on screen.
  ad->Show();
  Seconds(0.1);
  EXPECT_EQ(rec_.events.back(), "failed to show: The ad has already been shown");
  EXPECT_FALSE(sdk_->adOnScreen());
}

TEST_F(AdsSdkTest, RewardComesBeforeCloseOnlyWhenWatchedToTheEnd) {
  for (bool closeEarly : {false, true}) {
    SCOPED_TRACE(closeEarly ? "closed early" : "watched");
    rec_.events.clear();
    auto ad = LoadAd<RewardedInterstitialAd>();
    ASSERT_TRUE(ad);
    rec_.Attach(*ad);
    ad->Show([this](const Reward&) { rec_.Event("reward")(); });
    Seconds(1.0);
    // Closes the ad after one second, well before its end. The 5 s that follow are enough for the
    // watched ad to finish on its own.
    if (closeEarly) sdk_->CloseShownAd();
    Seconds(5.0);
    ASSERT_FALSE(rec_.events.empty());
    EXPECT_EQ(rec_.events.back(), "closed");
    const bool rewarded = std::find(rec_.events.begin(), rec_.events.end(), "reward") != rec_.events.end();
    EXPECT_EQ(rewarded, !closeEarly);
    if (rewarded) {
      // With close as the last event, the reward must be the one directly before it.
      EXPECT_EQ(rec_.events[rec_.events.size() - 2], "reward");
    }
  }
}

TEST_F(AdsSdkTest, SecondFullScreenAdWhileOneIsShownFailsToShow) {
  auto first = LoadAd<InterstitialAd>();
  auto second = LoadAd<RewardedInterstitialAd>();
  ASSERT_TRUE(first && second);
  rec_.Attach(*second);
  first->Show();
  world_.Step();
  // The reward callback may be null here because this Show is refused and no reward is due.
  second->Show(nullptr);
  Seconds(0.1);
  EXPECT_EQ(rec_.events.back(), "failed to show: Another ad is already showing");
  // The refused ad leaves the first one in place.
  EXPECT_EQ(sdk_->shownAdFormat(), AdFormat::kInterstitial);
}

TEST_F(AdsSdkTest, BannerAppearsOnItsFirstLoadOnlyAndADestroyedOneStaysSilent) {
  auto view = std::make_shared<BannerView>(*sdk_, "banner", AdSize::Banner(), AdPosition::kTop);
  view->OnBannerAdLoaded = rec_.Event("loaded");
  view->LoadAd(AdRequest{});
  EXPECT_FALSE(view->visible());
  Seconds(0.3);
  EXPECT_TRUE(view->visible());
  // Hidden after the first load, the banner must stay hidden when the second load succeeds, though
  // the loaded event still fires.
  view->Hide();
  view->LoadAd(AdRequest{});
  Seconds(0.3);
  EXPECT_FALSE(view->visible()) << "a reload keeps what the game set";
  EXPECT_EQ(rec_.events, (std::vector<std::string>{"loaded", "loaded"}));

  // Destroyed while this load is under way, the view must not raise a third loaded event when the
  // answer comes.
  view->LoadAd(AdRequest{});
  view->Destroy();
  Seconds(0.3);
  EXPECT_EQ(rec_.events.size(), 2u);
  EXPECT_FALSE(view->visible());
}

class AdsSdkAsyncTest : public AdsSdkTest {
 protected:
  AdsSdkAsyncTest() : AdsSdkTest(Config()) {}
  // Static because it runs to build the base class argument, before the derived object exists.
  static AdsSdkConfig Config() {
    AdsSdkConfig c;
    c.initSeconds = 0;
    c.loadSeconds = 0;
    c.lockstep = false;
    return c;
  }
};

TEST_F(AdsSdkAsyncTest, WithoutLockstepResultsStillArriveOnlyThroughTheQueue) {
  std::vector<std::shared_ptr<BannerView>> views;
  for (int i = 0; i < 20; ++i) {
    views.push_back(std::make_shared<BannerView>(*sdk_, "b" + std::to_string(i), AdSize::Banner(), AdPosition::kTop));
    views.back()->OnBannerAdLoaded = rec_.Event("loaded");
    views.back()->LoadAd(AdRequest{});
  }
  sdk_->Initialize([this](const InitializationStatus&) { rec_.Event("initialised")(); });
  world_.Step();  // hands everything over without waiting
  // Once the SDK is idle its callbacks have run, but they have only posted; the next Step delivers
  // them.
  sdk_->WaitIdle();
  EXPECT_TRUE(rec_.events.empty()) << "nothing may reach game state before the queue is drained";
  world_.Step();
  // 20 banner loads and one initialisation.
  EXPECT_EQ(rec_.events.size(), 21u);
  EXPECT_TRUE(rec_.allOffMainThread);
}

// A long session asks for thousands of ads: the record keeps the latest, the counts cover all.
TEST_F(AdsSdkTest, KeepsOnlyTheLatestLoadsButCountsEveryOne) {
  const size_t asked = AdsSdk::kKeptLoads * 3 + 5;
  for (size_t i = 0; i < asked; ++i)
    InterstitialAd::Load(*sdk_, "unit-" + std::to_string(i), AdRequest{}, [](auto, auto) {});
  Seconds(0.5);
  EXPECT_EQ(sdk_->loads().size(), AdsSdk::kKeptLoads);
  EXPECT_EQ(sdk_->loads().back().adUnitId, "unit-" + std::to_string(asked - 1));
  EXPECT_EQ(sdk_->loads().front().adUnitId, "unit-" + std::to_string(asked - AdsSdk::kKeptLoads));
  EXPECT_EQ(sdk_->LoadCount(AdFormat::kInterstitial), asked);
  EXPECT_EQ(sdk_->LoadCount(AdFormat::kBanner), 0u);
}

}  // namespace
}  // namespace engine
