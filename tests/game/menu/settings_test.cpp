#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/ui/material.h"
#include "game/menu/graphics_setting.h"
#include "game/progress/progress_keys.h"
#include "tests/game/menu/menu_test_world.h"

namespace airtime::test {
namespace {

using engine::GamesService;

// Seeds only the stored keys; platform, sign-in and games service keep their defaults unless a
// test changes them before building the world.
MenuWorldOptions WithKeys(std::vector<std::pair<std::string, int32_t>> keys) {
  MenuWorldOptions o;
  o.keys = std::move(keys);
  return o;
}

// Groups the three volumes so one comparison covers them all. The match is exact, which works
// because the expected values are the same float literals the scene uses.
struct Volumes {
  float music, click, back;
  bool operator==(const Volumes&) const = default;
};
Volumes VolumesOf(MainMenuManager& m) {
  return {m.BackGroundMusic->volume, m.ButtonClickSound->volume, m.ButtonBackSound->volume};
}
// Lets a failed comparison print readable volumes. It must stay in the same namespace as Volumes,
// or the test library will not find it.
std::ostream& operator<<(std::ostream& os, const Volumes& v) {
  return os << "music " << v.music << ", clicks " << v.click << " / " << v.back;
}

// --- sound ----------------------------------------------------------------------------------

TEST(Sound, FreshInstallIsOnAndTwoTogglesComeBackToIt) {
  MenuWorld w;
  MainMenuManager& menu = w.Open();
  EXPECT_TRUE(menu.CheckSound);
  EXPECT_EQ(w.SpriteOf("soundIMG"), menu.SoundOn);
  // The extra parentheses are needed: without them the macro would take the commas inside the
  // braces as argument separators.
  EXPECT_EQ(VolumesOf(menu), (Volumes{0.8f, 1, 1}));
  EXPECT_EQ(w.world().GetService<engine::AudioListenerState>()->volume, 1.0f);

  w.Click("SettingsBtn");
  w.Click("ControlSound");
  EXPECT_FALSE(menu.CheckSound);
  EXPECT_EQ(w.Key(kSoundControl), 0);
  EXPECT_EQ(w.SpriteOf("soundIMG"), menu.SoundOff);
  // Muting works on the three sources themselves, and the next toggle has to bring back 0.8 for
  // the music, not 1.
  EXPECT_EQ(VolumesOf(menu), (Volumes{0, 0, 0}));

  w.Click("ControlSound");
  EXPECT_TRUE(menu.CheckSound);
  EXPECT_EQ(w.Key(kSoundControl), 1);
  EXPECT_EQ(w.SpriteOf("soundIMG"), menu.SoundOn);
  EXPECT_EQ(VolumesOf(menu), (Volumes{0.8f, 1, 1}));
}

TEST(Sound, StoredValueAtStart) {
  // A stored value, and the flag, volumes and picture the menu must show right after its start.
  struct Case {
    int32_t stored;
    bool checkSound;
    Volumes volumes;
    bool onPicture;
  };
  // The scene places music at 0.8, clicks at 1 and CheckSound true; 7 leaves all of that.
  for (const Case& c : {Case{1, true, {0.8f, 1, 1}, true}, Case{0, false, {0, 0, 0}, false},
                        Case{7, true, {0.8f, 1, 1}, true}, Case{-1, true, {0.8f, 1, 1}, true}}) {
    SCOPED_TRACE(c.stored);
    MenuWorld w(WithKeys({{"FirstTime", 1}, {"SoundControl", c.stored}}));
    MainMenuManager& menu = w.Open();
    EXPECT_EQ(menu.CheckSound, c.checkSound);
    EXPECT_EQ(VolumesOf(menu), c.volumes);
    EXPECT_EQ(w.SpriteOf("soundIMG"), c.onPicture ? menu.SoundOn : menu.SoundOff);
    // Start reads the key without correcting it, so 7 and -1 are still there afterwards.
    EXPECT_EQ(w.Key(kSoundControl), c.stored);
  }
}

TEST(Sound, AValueOutsideZeroAndOneIsReplacedByTheFirstToggle) {
  MenuWorld w(WithKeys({{"FirstTime", 1}, {"SoundControl", 7}}));
  MainMenuManager& menu = w.Open();
  // The toggle flips CheckSound, not the stored number: 7 leaves the flag on, the flip turns it
  // off, and 0 is written over the 7.
  menu.ControlSound();
  EXPECT_EQ(w.Key(kSoundControl), 0) << "CheckSound kept its scene value, on";
  EXPECT_EQ(VolumesOf(menu), (Volumes{0, 0, 0}));
}

TEST(Sound, ForwardAndBackClicks) {
  MenuWorld w;
  MainMenuManager& menu = w.Open();
  menu.playButtonSound();
  EXPECT_TRUE(menu.ButtonClickSound->isPlaying());
  menu.playButtonBackSound();
  EXPECT_TRUE(menu.ButtonBackSound->isPlaying());
}

// --- control scheme -------------------------------------------------------------------------

TEST(Controls, StoredSchemeIsShownAtStart) {
  // A stored scheme and which of the three pictures must then look selected. Exactly one is true
  // in each row.
  struct Case {
    int32_t stored;
    bool buttons, steering, tilt;  // selected pictures
  };
  // 7 stands for an unknown scheme: the buttons picture is selected as for 0, but the key keeps
  // its 7.
  for (const Case& c : {Case{0, true, false, false}, Case{1, false, true, false}, Case{2, false, false, true},
                        Case{7, true, false, false}}) {
    SCOPED_TRACE(c.stored);
    MenuWorld w(WithKeys({{"FirstTime", 1}, {"Controls", c.stored}}));
    MainMenuManager& menu = w.Open();
    EXPECT_EQ(w.SpriteOf("ButtonsControlIMG"), c.buttons ? menu.ButtonsSelected : menu.ButtonsUnselected);
    EXPECT_EQ(w.SpriteOf("SteeringControlsIMG"), c.steering ? menu.SteeringSelected : menu.SteeringUnselected);
    EXPECT_EQ(w.SpriteOf("TiltControlsIMG"), c.tilt ? menu.TiltSelected : menu.TiltUnselected);
    EXPECT_EQ(w.Key(kControls), c.stored) << "showing is not writing";
  }
}

TEST(Controls, EachButtonStoresItsSchemeAndSelectsOnlyItsPicture) {
  struct Case {
    const char* button;
    int32_t stored;
    const char* selectedImage;
  };
  // One world serves all three presses, so each must also undo the selection left by the press
  // before it.
  MenuWorld w;
  MainMenuManager& menu = w.Open();
  w.Click("SettingsBtn");
  // Scheme 0 comes last, after tilt, so its press has a real change to make.
  for (const Case& c :
       {Case{"SetSteeringControls", 1, "SteeringControlsIMG"}, Case{"SettiltControls", 2, "TiltControlsIMG"},
        Case{"SetButtonControls", 0, "ButtonsControlIMG"}}) {
    SCOPED_TRACE(c.button);
    w.Click(c.button);
    EXPECT_EQ(w.Key(kControls), c.stored);
    const std::string selected[] = {menu.ButtonsSelected, menu.SteeringSelected, menu.TiltSelected};
    int shown = 0;
    for (const char* image : {"ButtonsControlIMG", "SteeringControlsIMG", "TiltControlsIMG"}) {
      // An image counts as selected when its sprite is any of the three selected pictures, so a
      // picture put on the wrong image is caught too.
      const bool isSelected =
          std::find(std::begin(selected), std::end(selected), w.SpriteOf(image)) != std::end(selected);
      shown += isSelected;
      EXPECT_EQ(isSelected, std::string(image) == c.selectedImage) << image;
    }
    EXPECT_EQ(shown, 1);
  }
}

// --- score report and achievements ------------------------------------------------------------

TEST(ReportScore, PaysEarnedAchievementsOnceAndReportsWhenSignedIn) {
  // An achievement key goes from 1, earned but unpaid, to 2, settled; 0 means not earned. The paid
  // column is the sum of the rewards due, and reported tells whether the games service must have
  // received anything.
  struct Case {
    const char* what;
    engine::RuntimePlatform platform;
    bool signedIn;
    int32_t achi1, achi2;
    int32_t paid;
    bool reported;
  };
  using engine::RuntimePlatform;
  // The first reward is 5000 and the second 8000, hence 13000 for both. Being signed out stops the
  // reporting but not the payment; another platform stops both.
  const Case cases[] = {
      {"both earned, signed in", RuntimePlatform::Android, true, 1, 1, 13000, true},
      {"both earned, signed out", RuntimePlatform::Android, false, 1, 1, 13000, false},
      {"first only", RuntimePlatform::Android, true, 1, 0, 5000, true},
      {"second only", RuntimePlatform::Android, true, 2, 1, 8000, true},
      {"both settled", RuntimePlatform::Android, true, 2, 2, 0, true},
      {"not Android", RuntimePlatform::LinuxPlayer, true, 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuWorldOptions o =
        WithKeys({{"FirstTime", 1}, {"TotalPoints", 1000}, {"AchiDB1", c.achi1}, {"AchiDB2", c.achi2}});
    // Platform and sign-in must be set before MenuWorld is built, because its constructor hands
    // them to the device and the games service.
    o.device.runningPlatform = c.platform;
    o.signedIn = c.signedIn;
    MenuWorld w(std::move(o));
    MainMenuManager& menu = w.Open();  // the start sequence runs the report once
    // With both earned, 1000 becomes 14000 during the start sequence, before any button is
    // pressed.
    EXPECT_EQ(w.Key(kTotalPoints), 1000 + c.paid);
    EXPECT_EQ(w.TextOf("TotalCoins"), std::to_string(1000 + c.paid)) << "the report runs before the coins are shown";
    const bool android = c.platform == RuntimePlatform::Android;
    // Only a key at 1 on Android moves to 2. Off Android it stays at 1, so the reward remains due.
    EXPECT_EQ(w.Key(kAchiDB1), android && c.achi1 == 1 ? 2 : c.achi1);
    EXPECT_EQ(w.Key(kAchiDB2), android && c.achi2 == 1 ? 2 : c.achi2);
    // Flush comes before the record is read, so that reports still on their way are counted.
    w.games()->Flush();
    const engine::GamesRecord& record = w.games()->record();
    if (c.reported) {
      // Stops the test if the board has no entry, since at() would throw on the next line.
      ASSERT_TRUE(record.bestScores.contains(menu.HighScoreleaderBoardIDAndroid));
      EXPECT_EQ(record.bestScores.at(menu.HighScoreleaderBoardIDAndroid), 1000) << "the score before the rewards";
    } else {
      EXPECT_TRUE(record.bestScores.empty());
    }
    // Only an achievement paid in this run is reported; one already at 2 is not sent again.
    EXPECT_EQ(record.achievements.contains(menu.CrazyStunterAchIDAndroid), c.reported && c.achi1 == 1);
    EXPECT_EQ(record.achievements.contains(menu.ProStunterAchIDAndroid), c.reported && c.achi2 == 1);

    // Both keys are now settled or were never due, so calling the report again must leave the
    // balance alone.
    menu.ReportScore();
    EXPECT_EQ(w.Key(kTotalPoints), 1000 + c.paid) << "a second report pays nothing";
  }
}

TEST(ReportScore, PaysAgainAfterTheLevelIsWonAgain) {
  MenuWorld w(WithKeys({{"FirstTime", 1}, {"TotalPoints", 0}, {"AchiDB1", 1}}));
  MainMenuManager& menu = w.Open();
  EXPECT_EQ(w.Key(kTotalPoints), 5000);
  // Setting the key back to 1 makes the reward due once more, so the balance goes from 0 to 5000
  // at start and to 10000 here.
  w.store().SetInt(kAchiDB1, 1);  // career level 10 won again
  menu.ReportScore();
  EXPECT_EQ(w.Key(kTotalPoints), 10000);
  EXPECT_EQ(w.Key(kAchiDB1), 2);
}

TEST(ReportScore, WithoutAGamesServiceTheRewardsAreStillPaid) {
  MenuWorldOptions o = WithKeys({{"FirstTime", 1}, {"TotalPoints", 0}, {"AchiDB2", 1}});
  // games() returns null in this world, so the test may look only at the store.
  o.gamesService = false;
  MenuWorld w(std::move(o));
  w.Open();
  EXPECT_EQ(w.Key(kTotalPoints), 8000);
  EXPECT_EQ(w.Key(kAchiDB2), 2);
}

// --- leaderboard and achievement screens ----------------------------------------------------------

TEST(GamesScreens, OpenOnAndroidWhenSignedInOnly) {
  // One platform and sign-in combination, and whether the screens may open under it.
  struct Case {
    const char* what;
    engine::RuntimePlatform platform;
    bool signedIn;
    bool shown;
  };
  using engine::RuntimePlatform;
  for (const Case& c : {Case{"android, signed in", RuntimePlatform::Android, true, true},
                        Case{"android, signed out", RuntimePlatform::Android, false, false},
                        Case{"desktop", RuntimePlatform::WindowsPlayer, true, false}}) {
    SCOPED_TRACE(c.what);
    MenuWorldOptions o = WithKeys({{"FirstTime", 1}, {"TotalPoints", 4321}});
    o.device.runningPlatform = c.platform;
    o.signedIn = c.signedIn;
    MenuWorld w(std::move(o));
    w.Open();
    w.Click("SettingsBtn");
    w.Click("ShowLeaderBoardBtn_Android_Click");
    // Both the service's state and the visible panel are checked, as either could change without
    // the other.
    EXPECT_EQ(w.games()->screen() == GamesService::Screen::kLeaderboard, c.shown);
    EXPECT_EQ(w.Active("GamesServicePanel"), c.shown);
    if (c.shown) {
      // The 4321 is the seeded balance, which the start sequence has already reported as the
      // player's score.
      EXPECT_EQ(w.TextOf("GamesServiceText"), "1. You  4321");
      w.Click("GamesServiceClose");
      // The panel is looked at a frame after the close button.
      w.Frames(1);
      EXPECT_FALSE(w.Active("GamesServicePanel"));
    }
    // When the screens are refused, the button must be harmless and leave the service on some
    // other screen.
    w.Click("ShowAchievementBtn_Android_Click");
    EXPECT_EQ(w.games()->screen() == GamesService::Screen::kAchievements, c.shown);
  }
}

// --- social page and quit dialog -------------------------------------------------------------

TEST(Social, LikeUsOpensTheSocialPage) {
  MenuWorld w;
  MainMenuManager& menu = w.Open();
  w.Click("SettingsBtn");
  w.Click("fbLikeUs");
  // The count is asserted first, so the index below is valid and a page opened twice is caught.
  ASSERT_EQ(w.ctx().openedUrls().size(), 1u);
  EXPECT_EQ(w.ctx().openedUrls()[0], menu.socialPageUrl);
}

TEST(QuitDialog, NoRestoresExactlyTheHiddenPageAndTheTopBarYesQuits) {
  MenuWorld w;
  MainMenuManager& menu = w.Open();
  w.Click("ExitBtnClick");
  EXPECT_TRUE(w.Active("ExitPanel"));
  EXPECT_FALSE(w.Active("GaragePanel"));
  EXPECT_FALSE(w.Active("upperPanel"));
  w.Click("ExitNoClick");
  EXPECT_FALSE(w.Active("ExitPanel"));
  EXPECT_TRUE(w.Active("GaragePanel"));
  EXPECT_TRUE(w.Active("upperPanel"));

  // Any page: the dialog hides and restores the one it was given.
  engine::GameObject* settings = w.Object("SettingsPanel");
  // Settings is opened over the garage by hand, so two pages are active and the test can see which
  // one the dialog hides.
  settings->SetActive(true);
  menu.ExitBtnClick(settings);
  EXPECT_FALSE(settings->activeSelf());
  EXPECT_TRUE(w.Active("GaragePanel")) << "only the given page is hidden";
  // The caller passes the same page to both calls; that argument is what gets restored.
  menu.ExitNoClick(settings);
  EXPECT_TRUE(settings->activeSelf());

  w.Click("ExitBtnClick");
  w.Click("ExitYesClick");
  // The request must reach both the world and the device it runs on.
  EXPECT_TRUE(w.world().quitRequested());
  EXPECT_TRUE(w.ctx().device().IsQuitRequested());
}

// --- graphics --------------------------------------------------------------------------------

struct Graphics {
  // The two render settings a graphics level controls, grouped so that a level is compared as a
  // whole.
  int shadowQuality;
  float drawDistance;
  bool operator==(const Graphics&) const = default;
};
// Reads what is in force in the renderer, not what is stored, so a level saved but never applied
// would be noticed.
Graphics GraphicsOf(engine::World& world) {
  const auto* r = world.GetService<engine::RenderSettings>();
  return {r->shadowQuality, r->drawDistance};
}
std::ostream& operator<<(std::ostream& os, const Graphics& g) {
  return os << "shadow quality " << g.shadowQuality << ", draw distance " << g.drawDistance;
}

// The steps wrap round. A fresh install is on High, so the first press goes to Low with quality 0
// and distance 300, and the third is back at High.
TEST(GraphicsSetting, EachPressStepsRoundTheLevelsAndIsKept) {
  MenuWorld w;
  w.Open();
  EXPECT_EQ(GraphicsOf(w.world()), (Graphics{2, 700}));
  w.Click("SettingsBtn");
  EXPECT_EQ(w.TextOf("GraphicsBtn Label"), "Graphics: High");
  const std::pair<const char*, Graphics> steps[] = {
      {"Graphics: Low", {0, 300}}, {"Graphics: Medium", {1, 450}}, {"Graphics: High", {2, 700}}};
  for (int i = 0; i < 3; ++i) {
    w.Click("GraphicsBtn");
    EXPECT_EQ(w.TextOf("GraphicsBtn Label"), steps[i].first);
    EXPECT_EQ(GraphicsOf(w.world()), steps[i].second);
    // The stored level number equals the shadow quality on all three levels, so one expected value
    // serves for both.
    EXPECT_EQ(w.Key(kGraphicsKey), steps[i].second.shadowQuality);
  }
}

TEST(GraphicsSetting, AStoredLevelAppliesAtStartAndABadOneFallsBack) {
  struct Case {
    int32_t stored;
    Graphics applied;
    const char* caption;
  };
  // Levels run from 0 to 2. A value on either side, such as 7 or -1, falls back to High, the same
  // as a fresh install.
  for (const Case& c : {Case{0, {0, 300}, "Graphics: Low"}, Case{1, {1, 450}, "Graphics: Medium"},
                        Case{7, {2, 700}, "Graphics: High"}, Case{-1, {2, 700}, "Graphics: High"}}) {
    // FirstTime is not seeded here, so the stored level has to survive a start without that key.
    MenuWorld w(WithKeys({{std::string(kGraphicsKey), c.stored}}));
    w.Open();
    EXPECT_EQ(GraphicsOf(w.world()), c.applied) << "stored " << c.stored;
    w.Click("SettingsBtn");
    EXPECT_EQ(w.TextOf("GraphicsBtn Label"), c.caption) << "stored " << c.stored;
  }
}

// --- text size -------------------------------------------------------------------------------

float UiScaleOf(engine::World& world) { return world.GetService<engine::RenderSettings>()->uiScale; }

TEST(UiScaleSetting, EachPressStepsRoundTheSizesAndIsKept) {
  MenuWorld w;
  w.Open();
  EXPECT_FLOAT_EQ(UiScaleOf(w.world()), 1.0f);
  w.Click("SettingsBtn");
  EXPECT_EQ(w.TextOf("UiScaleBtn Label"), "Text size: 100%");
  for (int percent : {125, 150, 100}) {
    w.Click("UiScaleBtn");
    EXPECT_EQ(w.TextOf("UiScaleBtn Label"), "Text size: " + std::to_string(percent) + "%");
    EXPECT_FLOAT_EQ(UiScaleOf(w.world()), static_cast<float>(percent) / 100);
    EXPECT_EQ(w.Key(kUiScaleKey), percent);
  }
}

TEST(UiScaleSetting, AStoredSizeAppliesAtStartAndABadOneFallsBack) {
  struct Case {
    int32_t stored;
    float applied;
    int afterPress;  // a size between the steps goes on to the next step
  };
  for (const Case& c : {Case{125, 1.25f, 150}, Case{150, 1.5f, 100}, Case{110, 1.1f, 125}, Case{99, 1.0f, 125},
                        Case{151, 1.0f, 125}, Case{-5, 1.0f, 125}}) {
    MenuWorld w(WithKeys({{std::string(kUiScaleKey), c.stored}}));
    w.Open();
    EXPECT_FLOAT_EQ(UiScaleOf(w.world()), c.applied) << "stored " << c.stored;
    w.Click("SettingsBtn");
    w.Click("UiScaleBtn");
    EXPECT_EQ(w.Key(kUiScaleKey), c.afterPress) << "stored " << c.stored;
  }
}

}  // namespace
}  // namespace airtime::test
