// The menu as a window lays it out: every button a page offers lies on the
// screen where a click reaches it, not under another element.

#include <gtest/gtest.h>

#include "engine/render/ui_layout.h"
#include "tests/game/menu/menu_test_world.h"

namespace airtime::test {
namespace {

// Empty when a click anywhere well inside the button's rectangle presses that button.
std::string Reach(engine::World& world, const std::string& name, int width, int height) {
  // The layout is made anew on each call, so the answer reflects the pages open at that moment and
  // the window size asked for.
  const engine::UiFrame frame = engine::LayOutUi(world, width, height, nullptr);
  const engine::UiItem* item = frame.Find(name, engine::UiItemKind::kImage);
  if (!item) return "not laid out";
  const engine::ScreenRect& r = item->rect;
  if (r.x < 0 || r.y < 0 || r.x + r.width > static_cast<float>(width) || r.y + r.height > static_cast<float>(height))
    return "off the screen";
  // The centre and four points a fifth in from the corners.
  for (auto [fx, fy] : {std::pair{0.5f, 0.5f}, {0.2f, 0.2f}, {0.8f, 0.2f}, {0.2f, 0.8f}, {0.8f, 0.8f}}) {
    // An empty result means the point yields no button, and another name means a different button
    // would take the click. Every sampled point must give the button itself.
    const engine::UiItem* hit = engine::PressableAt(frame, r.x + r.width * fx, r.y + r.height * fy);
    if (!hit) return "partly covered by something that is not a button";
    if (hit->objectName != name) return "partly covered by " + hit->objectName;
  }
  return "";
}

// The sizes cover two shapes: 1280x720 and 1920x1080 are 16:9, while 800x480 is relatively
// narrower and much smaller.
void ExpectReachable(MenuWorld& w, std::initializer_list<std::string> names) {
  for (const std::string& name : names)
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}})
      EXPECT_EQ(Reach(w.world(), name, width, height), "") << name << " at " << width << "x" << height;
}

TEST(MenuLayout, EveryPageOffersItsButtonsWithinReach) {
  // With only 10 coins, the purchase further down must fail, which is what opens the coins panel
  // to be checked.
  MenuWorld w(MenuWorldOptions{.keys = {{"FirstTime", 1}, {"TotalPoints", 10}, {"UnlockedLevels", 16}}});
  w.Open();
  EXPECT_NE(Reach(w.world(), "PlayBTN", 1280, 720), "") << "the loading cover keeps clicks off the menu";
  // The cover stays for seven seconds, so the buttons count as reachable only after this wait.
  w.Seconds(7.5);
  ExpectReachable(w, {"PlayBTN", "NextCar", "ColorBtn", "ExitBtnClick", "HelpBtn", "SettingsBtn"});
  w.Click("ColorBtn");
  ExpectReachable(w, {"ChangeColor 0", "ChangeColor 7"});
  w.Click("NextCar");
  w.Click("BuyVehicle");
  ExpectReachable(w, {"video2KCoins", "CloseCoinsPanel"});
  w.Click("CloseCoinsPanel");
  // The refused purchase hid the buy button, and closing the panel has to bring it back within
  // reach.
  ExpectReachable(w, {"BuyVehicle", "PreviousCar", "NextCar"});
  w.Click("SettingsBtn");
  ExpectReachable(
      w, {"SetButtonControls", "SetSteeringControls", "SettiltControls", "ControlSound",
          "ShowLeaderBoardBtn_Android_Click", "ShowAchievementBtn_Android_Click", "fbLikeUs", "SettingsBackBtn"});
  w.Click("SettingsBackBtn");
  w.Click("ExitBtnClick");
  ExpectReachable(w, {"ExitYesClick", "ExitNoClick"});
  w.Click("ExitNoClick");
  // Bike 1 is not owned and so offers no play button. Going back to bike 0 comes first, or the
  // mode page could not be opened.
  w.Click("PreviousCar");
  w.Click("PlayBTN");
  ExpectReachable(w, {"CareerModeBtn", "FreeModeBtn_Click", "racingModeBtn_Click", "ModeBackBtn"});
  w.Click("CareerModeBtn");
  ExpectReachable(w, {"LevelBTNs 1", "LevelBTNs 8", "LevelBTNs 9", "LevelBTNs 16", "CareerLevelsPanel Back"});
}

TEST(MenuLayout, TutorialStepsAndTheRacingListsFit) {
  // Racing mode is unlocked in advance so that its button leads on to the racing lists.
  MenuWorld w(MenuWorldOptions{.keys = {{"FirstTime", 1}, {"racingModeUnlocked", 1}}});
  w.Open();
  w.Seconds(7.5);
  w.Click("HelpBtn");
  ExpectReachable(w, {"showTutorial"});
  // Three clicks take the tutorial to its end, and only then is the play button pressed.
  w.Click("showTutorial");
  w.Click("showTutorial");
  w.Click("showTutorial");
  w.Click("PlayBTN");
  w.Click("racingModeBtn_Click");
  ExpectReachable(w, {"RacingStuntBtn", "RaceModeBtn", "DerbyModeBtn", "RacingBackBtn"});
  w.Click("DerbyModeBtn");
  ExpectReachable(w, {"DerbyLevelBTNs 1", "DerbyLevelsPanel Back"});
}

}  // namespace
}  // namespace airtime::test
