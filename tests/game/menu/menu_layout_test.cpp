// The menu as a window lays it out: every button a page offers lies on the
// screen where a click reaches it, not under another element.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include "engine/ui/ui_layout.h"
#include "game/replay/replay_library.h"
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
  MenuWorld w(MenuWorldOptions{.keys = {{"FirstTime", 1}, {"TotalPoints", 10}, {"UnlockedLevels", 16}}});
  w.Open();
  EXPECT_NE(Reach(w.world(), "PlayBTN", 1280, 720), "") << "the loading cover keeps clicks off the menu";
  w.Seconds(7.5);
  ExpectReachable(w, {"PlayBTN", "NextCar", "ColorBtn", "ExitBtnClick", "HelpBtn", "SettingsBtn"});
  w.Click("ColorBtn");
  ExpectReachable(w, {"ChangeColor 0", "ChangeColor 7"});
  w.Click("NextCar");
  w.Click("BuyVehicle");
  ExpectReachable(w, {"video2KCoins", "CloseCoinsPanel"});
  w.Click("CloseCoinsPanel");
  ExpectReachable(w, {"BuyVehicle", "PreviousCar", "NextCar"});
  w.Click("SettingsBtn");
  ExpectReachable(w, {"SetButtonControls", "SetSteeringControls", "SettiltControls", "ControlSound",
                      "ShowLeaderBoardBtn_Android_Click", "ShowAchievementBtn_Android_Click", "fbLikeUs", "GraphicsBtn",
                      "PrivacyBtn", "UiScaleBtn", "OnScreenControlsBtn", "KeysBtn", "SettingsBackBtn"});
  w.Click("SettingsBackBtn");
  w.Click("ExitBtnClick");
  ExpectReachable(w, {"ExitYesClick", "ExitNoClick"});
  w.Click("ExitNoClick");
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

TEST(MenuLayout, TheReplaysPageAndItsQuestionFit) {
  MenuWorld w(MenuWorldOptions{.keys = {{"FirstTime", 1}}});
  ReplayLibrary folder(w.ctx().dataDir());
  for (int i = 0; i < 9; ++i) {
    Replay run;
    run.physicsIdentity = BuildPhysicsIdentity();
    run.scene = "StuntCareer";
    run.level = 1 + i % 3;
    run.result = ReplayResult::kFinished;
    run.timeMs = 30000u + 1000u * static_cast<uint32_t>(i);
    run.Append(1);
    ASSERT_TRUE(folder.Save(run).error.empty());
  }
  w.Open();
  w.Seconds(7.5);
  ExpectReachable(w, {"ReplaysBtn", "ExitBtnClick", "PlayBTN"});
  w.Click("ReplaysBtn");
  ExpectReachable(w, {"ReplayRow 0", "ReplayRow 6", "ReplaysNextBtn", "ReplaysBackBtn"});
  w.Click("ReplayRow 6");
  ExpectReachable(w, {"WatchReplayBtn", "RaceGhostBtn", "DeleteReplayBtn"});
  // Reachable at their centres is not enough: the rows and the page's controls share no pixel.
  for (auto [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 480}}) {
    const engine::UiFrame frame = engine::LayOutUi(w.world(), width, height, nullptr);
    std::vector<const engine::UiItem*> items;
    for (const char* name : {"ReplayRow 0", "ReplayRow 6", "ReplaysPrevBtn", "ReplaysPageText", "ReplaysNextBtn",
                             "WatchReplayBtn", "RaceGhostBtn", "DeleteReplayBtn", "ReplaysBackBtn", "ReplaysTitle"}) {
      const engine::UiItem* item = frame.Find(name);
      ASSERT_NE(item, nullptr) << name;
      items.push_back(item);
    }
    for (size_t a = 0; a < items.size(); ++a)
      for (size_t b = a + 1; b < items.size(); ++b) {
        const engine::ScreenRect &p = items[a]->rect, &q = items[b]->rect;
        const bool apart =
            p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y || q.y + q.height <= p.y;
        EXPECT_TRUE(apart) << items[a]->objectName << " and " << items[b]->objectName << " at " << width << "x"
                           << height;
      }
  }
  w.Click("ReplaysNextBtn");
  ExpectReachable(w, {"ReplaysPrevBtn", "ReplayRow 0"});
  w.Click("DeleteReplayBtn");
  ExpectReachable(w, {"DeleteReplayYesBtn", "DeleteReplayNoBtn"});
}

TEST(MenuLayout, TheLoadingSpinnerIsLaidOutTurning) {
  MenuWorld w(MenuWorldOptions{.keys = {{"FirstTime", 1}}});
  w.Open();
  w.Seconds(0.5);
  auto rotation = [&] {
    const engine::UiFrame frame = engine::LayOutUi(w.world(), 1280, 720, nullptr);
    const engine::UiItem* spinner = frame.Find("LoadingSpinner", engine::UiItemKind::kImage);
    return spinner ? spinner->rotation : -1000.0f;
  };
  const float first = rotation();
  w.Seconds(0.25);
  const float later = rotation();
  ASSERT_GT(first, -1000.0f) << "no spinner on the cover";
  // 180 degrees a second, clockwise: a quarter second on it has turned 45 degrees further.
  EXPECT_NEAR(std::remainder(later - first, 360.0f), 45.0f, 2.0f) << first << " then " << later;
}

bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(MenuLayout, TutorialArrowsLeaveThePricesClearAndTheLastStepSaysDone) {
  // Short of coins: the price and the purchase message both show on a locked bike.
  MenuWorld w(MenuWorldOptions{.keys = {{"FirstTime", 1}, {"TotalPoints", 10}}});
  w.Open();
  w.Seconds(7.5);
  w.Click("NextCar");
  w.Click("BuyVehicle");
  w.Click("CloseCoinsPanel");
  w.Click("HelpBtn");
  for (int step = 0; step < 3; ++step) {
    const engine::UiFrame frame = engine::LayOutUi(w.world(), 1280, 720, nullptr);
    const engine::UiItem* arrow = frame.Find("TutorialStep " + std::to_string(step), engine::UiItemKind::kImage);
    ASSERT_NE(arrow, nullptr) << step;
    for (const char* kept : {"vehiclePrice", "VehiclePurchasingInfoText", "BuyVehicle", "PlayBTN", "NextCar"})
      if (const engine::UiItem* item = frame.Find(kept);
          item && (item->kind != engine::UiItemKind::kText || !item->text.empty())) {
        EXPECT_FALSE(Overlap(arrow->rect, item->rect)) << "step " << step << "'s arrow covers " << kept;
      }
    EXPECT_EQ(w.world().Find("showTutorial Label")->GetComponent<engine::Text>()->text, step == 2 ? "Done" : "Next");
    w.Click("showTutorial");
  }
}

TEST(MenuLayout, TheGarageShowsEachBikesNameAndFiguresAndPaintOnlyOnOwnedBikes) {
  MenuWorld w(MenuWorldOptions{.keys = {{"FirstTime", 1}, {"TotalPoints", 10}, {"car2", 1}}});
  w.Open();
  w.Seconds(7.5);
  std::vector<std::string> names;
  std::vector<float> topSpeedBars;
  for (int bike = 0; bike < 5; ++bike) {
    w.Seconds(0.1);
    names.push_back(w.world().Find("BikeName")->GetComponent<engine::Text>()->text);
    topSpeedBars.push_back(w.world().Find("BikeFigure0Bar")->GetComponent<engine::Image>()->fillAmount());
    EXPECT_THAT(w.world().Find("BikeFigure0")->GetComponent<engine::Text>()->text,
                ::testing::MatchesRegex("Top speed [0-9]+ km/h"));
    EXPECT_EQ(w.world().Find("ColorBtn") != nullptr, bike == 0 || bike == 2) << "bike " << bike;
    if (bike < 4) w.Click("NextCar");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Trail bike", "Street bike", "Cruiser", "Sport bike", "Rally bike"}));
  EXPECT_TRUE(std::is_sorted(topSpeedBars.begin(), topSpeedBars.end()));
  EXPECT_FLOAT_EQ(topSpeedBars.back(), 1.0f) << "the fastest bike fills its bar";
  EXPECT_LT(topSpeedBars.front(), topSpeedBars.back());
}

}  // namespace
}  // namespace airtime::test
