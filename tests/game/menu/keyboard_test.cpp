#include <gtest/gtest.h>

#include "engine/core/input_state.h"
#include "engine/render/input_router.h"
#include "engine/store/memory_store.h"
#include "engine/ui/ui_layout.h"
#include "game/menu/keys_page.h"
#include "tests/game/menu/menu_test_world.h"

namespace airtime::test {
namespace {

using engine::Key;

// The menu as a keyboard player meets it: the router the window's keys go through.
class MenuKeys {
 public:
  explicit MenuKeys(MenuWorldOptions options = {}) : w(std::move(options)) {
    w.Open();
    w.Seconds(8);  // the menu's loading cover is gone
  }
  void Press(Key key) {
    engine::UiFrame ui = engine::LayOutUi(w.world(), 1280, 720, nullptr);
    router.KeyDown(key, &ui);
    router.KeyUp(key);
    w.Frames(1);
  }
  std::string Focused() const {
    const engine::Button* b = router.focusedButton().Get();
    return b ? b->gameObject().name() : "";
  }

  MenuWorld w;
  engine::InputRouter router{w.world()};
};

TEST(MenuKeyboard, EscapeClosesEveryPageAndDialogAndOnTheGarageAsksToQuit) {
  struct Case {
    std::vector<const char*> clicks;  // opening the page
    const char* open;
    const char* backTo;
  };
  const Case cases[] = {
      {{}, "ExitPanel", "GaragePanel"},  // the garage itself: Escape opens the quit dialog
      {{"PlayBTN"}, "modeSelectionPanel", "GaragePanel"},
      {{"PlayBTN", "CareerModeBtn"}, "CareerLevelsPanel", "modeSelectionPanel"},
      {{"SettingsBtn"}, "SettingsPanel", "GaragePanel"},
      {{"SettingsBtn", "KeysBtn"}, "KeysPanel", "SettingsPanel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    MenuKeys k(MenuWorldOptions{.keys = {{"FirstTime", 1}, {"UnlockedLevels", 3}}});
    for (const char* click : c.clicks) k.w.Click(click);
    if (c.clicks.empty()) {
      k.Press(Key::kEscape);
      EXPECT_TRUE(k.w.Active("ExitPanel")) << "Escape on the garage asks to quit";
    }
    EXPECT_TRUE(k.w.Active(c.open));
    k.Press(Key::kEscape);
    EXPECT_FALSE(k.w.Active(c.open));
    EXPECT_TRUE(k.w.Active(c.backTo));
  }
}

TEST(MenuKeyboard, ArrowsMoveAVisibleFocusAndEnterPressesIt) {
  MenuKeys k(MenuWorldOptions{.keys = {{"FirstTime", 1}, {"UnlockedLevels", 3}}});
  k.w.Click("PlayBTN");
  k.Press(Key::kRight);
  EXPECT_EQ(k.Focused(), "CareerModeBtn") << "the first arrow shows the focus on the page's first button";
  k.Press(Key::kRight);
  EXPECT_EQ(k.Focused(), "FreeModeBtn_Click");
  k.Press(Key::kLeft);
  k.Press(Key::kReturn);
  EXPECT_TRUE(k.w.Active("CareerLevelsPanel"));
  k.Press(Key::kDown);
  k.Press(Key::kReturn);
  EXPECT_EQ(k.w.Key("CurrentLevel"), 1) << "Enter chose the focused level";
}

TEST(MenuKeyboard, AReboundThrottleKeyIsKeptAndRidesAfterARestart) {
  MenuKeys k(MenuWorldOptions{.keys = {{"FirstTime", 1}}});
  k.w.Click("SettingsBtn");
  k.w.Click("KeysBtn");
  k.w.Click("KeyBind Throttle");
  EXPECT_EQ(k.w.TextOf("KeyBind Throttle Label"), "Press a key...");
  k.Press(Key{'t'});
  EXPECT_EQ(k.w.TextOf("KeyBind Throttle Label"), "T (also W)");
  EXPECT_EQ(k.w.Key("KeyThrottle"), 't');
  EXPECT_FALSE(k.w.world().input().Held(engine::VehicleInput::kThrottle)) << "the binding press rides nothing";

  k.w.Click("KeyBind Brake");
  k.Press(Key::kReturn);
  EXPECT_EQ(k.w.TextOf("KeysMessage"), "Enter is kept for the menus; pick another key");
  EXPECT_FALSE(k.w.store().HasKey("KeyBrake"));

  // A new launch on the same store.
  engine::World fresh;
  fresh.AddService<engine::ProgressStore>(std::make_unique<engine::MemoryStore>());
  for (const auto& [key, value] : k.w.store().All()) fresh.GetService<engine::ProgressStore>()->SetInt(key, value);
  KeysPage::LoadStoredBindings(fresh);
  engine::InputRouter router(fresh);
  router.KeyDown(Key{'t'});
  EXPECT_TRUE(fresh.input().Held(engine::VehicleInput::kThrottle));
  router.KeyUp(Key{'t'});
  router.KeyDown(Key::kUp);
  EXPECT_FALSE(fresh.input().Held(engine::VehicleInput::kThrottle)) << "Up gave way to T";
}

TEST(MenuKeyboard, StoredBindingsThatAreNoKeyAreLoggedAndSkipped) {
  engine::World world;
  world.AddService<engine::ProgressStore>(std::make_unique<engine::MemoryStore>());
  auto& store = *world.GetService<engine::ProgressStore>();
  store.SetInt("KeyThrottle", 0xff1b);  // Escape: kept for the menus
  store.SetInt("KeyBrake", -5);
  store.SetInt("PadLeft", 99);
  store.SetInt("KeyLeft", 'z');
  KeysPage::LoadStoredBindings(world);
  const engine::InputBindings& b = world.input().bindings;
  EXPECT_EQ(b.FirstKey(engine::VehicleInput::kThrottle), Key::kUp);
  EXPECT_EQ(b.FirstKey(engine::VehicleInput::kBrake), Key::kDown);
  EXPECT_EQ(b.FirstPad(engine::VehicleInput::kLeft), engine::PadButton::kDpadLeft);
  EXPECT_EQ(b.FirstKey(engine::VehicleInput::kLeft), Key{'z'});
}

}  // namespace
}  // namespace airtime::test
