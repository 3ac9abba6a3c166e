/*
 * Checks the assembled menu scene from outside: which objects it holds, and what a player reaches
 * through its buttons. MenuWorld's Open goes straight to MainMenu, while loading scene "0" runs
 * the start scene first, and that is how the ad manager gets into the menu. Waits are in game
 * seconds and sit just past the delay they test, so a changed delay in the menu means changed
 * waits here.
 */
#include <gtest/gtest.h>

#include "engine/services/ads_sdk.h"
#include "engine/services/banner_view.h"
#include "game/ads/ads_caller_manager.h"
#include "game/progress/progress_keys.h"
#include "tests/game/menu/menu_test_world.h"

namespace airtime::test {
namespace {

// The names are a contract, since buttons and panels are looked up by string. Object also finds
// inactive ones, so hidden panels and locks count as present.
TEST(MenuScene, CarriesEveryNamedObjectOfTheMenu) {
  MenuWorld w;
  w.Open();
  const char* names[] = {
      "TotalCoins", "vehiclePrice", "VehiclePurchasingInfoText", "PlayBTN", "BuyBTN", "insufficeintCoinsPanel",
      "ColorSelectionPanel", "NextBtn", "PrevoiusBtn", "LoadingPanel", "FreeModeLockBtn", "racingModeLockBtn",
      "FreeModeLockedMsg", "racingModeLockedMsg", "modeSelectionPanel", "raceingSelectionPanel", "ExitPanel",
      "upperPanel", "soundIMG", "ButtonsControlIMG", "SteeringControlsIMG", "TiltControlsIMG", "thanksSaying",
      "SpawnObject", "BackGroundMusic", "ButtonClickSound", "ButtonBackSound",
      // buttons named after their operations
      "NextCar", "PreviousCar", "BuyVehicle", "video2KCoins", "FreeModeBtn_Click", "racingModeBtn_Click",
      "ControlSound", "ExitBtnClick", "ExitYesClick", "ExitNoClick", "SetButtonControls", "SetSteeringControls",
      "SettiltControls", "ShowLeaderBoardBtn_Android_Click", "ShowAchievementBtn_Android_Click", "fbLikeUs",
      "ChangeColor 0", "showTutorial",
      // level buttons and their locks
      "LevelBTNs 1", "LevelBTNs 16", "Locks 5", "LevelBTNsRacingNew 2", "LocksRacingNew 8", "RaceLevelBTNs 3",
      "RaceLocks 10", "DerbyLevelBTNs 1", "DerbyLocks 10"};
  for (const char* name : names) EXPECT_TRUE(w.Object(name)) << name;
  MainMenuManager& menu = w.menu();
  EXPECT_EQ(menu.PlayerVehicles.size(), 5u);
  EXPECT_EQ(menu.CarUnlockingPoints, std::vector<int32_t>(kVehiclePrices.begin(), kVehiclePrices.end()));
  // Slot 0 belongs to no level, so 16 career levels give a size of 17 and level n sits at index n.
  EXPECT_EQ(menu.LevelBTNs.size(), static_cast<size_t>(kCareerLevelCount + 1)) << "indexed by level number";
  EXPECT_EQ(menu.Locks.size(), static_cast<size_t>(kCareerLevelCount + 1));
  EXPECT_EQ(menu.TimetoWait, 7);
}

// PlayBTN also starts the first-play load, which takes 6 s. Arriving 3.1 s after the level click
// therefore shows that the button's own 3 s load did it.
TEST(MenuScene, AFreshPlayerPicksCareerLevelOneThroughTheButtons) {
  MenuWorld w;
  w.Open();
  // Outlasts the 7 s start cover before the first click.
  w.Seconds(7.5);
  w.Click("PlayBTN");
  w.Click("CareerModeBtn");
  w.Click("LevelBTNs 1");
  EXPECT_EQ(w.Key(kCurrentLevel), 1);
  EXPECT_EQ(w.Key(kSelectedVehicle), 0);
  EXPECT_EQ(w.Key(kTotalPoints), 2000) << "nothing bought";
  w.Seconds(3.1);
  EXPECT_EQ(w.Scene(), "CareerStandIn");
}

// The whole path with the real ad manager from the start scene and the ads stand-in.
TEST(MenuWithAds, ARewardedVideoLiftsTheBalanceToThePriceAndCompletesThePurchase) {
  // The balance is 2000 short of the second car's price. The video pays exactly 2000, so the
  // purchase that follows leaves 0.
  MenuWorld w(MenuWorldOptions{.keys = {{"FirstTime", 1}, {"TotalPoints", kVehiclePrices[1] - 2000}}});
  ASSERT_TRUE(w.ctx().Load("0"));
  w.Seconds(7.5);
  ASSERT_EQ(w.Scene(), "MainMenu");
  AdsCallerManager* ads = AdsCallerManager::Instance(w.world());
  ASSERT_TRUE(ads) << "the start scene's ad manager survives into the menu";
  w.Seconds(9);  // the menu's delayed interstitial, shown and closed
  ASSERT_FALSE(w.world().GetService<engine::AdsSdk>()->adOnScreen());

  w.Click("NextCar");
  w.Click("BuyVehicle");
  ASSERT_TRUE(w.Active("insufficeintCoinsPanel"));
  w.Click("video2KCoins");
  // The key stays 1 while the video's reward is outstanding and drops to 0 once it is paid.
  // BuyVehicle is not clicked again: the payment itself completes the purchase.
  EXPECT_EQ(w.Key(k2kcoins), 1);
  w.Seconds(6);  // the video plays to its end and pays
  EXPECT_EQ(w.Key(k2kcoins), 0);
  EXPECT_EQ(w.Key("car1"), 1);
  EXPECT_EQ(w.Key(kTotalPoints), 0);
  EXPECT_EQ(w.TextOf("VehiclePurchasingInfoText"), "Car Purchased..!!");
  EXPECT_TRUE(w.Active("PlayBTN"));
  EXPECT_FALSE(w.Active("insufficeintCoinsPanel"));
}

TEST(MenuWithAds, MenuStartShowsTheDelayedInterstitialAndHidesBothBanners) {
  MenuWorld w;
  ASSERT_TRUE(w.ctx().Load("0"));
  w.Seconds(7.5);
  ASSERT_EQ(w.Scene(), "MainMenu");
  w.Seconds(1.0);
  EXPECT_TRUE(w.world().GetService<engine::AdsSdk>()->adOnScreen()) << "the delayed interstitial, 1 s after the start";
  // Lets the interstitial run out before the menu is loaded a second time.
  w.Seconds(6);

  AdsCallerManager* ads = AdsCallerManager::Instance(w.world());
  ASSERT_TRUE(ads && ads->bannerView && ads->RectangleBanner);
  // Both banners are put up by hand, so finding them hidden after Open can only be the work of the
  // menu's start.
  ads->bannerView->Show();
  ads->RectangleBanner->Show();
  w.Open();
  EXPECT_FALSE(ads->bannerView->visible());
  EXPECT_FALSE(ads->RectangleBanner->visible());
}

}  // namespace
}  // namespace airtime::test
