#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/progress/progress_keys.h"
#include "tests/game/menu/menu_test_world.h"

namespace airtime::test {
namespace {

// Seeds only the stored keys. The other options keep their defaults: an English device and a
// signed-in games service.
MenuWorldOptions WithKeys(std::vector<std::pair<std::string, int32_t>> keys) {
  MenuWorldOptions o;
  o.keys = std::move(keys);
  return o;
}

// Ties an unlock key to the name prefixes of its buttons and locks and to the list's length, so
// one loop can check lists that differ only in these.
struct ListCase {
  const char* key;
  const char* buttons;
  const char* locks;
  int count;
};
const ListCase kLists[] = {
    {"UnlockedLevels", "LevelBTNs", "Locks", kCareerLevelCount},
    {"UnlockedLevelsRacingNew", "LevelBTNsRacingNew", "LocksRacingNew", kRacingSetLevelCount},
    {"UnlockedRaceLevels", "RaceLevelBTNs", "RaceLocks", kRaceLevelCount},
    {"UnlockedDerbyLevels", "DerbyLevelBTNs", "DerbyLocks", kDerbyLevelCount},
};

// Builds the scene's object name for a level, for example "RaceLocks 10" from "RaceLocks" and 10.
std::string Level(const char* list, int n) { return std::string(list) + " " + std::to_string(n); }

TEST(LevelLocks, FreshInstallOpensOnlyLevelOneOfEveryList) {
  MenuWorld w;
  w.Open();
  for (const ListCase& list : kLists) {
    SCOPED_TRACE(list.buttons);
    // A missing button stops the test here instead of being dereferenced on the next line.
    ASSERT_TRUE(w.ButtonOf(Level(list.buttons, 1)));
    EXPECT_TRUE(w.ButtonOf(Level(list.buttons, 1))->interactable);
    // Locks are looked up from level 2 on, as level 1 is open from the start.
    for (int i = 2; i <= list.count; ++i) {
      EXPECT_FALSE(w.ButtonOf(Level(list.buttons, i))->interactable) << i;
      EXPECT_TRUE(w.Object(Level(list.locks, i))->activeSelf()) << i;
    }
  }
}

TEST(LevelLocks, EachListOpensUpToItsUnlockedKeyWithThePictureOnTheHighest) {
  for (const ListCase& list : kLists) {
    SCOPED_TRACE(list.key);
    // A new world for each list leaves just one unlock key raised at a time, which the cross-check
    // below depends on.
    MenuWorld w(WithKeys({{"FirstTime", 1}, {list.key, 5}}));
    MainMenuManager& menu = w.Open();
    // With 5 stored, levels 2 to 5 are pressable with their locks hidden, 6 is still locked, and
    // only 5 wears the currentLevel picture. The range needs lists of at least six levels.
    for (int i = 2; i <= 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(w.ButtonOf(Level(list.buttons, i))->interactable, i <= 5);
      EXPECT_EQ(w.Object(Level(list.locks, i))->activeSelf(), i > 5);
      EXPECT_EQ(w.SpriteOf(Level(list.buttons, i)) == menu.currentLevel, i == 5);
    }
    for (const ListCase& other : kLists) {
      // Entries are compared by address, which works because both loops walk kLists by reference.
      if (&other == &list) continue;
      EXPECT_FALSE(w.ButtonOf(Level(other.buttons, 2))->interactable) << other.buttons << " keeps its own key";
    }
  }
}

TEST(LevelLocks, AnUnlockedValueBeyondTheListOpensAllAndIsLogged) {
  // The capture has to exist before Open, since the message is logged while the menu starts.
  engine::LogCapture log;
  // 16 + 3 gives the 19 in the message. The excess must not lock anything or reach past the last
  // button.
  MenuWorld w(WithKeys({{"FirstTime", 1}, {"UnlockedLevels", kCareerLevelCount + 3}}));
  w.Open();
  EXPECT_TRUE(w.ButtonOf(Level("LevelBTNs", kCareerLevelCount))->interactable);
  EXPECT_TRUE(log.Contains("LevelBTNs opens levels up to 19, but the list has buttons up to level 16"));
}

// --- the scene table ----------------------------------------------------------------------

struct LoadCase {
  // One way of starting a level: the calls that make the choice, the seconds until the scene
  // changes, whether the loading cover shows meanwhile, and the scene that must follow.
  const char* what;
  std::function<void(MainMenuManager&)> choose;
  double delay;
  bool covers;
  std::string scene;
};

// The same level number goes through each entry point, so the rows differ only in target, delay
// and cover.
TEST(SceneTable, EachChoiceWritesBothLevelKeysAndLoadsItsSceneAfterItsDelay) {
  const LoadCase cases[] = {
      {"career level 3",
       [](MainMenuManager& m) {
         m.Setvalues(3);
         m.LoadScene();
       },
       3, true, "CareerStandIn"},
      {"career at once",
       [](MainMenuManager& m) {
         m.Setvalues(3);
         m.StartScene();
       },
       0, true, "CareerStandIn"},
      {"racing set level 3",
       [](MainMenuManager& m) {
         m.Setvalues(3);
         m.StartSceneRacing();
       },
       0, true, "RacingSetStandIn"},
      {"race level 3",
       [](MainMenuManager& m) {
         m.Setvalues(3);
         m.LoadRacingScene();
       },
       5, true, "SecondMode"},
      {"derby level 3",
       [](MainMenuManager& m) {
         m.Setvalues(3);
         m.LoadDerbygScene();
       },
       5, true, "DerbyMode"},
      {"direct test entry",
       [](MainMenuManager& m) {
         m.Setvalues(3);
         m.test();
       },
       0, false, "FreeMode"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    MenuWorld w(WithKeys({{"FirstTime", 1}, {"UnlockedLevels", 5}, {"UnlockedRaceLevels", 5}}));
    MainMenuManager& menu = w.Open();
    // Without this wait the start cover would still have LoadingPanel up, and the row that expects
    // no cover would fail.
    w.Seconds(8);  // past the start cover
    c.choose(menu);
    // Setvalues does not know which list the level came from, so both keys must hold 3 whichever
    // scene follows.
    EXPECT_EQ(w.Key(kCurrentLevel), 3);
    EXPECT_EQ(w.Key(kCurrentLevelRacingNew), 3);
    EXPECT_EQ(w.Active("LoadingPanel"), c.covers);
    if (c.delay > 0) {
      // A delay of 3 is looked at after 2.9 s, still in the menu, and again after 3.1 s, in the
      // new scene.
      w.Seconds(c.delay - 0.1);
      EXPECT_EQ(w.Scene(), "MainMenu");
      EXPECT_TRUE(w.Active("LoadingPanel"));
      w.Seconds(0.2);
    } else {
      // Even a load with no delay takes effect on the next frame, not inside the call.
      w.Frames(1);
    }
    EXPECT_EQ(w.Scene(), c.scene);
  }
}

TEST(SceneTable, CareerLevelFromItsButtonLogsScene2) {
  engine::LogCapture log;
  // With level 2 open the first play does not step in and write level 1, so the 2 read below comes
  // from the button.
  MenuWorld w(WithKeys({{"FirstTime", 1}, {"UnlockedLevels", 2}}));
  w.Open();
  w.Click("PlayBTN");
  w.Click("CareerModeBtn");
  w.Click("LevelBTNs 2");
  EXPECT_EQ(w.Key(kCurrentLevel), 2);
  w.Seconds(3.1);
  EXPECT_EQ(w.Scene(), "CareerStandIn");
  EXPECT_TRUE(log.Contains("Scene2"));
}

TEST(SceneTable, LockedLevelButtonsCannotBePressed) {
  MenuWorld w;
  w.Open();
  w.Click("PlayBTN");
  w.Click("CareerModeBtn");
  // Goes to the context's Click because a refusal is the wanted result here; MenuWorld's own Click
  // would record it as a test failure.
  EXPECT_FALSE(w.ctx().Click("LevelBTNs 2"));
  EXPECT_EQ(w.Key(kCurrentLevel), 1) << "only the first play's level 1";
}

// --- first play and its cancel ----------------------------------------------------------

TEST(FirstPlay, ANewPlayerGetsLevelOneSixSecondsLaterUnlessCancelled) {
  struct Case {
    const char* what;
    int32_t unlocked;
    double cancelAfter;  // < 0: never
    bool loads;
  };
  // The 6 s are a first wait of about 3 s and then LoadScene's own 3 s. A cancel at 2 s falls in
  // the first part and stops the load; at 4 s LoadScene has already run and the scene still
  // changes.
  const Case cases[] = {
      {"new player", 0, -1, true},       {"level 1 open only", 1, -1, true},         {"level 2 open", 2, -1, false},
      {"cancel after 2 s", 0, 2, false}, {"cancel after LoadScene ran", 0, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuWorld w(WithKeys({{"FirstTime", 1}, {"UnlockedLevels", c.unlocked}}));
    MainMenuManager& menu = w.Open();
    menu.AutoLoadSceneFirsttime();
    if (c.unlocked <= 1) {
      EXPECT_EQ(w.Key(kCurrentLevel), 1) << "written at once";
      EXPECT_EQ(w.Key(kCurrentLevelRacingNew), 1);
    } else {
      // With level 2 open the call must do nothing at all, not even create the key.
      EXPECT_FALSE(w.store().HasKey(kCurrentLevel));
    }
    double elapsed = 0;
    if (c.cancelAfter >= 0) {
      w.Seconds(c.cancelAfter);
      elapsed = c.cancelAfter;
      menu.Cancelloadscene();
    }
    // Time already spent before a cancel is taken off, so each case is checked at 5.9 s and 6.1 s
    // after the start. A cancel at 4 s leaves 1.9 s to wait.
    w.Seconds(5.9 - elapsed);
    EXPECT_EQ(w.Scene(), "MainMenu");
    w.Seconds(0.2);
    EXPECT_EQ(w.Scene(), c.loads ? "CareerStandIn" : "MainMenu");
    if (c.unlocked <= 1) {
      EXPECT_EQ(w.Key(kCurrentLevel), 1) << "a cancel leaves the level keys";
    }
  }
}

// PlayBTN starts the first-play load on a fresh install. One second in, ModeBackBtn must cancel
// it; the 7 s after that go well past the moment it would have loaded.
TEST(FirstPlay, GoingBackToTheGarageCancelsIt) {
  MenuWorld w;
  w.Open();
  w.Click("PlayBTN");
  w.Seconds(1);
  w.Click("ModeBackBtn");
  w.Seconds(7);
  EXPECT_EQ(w.Scene(), "MainMenu");
  EXPECT_TRUE(w.Active("GaragePanel"));
}

TEST(FirstPlay, SaysWhenItStartsCountingDown) {
  MenuWorld w;
  w.Open();
  EXPECT_FALSE(w.Active("FirstRideText"));
  w.Click("PlayBTN");
  w.Frames(1);
  EXPECT_TRUE(w.Active("FirstRideText"));
  EXPECT_EQ(w.TextOf("FirstRideText"), "First ride in 3");
  w.Seconds(1.5);
  EXPECT_EQ(w.TextOf("FirstRideText"), "First ride in 2");
  w.Seconds(1.0);
  EXPECT_EQ(w.TextOf("FirstRideText"), "First ride in 1");
  w.Seconds(0.6);
  EXPECT_FALSE(w.Active("FirstRideText")) << "the loading cover has taken over";
  EXPECT_TRUE(w.Active("LoadingPanel"));
  w.Seconds(3);
  EXPECT_EQ(w.Scene(), "CareerStandIn");
}

TEST(FirstPlay, AnyOtherChoiceWithinThreeSecondsOverridesIt) {
  struct Case {
    const char* choice;
    bool racingOpen;
    const char* shown;  // what the choice opens, which must stay
  };
  const Case cases[] = {
      {"CareerModeBtn", false, "CareerLevelsPanel"},
      {"racingModeBtn_Click", true, "raceingSelectionPanel"},
      {"racingModeBtn_Click", false, "modeSelectionPanel"},
      {"FreeModeBtn_Click", false, "modeSelectionPanel"},
      {"SettingsBtn", false, "SettingsPanel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    MenuWorld w(WithKeys({{"racingModeUnlocked", c.racingOpen ? 1 : 0}}));
    w.Open();
    w.Click("PlayBTN");
    w.Seconds(2);
    w.Click(c.choice);
    EXPECT_FALSE(w.Active("FirstRideText"));
    w.Seconds(7);
    EXPECT_EQ(w.Scene(), "MainMenu");
    EXPECT_FALSE(w.Active("LoadingPanel"));
    EXPECT_TRUE(w.Active(c.shown));
  }
}

// --- the mode gates ---------------------------------------------------------------------

TEST(ModeGates, LockedModesShowTheirMessageForTwoSecondsAndLoadNothing) {
  // A fresh install has both modes locked. Each button gets its own world, so one message cannot
  // be mistaken for the other.
  for (const char* button : {"FreeModeBtn_Click", "racingModeBtn_Click"}) {
    SCOPED_TRACE(button);
    const std::string message =
        std::string(button) == "FreeModeBtn_Click" ? "FreeModeLockedMsg" : "racingModeLockedMsg";
    MenuWorld w;
    w.Open();
    w.Click("PlayBTN");
    w.Click(button);
    EXPECT_TRUE(w.Active(message));
    EXPECT_TRUE(w.Active("modeSelectionPanel"));
    EXPECT_FALSE(w.Active("raceingSelectionPanel"));
    w.Seconds(1.9);
    EXPECT_TRUE(w.Active(message));
    w.Seconds(0.2);
    EXPECT_FALSE(w.Active(message));
    EXPECT_EQ(w.Scene(), "MainMenu");
  }
}

// The free ride reports itself as stuntMode_click, so searching the log for the button's name
// would find nothing.
TEST(ModeGates, OpenModesLoadTheFreeRideAtOnceAndOpenTheRacingPageWithTheirEvents) {
  engine::LogCapture log;
  MenuWorld w(WithKeys({{"FirstTime", 1}, {"FreeModeUnlocked", 1}, {"racingModeUnlocked", 1}}));
  w.Open();
  EXPECT_FALSE(w.Active("FreeModeLockBtn"));
  EXPECT_FALSE(w.Active("racingModeLockBtn"));
  w.Click("PlayBTN");
  w.Click("racingModeBtn_Click");
  EXPECT_FALSE(w.Active("modeSelectionPanel"));
  EXPECT_TRUE(w.Active("raceingSelectionPanel"));
  EXPECT_TRUE(log.Contains("Analytics: racingMode_click"));
  w.Click("RacingBackBtn");
  w.Click("FreeModeBtn_Click");
  // The event is checked before the next frame, which replaces the menu with the free ride.
  EXPECT_TRUE(log.Contains("Analytics: stuntMode_click"));
  w.Frames(1);
  EXPECT_EQ(w.Scene(), "FreeMode");
}

TEST(ModeGates, TheRacingPageLeadsToTheThreeRacingLists) {
  MenuWorld w(WithKeys({{"FirstTime", 1}, {"racingModeUnlocked", 1}}));
  w.Open();
  w.Click("PlayBTN");
  w.Click("racingModeBtn_Click");
  for (auto [opener, page, level] : {std::tuple{"RacingStuntBtn", "RacingNewLevelsPanel", "LevelBTNsRacingNew 1"},
                                     std::tuple{"RaceModeBtn", "RaceLevelsPanel", "RaceLevelBTNs 1"},
                                     std::tuple{"DerbyModeBtn", "DerbyLevelsPanel", "DerbyLevelBTNs 1"}}) {
    SCOPED_TRACE(opener);
    w.Click(opener);
    EXPECT_TRUE(w.Active(page));
    EXPECT_TRUE(w.Active(level));
    // Going back to the racing page is part of the check and also what makes the next opener
    // reachable.
    w.Click(std::string(page) + " Back");
    EXPECT_TRUE(w.Active("raceingSelectionPanel"));
  }
}

// The names of the objects active in the scene, in hierarchy order.
std::vector<std::string> ActiveObjects(engine::World& world) {
  std::vector<std::string> out;
  std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
    if (!o.activeInHierarchy()) return;
    out.push_back(o.name());
    for (const engine::GameObject* child : o.children()) walk(*child);
  };
  for (const engine::GameObject* root : world.RootObjects()) walk(*root);
  return out;
}

TEST(Panels, ActivateDeactivateLoadLevelAndDesignEvents) {
  engine::LogCapture log;
  MenuWorld w;
  MainMenuManager& menu = w.Open();
  w.Seconds(8);
  engine::GameObject* settings = w.Object("SettingsPanel");
  menu.ActivatePanel(settings);
  EXPECT_TRUE(settings->activeSelf());
  menu.DeactivatePanel(settings);
  EXPECT_FALSE(settings->activeSelf());
  // A panel the scene does not have changes nothing and the menu goes on.
  const std::vector<std::string> before = ActiveObjects(w.world());
  menu.ActivatePanel(nullptr);
  menu.DeactivatePanel(nullptr);
  EXPECT_EQ(ActiveObjects(w.world()), before);
  menu.LoadLevel("anything");
  EXPECT_TRUE(w.Active("LoadingPanel"));
  menu.sendDesignEvent("menu button");
  EXPECT_TRUE(log.Contains("Analytics: menu_button"));
}

}  // namespace
}  // namespace airtime::test
