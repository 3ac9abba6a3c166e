#include "engine/render/input_router.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/hold_button.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_panel.h"

namespace engine {
namespace {

class InputRouterTest : public ::testing::Test {
 protected:
  Button& AddButton(const char* name, UiPoint position, int* clicks) {
    GameObject& o = world_.CreateObject(name);
    o.AddComponent<RectTransform>().Place({0, 0}, {100, 100}, position);
    o.AddComponent<Image>();
    auto& b = o.AddComponent<Button>();
    b.AddListener([clicks] { ++*clicks; });
    return b;
  }
  UiFrame Ui() { return LayOutUi(world_, 1280, 720, nullptr); }
  bool Held(VehicleInput i) { return world_.input().Held(i); }

  World world_;
  InputRouter router_{world_};
};

struct KeyCase {
  Key key;
  VehicleInput input;
};

class KeyBindingTest : public InputRouterTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyBindingTest, KeyHoldsItsInputUntilReleased) {
  router_.KeyDown(GetParam().key);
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
  router_.Gamepad({});
  EXPECT_FALSE(Held(VehicleInput::kThrottle));
}

TEST_F(InputRouterTest, IdleDevicesLeaveInputsSetElsewhereAlone) {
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
  EXPECT_FLOAT_EQ(world_.input().padSteer.value_or(0), -0.25f);
  EXPECT_FALSE(Held(VehicleInput::kLeft)) << "a small move is not a held key";
  router_.GamepadGone();
  EXPECT_FALSE(world_.input().padSteer);

  EXPECT_FALSE(world_.input().pointerAcross) << "the mouse counts only once it moves";
  router_.PointerMove(960, 1280);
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
  router_.PointerUp(ui, 900, 600);  // released anywhere
  EXPECT_FALSE(Held(VehicleInput::kThrottle));
  EXPECT_EQ(told, (std::vector<bool>{true, false}));

  router_.PointerDown(ui, 100, 100);
  router_.KeyDown(Key::kLeft);
  router_.ReleaseAll();  // focus lost
  EXPECT_FALSE(Held(VehicleInput::kThrottle));
  EXPECT_FALSE(Held(VehicleInput::kLeft));
  EXPECT_FALSE(hold.held());
}

}  // namespace
}  // namespace engine
