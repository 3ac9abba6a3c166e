#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/ui/arabic_shaper.h"
#include "engine/ui/material.h"
#include "engine/ui/renderer.h"
#include "game/menu/language_texts.h"
#include "game/progress/progress_keys.h"
#include "game/stunt/stunt_manager_base.h"
#include "tests/game/menu/menu_test_world.h"

namespace airtime::test {
namespace {

using engine::SystemLanguage;

// Tests that set their own coins also set FirstTime to 1. Without it the start would count as a
// first run, which hands out 2000 coins.
MenuWorldOptions WithKeys(std::vector<std::pair<std::string, int32_t>> keys) {
  MenuWorldOptions o;
  o.keys = std::move(keys);
  return o;
}

// Counts by name prefix among the root objects, so a model left behind by an earlier browse step
// is found whichever bike it shows.
int ModelCount(engine::World& world) {
  int n = 0;
  for (engine::GameObject* root : world.RootObjects()) n += root->name().starts_with("GarageBike") ? 1 : 0;
  return n;
}

// The model on show is the garage template of the vehicle on show.
std::string ModelOnShow(MainMenuManager& menu) {
  engine::GameObject* player = menu.Player.Get();
  return player ? player->name() : std::string("none");
}

// With an empty store the start sequence itself writes the first-run marks and the coins. Vehicle
// 0 can be played at once without a purchase, and being the first it has no previous button.
TEST(GarageStart, FreshInstallShowsVehicleZeroWithPlayAnd2000CoinsAndSoundOn) {
  MenuWorld w;
  MainMenuManager& menu = w.Open();
  EXPECT_EQ(w.Key(kFirstTime), 1);
  EXPECT_EQ(w.Key(kSoundControl), 1);
  EXPECT_EQ(w.TextOf("TotalCoins"), "2000");
  EXPECT_EQ(menu.currentVehicle, 0);
  EXPECT_EQ(ModelOnShow(menu), "GarageBike0");
  EXPECT_TRUE(w.Active("PlayBTN"));
  EXPECT_FALSE(w.Active("BuyBTN"));
  EXPECT_FALSE(w.Active("PrevoiusBtn"));
  EXPECT_TRUE(w.Active("NextBtn"));
  EXPECT_FALSE(w.Active("thanksSaying")) << "shown and hidden again within the start sequence";
  EXPECT_TRUE(w.Active("LoadingPanel"));
  // The lock buttons are asked for their own switch, which holds even while the page they sit on
  // is closed.
  EXPECT_TRUE(w.Object("FreeModeLockBtn")->activeSelf());
  EXPECT_TRUE(w.Object("racingModeLockBtn")->activeSelf());
  EXPECT_EQ(MainMenuManager::instance.Get(), &menu);
  EXPECT_EQ(w.world().timeScale(), 1.0f);
}

TEST(GarageStart, SecondStartKeepsTheCoins) {
  MenuWorld w;
  w.Open();
  // The value is changed between two starts on the same store. A first-run gift given again would
  // show as 2000 instead of 150.
  w.store().SetInt(kTotalPoints, 150);
  w.Open();
  EXPECT_EQ(w.TextOf("TotalCoins"), "150");
  EXPECT_EQ(w.Key(kTotalPoints), 150);
}

TEST(GarageStart, LoadingCoverStaysSevenSeconds) {
  MenuWorld w;
  w.Open();
  // The two checks fall at 6.9 s and 7.1 s, just on either side of the seven seconds.
  w.Seconds(6.9);
  EXPECT_TRUE(w.Active("LoadingPanel"));
  w.Seconds(0.2);
  EXPECT_FALSE(w.Active("LoadingPanel"));
}

TEST(GarageStart, OpensOnTheSelectedVehicleOrTheOneAfterIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int32_t>> keys;
    int shown;
    int32_t nextbikeshowAfter;
    int32_t firstTimeLvl4After;
  };
  // Each pending flag moves the view on by one: 1 + 1 shows vehicle 2, and with both flags 0 + 1 +
  // 1 also shows 2. Both work once, as nextbikeshow falls back to 0 and firstTimeLvl4 goes from 1
  // to 2, a value that no longer moves anything.
  const Case cases[] = {
      {"selected vehicle", {{"FirstTime", 1}, {"SelectedVehicle", 2}}, 2, 0, 0},
      {"nextbikeshow", {{"FirstTime", 1}, {"SelectedVehicle", 1}, {"nextbikeshow", 1}}, 2, 0, 0},
      {"firstTimeLvl4", {{"FirstTime", 1}, {"SelectedVehicle", 1}, {"firstTimeLvl4", 1}}, 2, 0, 2},
      {"firstTimeLvl4 done", {{"FirstTime", 1}, {"SelectedVehicle", 1}, {"firstTimeLvl4", 2}}, 1, 0, 2},
      {"both", {{"FirstTime", 1}, {"SelectedVehicle", 0}, {"nextbikeshow", 1}, {"firstTimeLvl4", 1}}, 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuWorld w(WithKeys(c.keys));
    MainMenuManager& menu = w.Open();
    EXPECT_EQ(menu.currentVehicle, c.shown);
    EXPECT_EQ(ModelOnShow(menu), "GarageBike" + std::to_string(c.shown));
    EXPECT_EQ(w.Key(kNextbikeshow), c.nextbikeshowAfter);
    EXPECT_EQ(w.Key(kFirstTimeLvl4), c.firstTimeLvl4After);
    // Reads the SelectedVehicle entry by its position, so every case has to keep that key second
    // in its list.
    EXPECT_EQ(w.Key(kSelectedVehicle), c.keys[1].second) << "opening on a vehicle does not select it";
  }
}

TEST(GarageStart, SelectedVehicleOutOfRangeIsLoggedAndShowsVehicleZero) {
  // The capture has to exist before the menu opens, since the complaint about the stored 9 is
  // logged during the start.
  engine::LogCapture log;
  MenuWorld w(WithKeys({{"FirstTime", 1}, {"SelectedVehicle", 9}}));
  MainMenuManager& menu = w.Open();
  EXPECT_EQ(menu.currentVehicle, 0);
  EXPECT_TRUE(log.Contains("\"SelectedVehicle\" is 9, but the garage has vehicles 0 to 4"));
}

TEST(GarageBrowse, NextHiddenOnTheLastPreviousHiddenOnTheFirstAndNothingStored) {
  MenuWorld w;
  MainMenuManager& menu = w.Open();
  for (int i = 1; i <= 4; ++i) {
    w.Click("NextCar");
    EXPECT_EQ(menu.currentVehicle, i);
    EXPECT_TRUE(w.Active("PrevoiusBtn"));
    EXPECT_EQ(w.Active("NextBtn"), i != 4);
    // The replaced model goes only when a frame has run, so counting straight after the click
    // could still find two.
    w.Frames(1);
    EXPECT_EQ(ModelOnShow(menu), "GarageBike" + std::to_string(i));
    EXPECT_EQ(ModelCount(w.world()), 1) << "the previous model is gone";
  }
  // The manager is called directly here because the next button is hidden on the last vehicle. The
  // method has to stop at the end by itself, just as PreviousCar does at 0.
  menu.NextCar();
  EXPECT_EQ(menu.currentVehicle, 4) << "no vehicle after the last";
  for (int i = 3; i >= 0; --i) {
    w.Click("PreviousCar");
    EXPECT_EQ(menu.currentVehicle, i);
  }
  EXPECT_FALSE(w.Active("PrevoiusBtn"));
  EXPECT_TRUE(w.Active("NextBtn"));
  menu.PreviousCar();
  EXPECT_EQ(menu.currentVehicle, 0);
  w.Frames(1);
  EXPECT_EQ(ModelCount(w.world()), 1);
  EXPECT_FALSE(w.store().HasKey(kSelectedVehicle)) << "browsing never selects";
}

// --- buying ---------------------------------------------------------------------------

struct BuyCase {
  const char* what;
  int32_t coins;
  bool bought;
};

TEST(GarageBuy, ExactlyThePriceIsEnoughOneCoinLessIsNot) {
  // Owning the exact price must leave 0 coins, while price - 1 must be refused. The pair pins the
  // comparison down to a single coin.
  const int32_t price = kVehiclePrices[1];
  for (const BuyCase& c : {BuyCase{"exactly the price", price, true}, BuyCase{"one coin less", price - 1, false},
                           BuyCase{"plenty", price * 3, true}}) {
    SCOPED_TRACE(c.what);
    MenuWorld w(WithKeys({{"FirstTime", 1}, {"TotalPoints", c.coins}}));
    MainMenuManager& menu = w.Open();
    w.Click("NextCar");
    ASSERT_EQ(menu.currentVehicle, 1);
    EXPECT_TRUE(w.Active("BuyBTN"));
    EXPECT_FALSE(w.Active("PlayBTN"));
    EXPECT_EQ(w.TextOf("vehiclePrice"), std::to_string(price));
    // Copying the whole store lets the refused purchase prove that no key at all was written, not
    // just that the coins stayed.
    const auto before = w.store().All();
    w.Click("BuyVehicle");
    if (c.bought) {
      EXPECT_EQ(w.Key("car1"), 1);
      EXPECT_EQ(w.Key(kTotalPoints), c.coins - price);
      EXPECT_EQ(w.TextOf("TotalCoins"), std::to_string(c.coins - price));
      EXPECT_EQ(w.TextOf("VehiclePurchasingInfoText"), "Car Purchased..!!");
      EXPECT_TRUE(w.Active("PlayBTN"));
      EXPECT_FALSE(w.Active("BuyBTN"));
      EXPECT_FALSE(w.Active("insufficeintCoinsPanel"));
      EXPECT_FALSE(w.store().HasKey(kSelectedVehicle)) << "buying is not selecting";
    } else {
      EXPECT_EQ(w.store().All(), before) << "a failed purchase writes nothing";
      EXPECT_TRUE(w.Active("insufficeintCoinsPanel"));
      EXPECT_FALSE(w.Active("BuyBTN"));
      EXPECT_FALSE(w.Active("PlayBTN"));
      EXPECT_EQ(w.TextOf("VehiclePurchasingInfoText"), "Not Enough Coins!");
      // The next browse step brings the buy button back for the next vehicle.
      w.Click("NextCar");
      // A refusal hides both the buy and the play button, so without this step back into view the
      // player could not buy any later bike.
      EXPECT_TRUE(w.Active("BuyBTN"));
      EXPECT_EQ(w.TextOf("vehiclePrice"), std::to_string(kVehiclePrices[2]));
    }
  }
}

TEST(GarageBuy, ThePurchaseMessageGoesWithTheVehicleItWasAbout) {
  const int32_t price = kVehiclePrices[1];
  struct Case {
    const char* what;
    int32_t coins;
    const char* message;
    const char* browse;
  };
  for (const Case& c : {Case{"not enough, back to an owned bike", price - 1, "Not Enough Coins!", "PreviousCar"},
                        Case{"bought, on to the next bike", price, "Car Purchased..!!", "NextCar"}}) {
    SCOPED_TRACE(c.what);
    MenuWorld w(WithKeys({{"FirstTime", 1}, {"TotalPoints", c.coins}}));
    w.Open();
    w.Click("NextCar");
    w.Click("BuyVehicle");
    // Only the refused purchase opens the coins panel; after a successful one there is nothing to
    // close.
    if (w.Active("CloseCoinsPanel")) w.Click("CloseCoinsPanel");
    EXPECT_EQ(w.TextOf("VehiclePurchasingInfoText"), c.message);
    w.Click(c.browse);
    EXPECT_EQ(w.TextOf("VehiclePurchasingInfoText"), "");
  }
}

TEST(GarageBuy, SelectStoresTheVehicleOnShowAndAnOwnedVehicleIsNeverChargedAgain) {
  MenuWorld w(WithKeys({{"FirstTime", 1}, {"TotalPoints", 50000}, {"car2", 1}}));
  MainMenuManager& menu = w.Open();
  menu.NextCar();
  menu.NextCar();
  EXPECT_TRUE(w.Active("PlayBTN")) << "vehicle 2 is owned";
  EXPECT_FALSE(w.Active("BuyBTN"));
  // The buy button is hidden for an owned vehicle, so the method is called directly to show that
  // it refuses to charge by itself.
  menu.BuyVehicle();
  EXPECT_EQ(w.Key(kTotalPoints), 50000);
  w.Click("PlayBTN");
  EXPECT_EQ(w.Key(kSelectedVehicle), 2);
  EXPECT_TRUE(w.Active("modeSelectionPanel"));
  EXPECT_FALSE(w.Active("GaragePanel"));
}

TEST(GarageBuy, PriceListShorterThanTheGarageIsLoggedAndSellsNothing) {
  engine::LogCapture log;
  MenuWorld w(WithKeys({{"FirstTime", 1}, {"TotalPoints", 90000}}));
  MainMenuManager& menu = w.Open();
  // Two entries cover vehicles 0 and 1 only, so vehicle 3 has no price. With 90000 coins in hand,
  // the refusal can't be put down to a lack of money.
  menu.CarUnlockingPoints.resize(2);
  menu.currentVehicle = 3;
  menu.BuyVehicle();
  EXPECT_EQ(w.Key("car3"), 0);
  EXPECT_EQ(w.Key(kTotalPoints), 90000);
  EXPECT_TRUE(log.Contains("no price for vehicle 3 (CarUnlockingPoints has 2 entries)"));
}

TEST(GaragePrices, EachBikeIsAffordableFromTheCareerBonusesWhenItsLevelDemandsIt) {
  // The levels whose start demands bikes 1 to 4; the bonuses are the game's own.
  const int demandedAt[5] = {0, 4, 8, 11, 14};
  int32_t coins = 2000;
  int level = 1;
  for (int bike = 1; bike <= 4; ++bike) {
    for (; level < demandedAt[bike]; ++level) coins += CompletionBonus(level);
    SCOPED_TRACE("bike " + std::to_string(bike));
    EXPECT_GE(coins, kVehiclePrices[static_cast<size_t>(bike)]) << "the career pays for the bike in time";
    EXPECT_LT(coins - CompletionBonus(level - 1), kVehiclePrices[static_cast<size_t>(bike)])
        << "and not a level earlier";
    coins -= kVehiclePrices[static_cast<size_t>(bike)];
  }
  EXPECT_GT(kVehiclePrices[1], 2000 + 2000) << "the first-run coins buy nothing";
}

// --- the not-enough-coins message ---------------------------------------------------------

TEST(GarageLanguages, NotEnoughCoinsInTheDeviceLanguageWithItsLogLine) {
  struct Case {
    SystemLanguage language;
    std::string message;
    const char* logLine;  // null: none
  };
  const Case cases[] = {
      {SystemLanguage::French, "Pas assez de pièces!", "This system is in French. "},
      {SystemLanguage::English, "Not Enough Coins!", "This system is in English. "},
      {SystemLanguage::German, "Nicht genug Münzen!", "This system is in German. "},
      {SystemLanguage::Spanish, "No hay suficientes monedas!", "This system is in Spanish. "},
      {SystemLanguage::Portuguese, "Moedas insuficientes!", "This system is in Portuguese. "},
      {SystemLanguage::Turkish, "Yeterli bozuk para yok!", "This system is in Turkish. "},
      {SystemLanguage::Arabic, ShapeMenuArabic("عملات غير كافية"), "This system is in Arabic. "},
      {SystemLanguage::Chinese, "没有足够的硬币!", "This system is in Chinese. "},
      {SystemLanguage::Japanese, "コインが足りない！", "This system is in Japanese. "},
      {SystemLanguage::Italian, "Not Enough Coins!", nullptr},
      {SystemLanguage::ChineseSimplified, "Not Enough Coins!", nullptr},
      {SystemLanguage::Unknown, "Not Enough Coins!", nullptr},
  };
  // Italian, ChineseSimplified and Unknown get the English text but no log line, which tells this
  // fallback apart from a device that is really set to English.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::SystemLanguageName(c.language)));
    MenuWorldOptions o = WithKeys({{"FirstTime", 1}, {"TotalPoints", 10}});
    o.device.systemLanguage = c.language;
    MenuWorld w(std::move(o));
    MainMenuManager& menu = w.Open();
    menu.NextCar();
    // Capturing starts just before the purchase, so lines logged while the menu opened don't enter
    // the count.
    engine::LogCapture log;
    menu.BuyVehicle();
    EXPECT_EQ(w.TextOf("VehiclePurchasingInfoText"), c.message);
    if (c.logLine) {
      EXPECT_EQ(log.Count(c.logLine), 1u);
    } else {
      EXPECT_EQ(log.Count("This system is in"), 0u);
    }
  }
}

TEST(GarageLanguages, ArabicIsShapedIntoPresentationForms) {
  // The first check fails if the text comes back unshaped. The second fixes the options the menu
  // uses, with diacritics and Hindu digits both off.
  const std::string shaped = ShapeMenuArabic("عملات غير كافية");
  EXPECT_NE(shaped, "عملات غير كافية");
  EXPECT_EQ(shaped, engine::ShapeArabic("عملات غير كافية", {.diacritics = false, .hinduDigits = false}));
}

// --- colour and camera -------------------------------------------------------------------

TEST(GarageColour, PaintsTheMaterialOfTheVehicleOnShowOnly) {
  MenuWorld w;
  MainMenuManager& menu = w.Open();
  menu.NextCar();
  // Vehicle 0's colour is noted before painting vehicle 1, so a paint job that spread to other
  // materials would show.
  const engine::Color before0 = menu.CarsMAterial[0]->GetColor("_SpecColor");
  w.Click("ColorBtn");
  w.Click("ChangeColor 2");
  EXPECT_EQ(menu.CarsMAterial[1]->GetColor("_SpecColor"), menu.Colors[2]);
  EXPECT_EQ(menu.CarsMAterial[0]->GetColor("_SpecColor"), before0);
  const auto model = w.world().FindIncludingInactive("GarageBike1");
  ASSERT_TRUE(model);
  // The model must refer to the same material object as the list. If it wore a copy, ChangeColor
  // would alter the list and the bike on show would keep its old colour.
  EXPECT_EQ(model->GetComponentInChildren<engine::MeshRenderer>()->material, menu.CarsMAterial[1])
      << "the model on show wears the material that was painted";
  const auto keys = w.store().All();
  menu.ChangeColor(99);
  EXPECT_EQ(menu.CarsMAterial[1]->GetColor("_SpecColor"), menu.Colors[2]) << "a colour out of range changes nothing";
  EXPECT_EQ(w.store().All(), keys) << "the colour is not stored";
}

TEST(GarageCamera, TouchSwitchesTheOrbitCamera) {
  MenuWorld w;
  MainMenuManager& menu = w.Open();
  GarageOrbitCamera& camera = *menu.CameraScript;
  const float yaw = camera.yaw;
  // With touch off, the same drag that later turns the camera must leave yaw exactly unchanged.
  menu.DisableCameraScript();
  camera.Drag(100);
  EXPECT_EQ(camera.yaw, yaw);
  menu.EnableCameraScript();
  camera.Drag(100);
  EXPECT_NE(camera.yaw, yaw);
  w.Click("PlayBTN");
  EXPECT_FALSE(camera.EnableTouch) << "the garage camera rests while the mode pages are up";
}

// --- coins for a video --------------------------------------------------------------------

// No ad manager in this world: ads are off, so no video is asked for on any device and the player
// is told (the memory gate with ads on: AdsAsAPlayerMeetsThem and content/scenarios/menu/video_purchase.scn).
TEST(GarageVideo, WithAdsOffNothingIsAskedAndThePlayerIsTold) {
  for (int memory : {1024, 1025}) {
    SCOPED_TRACE(memory);
    MenuWorldOptions o = WithKeys({{"FirstTime", 1}, {"TotalPoints", 10}});
    o.device.systemMemoryMb = memory;
    MenuWorld w(std::move(o));
    MainMenuManager& menu = w.Open();
    menu.NextCar();
    w.Click("BuyVehicle");
    w.Click("video2KCoins");
    EXPECT_EQ(w.Key(k2kcoins), 0);
    EXPECT_EQ(w.TextOf("VehiclePurchasingInfoText"), "Video not available. Please try again later.");
  }
}

TEST(GarageVideo, CoinsAfterTheVideoCompleteThePurchaseOrBringTheBuyButtonBack) {
  struct Case {
    const char* what;
    int32_t coinsAfterReward;
    bool bought;
  };
  // Reaching the exact price completes the pending purchase by itself and leaves 0 coins. One coin
  // short, the coins stay, the panel closes and the buy button returns so the player can try again
  // later.
  for (const Case& c :
       {Case{"reaches the price", kVehiclePrices[1], true}, Case{"still short", kVehiclePrices[1] - 1, false}}) {
    SCOPED_TRACE(c.what);
    MenuWorld w(WithKeys({{"FirstTime", 1}, {"TotalPoints", 10}}));
    MainMenuManager& menu = w.Open();
    menu.NextCar();
    menu.BuyVehicle();
    ASSERT_TRUE(w.Active("insufficeintCoinsPanel"));
    // The ad manager's grant: coins first, then the two calls.
    w.store().SetInt(kTotalPoints, c.coinsAfterReward);
    menu.UpdatePoints();
    menu.checkVehicleAfterRewardedVideo();
    EXPECT_FALSE(w.Active("insufficeintCoinsPanel"));
    EXPECT_EQ(w.Key("car1"), c.bought ? 1 : 0);
    EXPECT_EQ(w.Key(kTotalPoints), c.bought ? 0 : c.coinsAfterReward);
    EXPECT_EQ(w.Active("PlayBTN"), c.bought);
    EXPECT_EQ(w.Active("BuyBTN"), !c.bought);
    if (c.bought) {
      EXPECT_EQ(w.TextOf("VehiclePurchasingInfoText"), "Car Purchased..!!");
    } else {
      EXPECT_EQ(w.TextOf("vehiclePrice"), std::to_string(kVehiclePrices[1]));
    }
  }
}

TEST(GarageVideo, ALateRewardWithAnOwnedVehicleOnShowBuysNothing) {
  MenuWorld w(WithKeys({{"FirstTime", 1}, {"TotalPoints", 100000}}));
  MainMenuManager& menu = w.Open();
  // Vehicle 0 is on show and already owned, so the reward check must not take coins even though
  // 100000 would pay for any purchase here.
  menu.checkVehicleAfterRewardedVideo();
  EXPECT_EQ(w.Key(kTotalPoints), 100000);
  EXPECT_TRUE(w.Active("PlayBTN"));
}

TEST(GarageVideo, TheMenuInstanceIsEmptyOnceTheMenuIsGone) {
  MenuWorld w;
  w.Open();
  ASSERT_TRUE(MainMenuManager::instance);
  // Loading another scene destroys the menu, and the static handle must empty with it, because a
  // reward may still arrive after the player has left.
  w.ctx().Load("2");
  EXPECT_FALSE(MainMenuManager::instance) << "a late reward finds no menu instead of a dangling one";
  EXPECT_EQ(w.world().FindObjectOfType<RewardListener>(), nullptr);
}

}  // namespace
}  // namespace airtime::test
