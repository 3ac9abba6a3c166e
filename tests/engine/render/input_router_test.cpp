#include "engine/render/input_router.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/page_keys.h"

namespace engine {
namespace {

class InputRouterTest : public ::testing::Test {
 protected:
  Button& AddButton(const char* name, UiPoint position, int* clicks) {
    GameObject& o = world_.CreateObject(name);
    o.AddComponent<RectTransform>().Place({0, 0}, {100, 100}, position);
    o.AddComponent<Image>();
    auto& b = o.AddComponent<Button>();
    // The listener keeps the raw pointer, so the counter must outlive any click on the button.
    b.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // Lays out the widgets that exist at the time of the call, so tests add their buttons first.
  UiFrame Ui() { return LayOutUi(world_, 1280, 720, nullptr); }
  bool Held(VehicleInput i) { return world_.input().Held(i); }

  World world_;
  // Declared after world_ because it is built from it; members are destroyed in reverse order, so
  // the router also goes first.
  InputRouter router_{world_};
};

struct KeyCase {
  Key key;
  VehicleInput input;
};

class KeyBindingTest : public InputRouterTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyBindingTest, KeyHoldsItsInputUntilReleased) {
  router_.KeyDown(GetParam().key);
  // Checks the whole set of inputs, not just the expected one, so a key that also sets a second
  // input fails here.
  for (int i = 0; i < kVehicleInputCount; ++i)
    EXPECT_EQ(Held(static_cast<VehicleInput>(i)), static_cast<VehicleInput>(i) == GetParam().input)
        << VehicleInputName(static_cast<VehicleInput>(i));
  router_.KeyUp(GetParam().key);
  EXPECT_FALSE(Held(GetParam().input));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBindingTest,
    ::testing::Values(KeyCase{Key::kUp, VehicleInput::kThrottle}, KeyCase{Key::kW, VehicleInput::kThrottle},
                      KeyCase{Key::kDown, VehicleInput::kBrake}, KeyCase{Key::kS, VehicleInput::kBrake},
                      KeyCase{Key::kSpace, VehicleInput::kBrake}, KeyCase{Key::kLeft, VehicleInput::kLeft},
                      KeyCase{Key::kA, VehicleInput::kLeft}, KeyCase{Key::kRight, VehicleInput::kRight},
                      KeyCase{Key::kD, VehicleInput::kRight}, KeyCase{Key::kQ, VehicleInput::kLeanBack},
                      KeyCase{Key::kE, VehicleInput::kLeanForward}));

TEST_F(InputRouterTest, AnInputStaysHeldWhileAnySourceHoldsIt) {
  router_.KeyDown(Key::kUp);
  router_.KeyDown(Key::kW);
  router_.KeyUp(Key::kUp);
  EXPECT_TRUE(Held(VehicleInput::kThrottle)) << "W still holds it";
  GamepadState pad;
  pad.rightTrigger = 1;
  router_.Gamepad(pad);
  router_.KeyUp(Key::kW);
  EXPECT_TRUE(Held(VehicleInput::kThrottle)) << "the trigger still holds it";
  // A default state has the trigger at rest, which removes the last source holding the throttle.
  router_.Gamepad({});
  EXPECT_FALSE(Held(VehicleInput::kThrottle));
}

TEST_F(InputRouterTest, IdleDevicesLeaveInputsSetElsewhereAlone) {
  // Set directly, so the router does not own this press. It may release only what its own devices
  // held; clearing all inputs on an idle gamepad would drop it.
  world_.input().Set(VehicleInput::kLeanBack, true);  // a scenario script's press
  router_.KeyDown(Key::kOther);
  router_.KeyUp(Key::kOther);
  router_.KeyDown(Key::kUp);
  router_.KeyUp(Key::kUp);
  router_.Gamepad({});
  EXPECT_TRUE(Held(VehicleInput::kLeanBack));
}

TEST_F(InputRouterTest, GamepadSticksHaveADeadZone) {
  GamepadState pad;
  // The switch from stick to held key lies somewhere between 0.25, which the next test shows as
  // not held, and 0.8.
  pad.leftX = -0.2f;
  router_.Gamepad(pad);
  EXPECT_FALSE(Held(VehicleInput::kLeft));
  pad.leftX = -0.8f;
  pad.leftTrigger = 0.9f;
  router_.Gamepad(pad);
  EXPECT_TRUE(Held(VehicleInput::kLeft));
  EXPECT_TRUE(Held(VehicleInput::kBrake));
  router_.GamepadGone();
  EXPECT_FALSE(Held(VehicleInput::kLeft));
  EXPECT_FALSE(Held(VehicleInput::kBrake));
}

TEST_F(InputRouterTest, StickAndMouseGiveAnalogSteeringUntilFocusIsLost) {
  GamepadState pad;
  pad.leftX = 0.1f;
  router_.Gamepad(pad);
  EXPECT_FALSE(world_.input().padSteer) << "inside the analog dead zone";
  pad.leftX = -0.25f;
  router_.Gamepad(pad);
  // The fallbacks in these checks differ from the expected values, so an empty optional fails
  // instead of passing by accident.
  EXPECT_FLOAT_EQ(world_.input().padSteer.value_or(0), -0.25f);
  EXPECT_FALSE(Held(VehicleInput::kLeft)) << "a small move is not a held key";
  router_.GamepadGone();
  EXPECT_FALSE(world_.input().padSteer);

  EXPECT_FALSE(world_.input().pointerAcross) << "the mouse counts only once it moves";
  router_.PointerMove(960, 1280);
  // The position is given as a share of the window width: 960 / 1280 = 0.75. Positions off the
  // left edge clamp to 0.
  EXPECT_FLOAT_EQ(world_.input().pointerAcross.value_or(0), 0.75f);
  router_.PointerMove(-50, 1280);
  EXPECT_FLOAT_EQ(world_.input().pointerAcross.value_or(1), 0.0f);
  router_.PointerMove(10, 0);
  EXPECT_FLOAT_EQ(world_.input().pointerAcross.value_or(1), 0.0f) << "a zero-wide window changes nothing";
  router_.ReleaseAll();
  EXPECT_FALSE(world_.input().pointerAcross);
}

TEST_F(InputRouterTest, EscapeAndStartPressThePauseButtonOncePerPress) {
  int pauses = 0;
  AddButton("PauseBtn", {1200, 50}, &pauses);
  router_.KeyDown(Key::kEscape);
  router_.KeyDown(Key::kEscape);  // key repeat
  router_.KeyUp(Key::kEscape);
  EXPECT_EQ(pauses, 1);
  GamepadState pad;
  pad.start = true;
  router_.Gamepad(pad);
  // The same state is sent again with start still down. Only the change from up to down counts, so
  // the total rises by one, from 1 to 2.
  router_.Gamepad(pad);
  EXPECT_EQ(pauses, 2);
  world_.Find("PauseBtn")->SetActive(false);
  router_.KeyDown(Key::kEscape);  // nothing to press: nothing happens
  EXPECT_EQ(pauses, 2);
}

// With the window's layout known, Escape presses the pause button only where a finger could.
TEST_F(InputRouterTest, EscapeDoesNotPauseThroughAnOpenPanel) {
  int pauses = 0;
  AddButton("PauseBtn", {1200, 50}, &pauses);
  GameObject& panel = world_.CreateObject("LevelCompletePanel");
  panel.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {400, 300});
  panel.AddComponent<Image>();
  panel.AddComponent<ModalPanel>();
  UiFrame ui = Ui();
  router_.SetUi(&ui);
  router_.KeyDown(Key::kEscape);
  router_.KeyUp(Key::kEscape);
  EXPECT_EQ(pauses, 0) << "the pause button lies beneath the panel";
  panel.SetActive(false);
  ui = Ui();
  router_.KeyDown(Key::kEscape);
  EXPECT_EQ(pauses, 1);
}

TEST_F(InputRouterTest, AClickFiresOnReleaseOverTheButtonItWasPressedOn) {
  int a = 0, b = 0;
  AddButton("A", {100, 100}, &a);
  AddButton("B", {300, 100}, &b);
  UiFrame ui = Ui();
  router_.PointerDown(ui, 100, 100);
  EXPECT_EQ(a, 0) << "not on press";
  router_.PointerUp(ui, 100, 100);
  EXPECT_EQ(a, 1);
  router_.PointerDown(ui, 100, 100);
  router_.PointerUp(ui, 300, 100);  // dragged off onto B
  // Releasing over B clicks neither button: A lost the pointer and B was never pressed, so the sum
  // stays at the one earlier click.
  EXPECT_EQ(a + b, 1);
  router_.PointerUp(ui, 100, 100);  // a release without a press
  EXPECT_EQ(a, 1);
}

TEST_F(InputRouterTest, AButtonDestroyedWhileHeldIsNotClicked) {
  int clicks = 0;
  Button& b = AddButton("A", {100, 100}, &clicks);
  UiFrame ui = Ui();
  router_.PointerDown(ui, 100, 100);
  world_.Destroy(b.gameObject());
  // The step completes the destruction, while the frame used for the release still dates from
  // before it. The router must therefore notice that the pressed button is gone.
  world_.Step();
  router_.PointerUp(ui, 100, 100);
  EXPECT_EQ(clicks, 0);
}

TEST_F(InputRouterTest, HoldButtonsHoldTheirInputAndTellListeners) {
  GameObject& o = world_.CreateObject("ThrottleBtn");
  o.AddComponent<RectTransform>().Place({0, 0}, {100, 100}, {100, 100});
  auto& hold = o.AddComponent<HoldButton>();
  hold.input = VehicleInput::kThrottle;
  std::vector<bool> told;
  hold.AddListener([&](bool held) { told.push_back(held); });
  UiFrame ui = Ui();

  router_.PointerDown(ui, 100, 100);
  EXPECT_TRUE(Held(VehicleInput::kThrottle));
  EXPECT_TRUE(hold.held());
  // Unlike a click, a hold has to end wherever the pointer is lifted, or the throttle would stay
  // stuck on.
  router_.PointerUp(ui, 900, 600);  // released anywhere
  EXPECT_FALSE(Held(VehicleInput::kThrottle));
  // Exactly one message per change, press then release, with no repeats.
  EXPECT_EQ(told, (std::vector<bool>{true, false}));

  router_.PointerDown(ui, 100, 100);
  router_.KeyDown(Key::kLeft);
  // Must clear pointer and key holds together, since no release events follow once the focus is
  // gone.
  router_.ReleaseAll();  // focus lost
  EXPECT_FALSE(Held(VehicleInput::kThrottle));
  EXPECT_FALSE(Held(VehicleInput::kLeft));
  EXPECT_FALSE(hold.held());
}

TEST_F(InputRouterTest, AHeldBarKnowsWhereAcrossItThePointerIs) {
  GameObject& o = world_.CreateObject("Timeline");
  o.AddComponent<RectTransform>().Place({0, 0}, {400, 40}, {300, 100});  // x 100 to 500 at 1280x720
  auto& bar = o.AddComponent<HoldButton>();
  UiFrame ui = Ui();
  const ScreenRect rect = ui.Find("Timeline")->rect;
  struct Step {
    const char* what;
    float x;
    float across;
  };
  router_.PointerDown(ui, rect.x + rect.width * 0.25f, rect.y + 5);
  EXPECT_FLOAT_EQ(bar.across, 0.25f) << "the press";
  for (const Step& step :
       {Step{"dragged on", rect.x + rect.width * 0.75f, 0.75f},
        Step{"past its right end", rect.x + rect.width + 300, 1.0f}, Step{"past its left end", 0, 0.0f}}) {
    router_.PointerMove(step.x, 1280);
    EXPECT_FLOAT_EQ(bar.across, step.across) << step.what;
  }
  router_.PointerUp(ui, rect.x + rect.width * 0.5f, 600);
  EXPECT_FLOAT_EQ(bar.across, 0.5f) << "the release, wherever it lands";
  EXPECT_FALSE(bar.held());
  router_.PointerMove(rect.x, 1280);
  EXPECT_FLOAT_EQ(bar.across, 0.5f) << "a bar let go is not moved";
}

TEST_F(InputRouterTest, KeysAndPadButtonsAScreenTakesNeitherRideNorRepeat) {
  std::vector<Key> offered;
  world_.input().keyPress = [&](Key k) {
    offered.push_back(k);
    return k == Key::kLeft;
  };
  router_.KeyDown(Key::kLeft);
  router_.KeyDown(Key::kLeft);  // the key's repeat
  EXPECT_FALSE(Held(VehicleInput::kLeft));
  router_.KeyDown(Key::kRight);
  EXPECT_TRUE(Held(VehicleInput::kRight)) << "a key it leaves rides";
  router_.KeyUp(Key::kRight);
  router_.KeyDown(Key::kUp);
  EXPECT_FALSE(Held(VehicleInput::kLeft)) << "a taken key held down does not ride when another key comes";
  router_.KeyUp(Key::kUp);
  router_.KeyUp(Key::kLeft);
  router_.KeyDown(Key::kLeft);
  EXPECT_EQ(offered, (std::vector<Key>{Key::kLeft, Key::kRight, Key::kUp, Key::kLeft}));
  router_.KeyUp(Key::kLeft);

  std::vector<PadButton> pads;
  world_.input().padPress = [&](PadButton b) {
    pads.push_back(b);
    return b == PadButton::kDpadLeft;
  };
  GamepadState left;
  left.dpadLeft = true;
  router_.Gamepad(left);
  router_.Gamepad(left);  // still down a frame later
  EXPECT_FALSE(Held(VehicleInput::kLeft));
  GamepadState both = left;
  both.dpadRight = true;
  router_.Gamepad(both);
  EXPECT_TRUE(Held(VehicleInput::kRight));
  EXPECT_FALSE(Held(VehicleInput::kLeft));
  router_.Gamepad({});
  world_.input().padPress = nullptr;
  router_.Gamepad(left);
  EXPECT_TRUE(Held(VehicleInput::kLeft)) << "without the screen the d-pad rides again";
  EXPECT_EQ(pads, (std::vector<PadButton>{PadButton::kDpadLeft, PadButton::kDpadRight}));
}

// --- pages, focus and rebinding -------------------------------------------------------------

class PageKeysTest : public InputRouterTest {
 protected:
  // A page with a 2x2 grid of buttons, its Escape button being "<name> Back" under it.
  GameObject& AddPage(const char* name, bool navigable = true) {
    GameObject& page = world_.CreateObject(name);
    page.AddComponent<RectTransform>().Stretch();
    page.AddComponent<Image>();
    for (int i = 0; i < 4; ++i) {
      GameObject& o = world_.CreateObject(std::string(name) + " " + std::to_string(i), &page);
      o.AddComponent<RectTransform>().Place({0, 0}, {100, 60}, {400.f + 200 * (i % 2), 200.f + 150 * (i / 2)});
      o.AddComponent<Image>();
      o.AddComponent<Button>().AddListener([this, &o] { pressed_.push_back(o.name()); });
    }
    GameObject& back = world_.CreateObject(std::string(name) + " Back", &page);
    back.AddComponent<RectTransform>().Place({0, 1}, {100, 60}, {100, -60});
    back.AddComponent<Image>();
    back.AddComponent<Button>().AddListener([this, &back] { pressed_.push_back(back.name()); });
    auto& keys = page.AddComponent<PageKeys>();
    keys.escape = back.GetComponent<Button>();
    keys.navigable = navigable;
    return page;
  }
  void Key(engine::Key k) {
    UiFrame ui = Ui();
    router_.KeyDown(k, &ui);
    router_.KeyUp(k);
  }
  std::vector<std::string> pressed_;
};

TEST_F(PageKeysTest, EscapeGoesToTheTopmostOpenPageAndAPageWithoutOneStopsIt) {
  AddPage("Under");
  GameObject& over = AddPage("Over");
  Key(Key::kEscape);
  EXPECT_EQ(pressed_, (std::vector<std::string>{"Over Back"}));
  over.SetActive(false);
  Key(Key::kEscape);
  EXPECT_EQ(pressed_.back(), "Under Back") << "the page beneath is the top once the other closes";

  GameObject& result = world_.CreateObject("Result");
  result.AddComponent<PageKeys>();  // its own buttons decide
  int pauses = 0;
  AddButton("PauseBtn", {1200, 50}, &pauses);
  pressed_.clear();
  Key(Key::kEscape);
  EXPECT_TRUE(pressed_.empty());
  EXPECT_EQ(pauses, 0) << "no fallback to the pause button under a page that takes Escape";
}

TEST_F(PageKeysTest, ArrowsWalkTheTopPageToTheNearestButtonAndEnterPressesIt) {
  AddPage("Under");
  AddPage("Menu");
  Key(Key::kReturn);  // shows the focus, presses nothing
  EXPECT_TRUE(pressed_.empty());
  EXPECT_EQ(router_.focusedButton()->gameObject().name(), "Menu 0");
  Key(Key::kRight);
  EXPECT_EQ(router_.focusedButton()->gameObject().name(), "Menu 1");
  Key(Key::kDown);
  EXPECT_EQ(router_.focusedButton()->gameObject().name(), "Menu 3");
  Key(Key::kLeft);
  Key(Key::kReturn);
  EXPECT_EQ(pressed_, (std::vector<std::string>{"Menu 2"}));

  UiFrame ui = Ui();
  router_.PointerDown(ui, 0, 0);
  router_.PointerUp(ui, 0, 0);
  EXPECT_FALSE(router_.focusedButton()) << "the mouse hides the focus ring";

  GamepadState pad;
  pad.dpadRight = true;
  router_.Gamepad(pad, &ui);
  pad = {};
  pad.south = true;
  router_.Gamepad(pad, &ui);
  pad = {};
  pad.east = true;
  router_.Gamepad(pad, &ui);
  EXPECT_EQ(pressed_, (std::vector<std::string>{"Menu 2", "Menu 3", "Menu Back"})) << "d-pad, A and B";
}

TEST_F(PageKeysTest, OnARidingScreenTheArrowsRideAndEnterPressesItsOwnButton) {
  GameObject& hud = AddPage("HUD", false);
  hud.GetComponent<PageKeys>()->enter = world_.Find("HUD 3")->GetComponent<Button>();
  Key(Key::kRight);
  EXPECT_FALSE(router_.focusedButton());
  router_.KeyDown(Key::kUp);
  EXPECT_TRUE(Held(VehicleInput::kThrottle));
  router_.KeyUp(Key::kUp);
  Key(Key::kReturn);
  EXPECT_EQ(pressed_, (std::vector<std::string>{"HUD 3"}));
}

TEST_F(PageKeysTest, AReboundKeyRidesInPlaceOfTheOldOneAndLeavesTheInputThatHadIt) {
  InputBindings& b = world_.input().bindings;
  b.BindKey(VehicleInput::kThrottle, Key::kA);  // A steered left
  router_.KeyDown(Key::kA);
  EXPECT_TRUE(Held(VehicleInput::kThrottle));
  EXPECT_FALSE(Held(VehicleInput::kLeft));
  router_.KeyUp(Key::kA);
  router_.KeyDown(Key::kUp);
  EXPECT_FALSE(Held(VehicleInput::kThrottle)) << "the key it replaced is free";
  router_.KeyUp(Key::kUp);
  router_.KeyDown(Key::kW);
  EXPECT_TRUE(Held(VehicleInput::kThrottle)) << "the alternative stays";
  router_.KeyUp(Key::kW);

  b.BindPad(VehicleInput::kLeanBack, PadButton::kY);
  GamepadState pad;
  pad.north = true;
  router_.Gamepad(pad);
  EXPECT_TRUE(Held(VehicleInput::kLeanBack));
  router_.GamepadGone();

  // The keys page waits for a key: it goes there and rides nothing.
  engine::Key got = Key::kOther;
  world_.input().captureKey = [&](engine::Key k) { got = k; };
  router_.KeyDown(Key::kA);
  EXPECT_EQ(got, Key::kA);
  EXPECT_FALSE(Held(VehicleInput::kThrottle));
  EXPECT_FALSE(world_.input().captureKey) << "one key only";
}

}  // namespace
}  // namespace engine
