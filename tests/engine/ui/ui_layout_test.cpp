#include "engine/ui/ui_layout.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/screen_overlay.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

class UiLayoutTest : public ::testing::Test {
 protected:
  GameObject& Widget(const char* name, GameObject* parent = nullptr) { return world_.CreateObject(name, parent); }
  RectTransform& Placed(GameObject& o, UiPoint anchor, UiPoint size, UiPoint position = {}) {
    auto& r = o.AddComponent<RectTransform>();
    r.Place(anchor, size, position);
    return r;
  }
  UiFrame Lay(int w = 1280, int h = 720, WorldToScreen project = nullptr) { return LayOutUi(world_, w, h, project); }

  World world_;
};

struct AnchorCase {
  int width, height;
  ScreenRect expected;
};

class UiAnchorTest : public UiLayoutTest, public ::testing::WithParamInterface<AnchorCase> {};

// A 200x50 box 40 reference pixels below the top centre, on several window sizes.
TEST_P(UiAnchorTest, ScalesWithTheWindowAndKeepsItsAnchor) {
  GameObject& timer = Widget("TimeShow");
  Placed(timer, {0.5f, 0}, {200, 50}, {0, 40});
  timer.AddComponent<Text>();
  const AnchorCase& c = GetParam();
  UiFrame frame = Lay(c.width, c.height);
  ASSERT_EQ(frame.items.size(), 1u);
  EXPECT_EQ(frame.items[0].rect, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, UiAnchorTest,
                         ::testing::Values(AnchorCase{1280, 720, {540, 15, 200, 50}},
                                           AnchorCase{1920, 1080, {810, 22.5f, 300, 75}},
                                           AnchorCase{640, 360, {270, 7.5f, 100, 25}},
                                           // 5:4: the reference fits by width, the anchor stays centred.
                                           AnchorCase{1280, 1024, {540, 15, 200, 50}}));

TEST_F(UiLayoutTest, ChildrenStretchOrFillTheirParentAndFontsScale) {
  GameObject& panel = Widget("Panel");
  Placed(panel, {0.5f, 0.5f}, {400, 200});
  panel.AddComponent<Image>();
  GameObject& inset = Widget("Inset", &panel);
  inset.AddComponent<RectTransform>().Stretch(10);
  inset.AddComponent<Image>();
  GameObject& label = Widget("Label", &inset);  // no rectangle: fills its parent
  label.AddComponent<Text>().fontSize = 30;

  UiFrame frame = Lay(1920, 1080);
  EXPECT_EQ(frame.Find("Panel")->rect, (ScreenRect{660, 390, 600, 300}));
  EXPECT_EQ(frame.Find("Inset")->rect, (ScreenRect{675, 405, 570, 270}));
  EXPECT_EQ(frame.Find("Label")->rect, frame.Find("Inset")->rect);
  EXPECT_FLOAT_EQ(frame.Find("Label")->fontPixels, 45);
  EXPECT_EQ(frame.items.size(), 3u) << "parents come before children";
  EXPECT_EQ(frame.items[0].objectName, "Panel");
}

// The player's larger text and buttons: each grows from its anchored side as far as the room allows, up to the
// size asked for.
TEST_F(UiLayoutTest, LargerTextAndButtonsGrowAsFarAsTheirRoomAllows) {
  world_.AddService(std::make_unique<RenderSettings>()).uiScale = 1.5f;
  auto button = [&](const char* name, GameObject* parent, UiPoint anchor, UiPoint size, UiPoint position) {
    GameObject& o = Widget(name, parent);
    Placed(o, anchor, size, position);
    o.AddComponent<Image>();
    o.AddComponent<Button>();
    Widget((std::string(name) + " Label").c_str(), &o).AddComponent<Text>().fontSize = 20;
    return &o;
  };
  // Alone in a corner: the full half more, from the corner.
  button("Corner", nullptr, anchors::kTopLeft, {100, 40}, {70, 40});
  // Two in a row 20 px apart, growing the same way: alike, 6 px of the gap kept.
  button("RowLeft", nullptr, anchors::kBottomLeft, {100, 40}, {300, -100});
  button("RowRight", nullptr, anchors::kBottomLeft, {100, 40}, {420, -100});
  // Beside its picture, right of the picture's right edge: it grows away from the picture.
  GameObject& picture = Widget("Picture");
  Placed(picture, anchors::kTopLeft, {64, 64}, {500, 100});
  picture.AddComponent<Image>();
  GameObject& caption = Widget("Caption", &picture);
  Placed(caption, anchors::kRight, {160, 40}, {90, 0});
  caption.AddComponent<Text>().fontSize = 20;
  // In a panel little wider than itself: it stays inside.
  GameObject& panel = Widget("Panel");
  Placed(panel, anchors::kCentre, {220, 100});
  panel.AddComponent<Image>();
  button("InPanel", &panel, anchors::kCentre, {200, 40}, {});
  // Right-anchored beside a picture 10 px to its left, which keeps its size: it grows leftward, to 6 px short.
  GameObject& icon = Widget("Icon");
  Placed(icon, anchors::kRight, {40, 40}, {-270, 0});
  icon.AddComponent<Image>();
  button("BesideIcon", nullptr, anchors::kRight, {100, 40}, {-190, 0});

  const UiFrame frame = Lay();
  struct Case {
    const char* name;
    ScreenRect grown;
  };
  for (const Case& c : {Case{"Corner", {20, 20, 150, 60}}, Case{"RowLeft", {250, 594.4f, 114, 45.6f}},
                        Case{"RowRight", {370, 594.4f, 114, 45.6f}}, Case{"InPanel", {530, 338, 220, 44}},
                        Case{"BesideIcon", {1036, 339.2f, 104, 41.6f}}}) {
    SCOPED_TRACE(c.name);
    const UiItem* item = frame.Find(c.name);
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->rect.x, c.grown.x, 0.1f);
    EXPECT_NEAR(item->rect.y, c.grown.y, 0.1f);
    EXPECT_NEAR(item->rect.width, c.grown.width, 0.1f);
    EXPECT_NEAR(item->rect.height, c.grown.height, 0.1f);
    const UiItem* label = frame.Find(std::string(c.name) + " Label");
    EXPECT_NEAR(label->fontPixels, 20 * c.grown.width / (c.name == std::string("InPanel") ? 200 : 100), 0.01f)
        << "the caption grows with its button";
  }
  EXPECT_EQ(frame.Find("Icon")->rect, (ScreenRect{990, 340, 40, 40}));
  // The picture spans 468-532; the caption's box starts 10 px right of it and keeps that gap.
  EXPECT_EQ(frame.Find("Caption")->rect, (ScreenRect{542, 70, 240, 60}));
}

TEST_F(UiLayoutTest, UnplacedWidgetsStackInACentredColumn) {
  Widget("Notice").AddComponent<Text>().fontSize = 20;
  GameObject& quit = Widget("QuitButton");
  quit.AddComponent<Button>();
  Widget("QuitLabel", &quit).AddComponent<Text>();
  Widget("Empty");  // no UI components: takes no slot

  UiFrame frame = Lay();
  const UiItem* notice = frame.Find("Notice");
  const UiItem* button = frame.Find("QuitButton");
  ASSERT_TRUE(notice && button);
  EXPECT_EQ(button->kind, UiItemKind::kButton);
  EXPECT_FLOAT_EQ(notice->rect.x + notice->rect.width / 2, 640);
  EXPECT_GT(button->rect.y, notice->rect.y + notice->rect.height) << "the button goes below the notice";
  EXPECT_EQ(frame.Find("QuitLabel")->rect, button->rect);
}

TEST_F(UiLayoutTest, HiddenObjectsAndDisabledWidgetsAreLeftOut) {
  GameObject& panel = Widget("Panel");
  panel.AddComponent<Image>();
  Widget("Child", &panel).AddComponent<Text>();
  GameObject& off = Widget("DisabledText");
  off.AddComponent<Text>().SetEnabled(false);
  panel.SetActive(false);

  EXPECT_TRUE(Lay().items.empty());
}

TEST_F(UiLayoutTest, WorldSpaceBarsFollowTheirObjectAndVanishBehindTheCamera) {
  GameObject& car = world_.CreateObject("Car");
  car.transform().SetPosition({3, 1, 10});
  GameObject& bar = Widget("HealthBar", &car);
  auto& rect = Placed(bar, {0.5f, 0.5f}, {100, 10});
  rect.followWorld = true;
  auto& fill = bar.AddComponent<Image>();
  fill.SetFillAmount(0.25f);

  Vec3 asked;
  UiFrame frame = Lay(1280, 720, [&](Vec3 p) {
    asked = p;
    return std::optional<UiPoint>(UiPoint{400, 300});
  });
  EXPECT_EQ(asked, (Vec3{3, 1, 10}));
  ASSERT_NE(frame.Find("HealthBar"), nullptr);
  EXPECT_EQ(frame.Find("HealthBar")->rect, (ScreenRect{350, 295, 100, 10}));
  EXPECT_FLOAT_EQ(frame.Find("HealthBar")->fillAmount, 0.25f);

  frame = Lay(1280, 720, [](Vec3) { return std::optional<UiPoint>(); });
  EXPECT_EQ(frame.Find("HealthBar"), nullptr);
}

// Bars are made over the cars as a round starts, after the HUD: wherever a car puts one, on a pad or beside it,
// it lies beneath every button and pad of its layer, above nothing of a layer over it, and takes no press.
TEST_F(UiLayoutTest, WorldSpaceBarsLieBeneathTheScreensControlsAndTakeNoPress) {
  GameObject& hud = Widget("HUD");
  Placed(hud, {0, 0}, {0, 0}).Stretch();
  GameObject& brake = Widget("BrakeControl", &hud);
  Placed(brake, {0.5f, 0.5f}, {100, 100});
  brake.AddComponent<Image>();
  brake.AddComponent<HoldButton>();
  GameObject& clock = Widget("TimeShow", &hud);
  Placed(clock, {0.5f, 0}, {200, 50}, {0, 40});
  clock.AddComponent<Text>();
  GameObject& overlay = Widget("Ad");
  overlay.AddComponent<ScreenOverlay>();
  Placed(overlay, {0.5f, 0.5f}, {20, 20}, {300, 0});
  overlay.AddComponent<Image>();

  GameObject& car = Widget("Car");
  GameObject& bar = Widget("Bar", &car);
  Placed(bar, {0.5f, 0.5f}, {60, 10}).followWorld = true;
  bar.AddComponent<Image>();
  GameObject& fill = Widget("Fill", &bar);
  Placed(fill, {0, 0}, {0, 0}).Stretch();
  fill.AddComponent<Image>();
  Widget("Number", &bar).AddComponent<Text>();

  for (const UiPoint at : {UiPoint{640, 360}, UiPoint{600, 320}, UiPoint{940, 360}, UiPoint{100, 100}}) {
    SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
    const UiFrame frame = Lay(1280, 720, [at](Vec3) { return std::optional<UiPoint>(at); });
    auto index = [&](std::string_view name) {
      for (size_t i = 0; i < frame.items.size(); ++i)
        if (frame.items[i].objectName == name) return i;
      ADD_FAILURE() << name << " not laid out";
      return frame.items.size();
    };
    for (const char* part : {"Bar", "Fill", "Number"}) {
      EXPECT_LT(index(part), index("TimeShow")) << part;
      EXPECT_LT(index(part), index("BrakeControl")) << part;
    }
    EXPECT_LT(index("BrakeControl"), index("Ad"));
    const UiItem* top = TopmostAt(frame, at.x, at.y);
    const bool onBrake = frame.Find("BrakeControl")->rect.Contains(at.x, at.y);
    if (onBrake) {
      ASSERT_NE(PressableAt(frame, at.x, at.y), nullptr);
      EXPECT_EQ(PressableAt(frame, at.x, at.y)->objectName, "BrakeControl");
    } else if (top) {
      EXPECT_NE(top->objectName, "Bar");
      EXPECT_NE(top->objectName, "Fill");
    }
  }
}

TEST_F(UiLayoutTest, PointerReachesTheTopmostButtonThroughLabelsButNotThroughPanels) {
  GameObject& pause = Widget("PauseBtn");
  Placed(pause, {0.5f, 0.5f}, {100, 100});
  pause.AddComponent<Image>();
  pause.AddComponent<Button>();
  Widget("PauseLabel", &pause).AddComponent<Text>();
  GameObject& locked = Widget("Locked");
  Placed(locked, {0.5f, 0.5f}, {100, 100}, {300, 0});
  locked.AddComponent<Button>().interactable = false;
  GameObject& hold = Widget("Throttle");
  Placed(hold, {0.5f, 0.5f}, {100, 100}, {-300, 0});
  hold.AddComponent<HoldButton>();

  UiFrame frame = Lay();
  const UiItem* hit = PressableAt(frame, 640, 360);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->objectName, "PauseBtn");
  EXPECT_EQ(PressableAt(frame, 940, 360), nullptr) << "a button that cannot be pressed takes no clicks";
  EXPECT_LT(frame.Find("Locked")->color.r, 0.16f) << "and looks dimmed";
  ASSERT_NE(PressableAt(frame, 340, 360), nullptr);
  EXPECT_TRUE(PressableAt(frame, 340, 360)->hold);
  EXPECT_EQ(PressableAt(frame, 10, 10), nullptr);

  GameObject& panel = Widget("Panel");
  panel.AddComponent<RectTransform>().Stretch();
  panel.AddComponent<Image>().color = Color::Clear();
  EXPECT_EQ(PressableAt(Lay(), 640, 360), nullptr) << "a panel over the button shields it";
}

// The platform's overlays (the consent form, an ad) stay on top of a scene built after them.
TEST_F(UiLayoutTest, OverlaysAreDrawnAndHitAboveEveryLaterSceneObjectInLayerOrder) {
  auto overlay = [&](const char* name, int layer) {
    GameObject& o = Widget(name);
    o.AddComponent<ScreenOverlay>().layer = layer;
    Placed(o, {0.5f, 0.5f}, {100, 100});
    o.AddComponent<Image>();
    o.AddComponent<Button>();
  };
  overlay("AdOnTop", 20);
  overlay("Form", 10);
  GameObject& menu = Widget("MenuButton");
  Placed(menu, {0.5f, 0.5f}, {100, 100});
  menu.AddComponent<Image>();
  menu.AddComponent<Button>();

  UiFrame frame = Lay();
  ASSERT_EQ(frame.items.size(), 3u);
  EXPECT_EQ(frame.items[0].objectName, "MenuButton");
  EXPECT_EQ(frame.items[1].objectName, "Form");
  EXPECT_EQ(frame.items[2].objectName, "AdOnTop");
  ASSERT_NE(PressableAt(frame, 640, 360), nullptr);
  EXPECT_EQ(PressableAt(frame, 640, 360)->objectName, "AdOnTop");
}

// A modal panel is drawn above what its layer builds after it, over a backdrop that takes the pointer everywhere;
// an overlay stays above it.
TEST_F(UiLayoutTest, AModalPanelIsDrawnOverItsLayerAndNothingBeneathItCanBePressed) {
  auto button = [&](const char* name, GameObject* parent, UiPoint anchor) {
    GameObject& o = Widget(name, parent);
    Placed(o, anchor, {100, 100});
    o.AddComponent<Image>();
    return &o.AddComponent<Button>();
  };
  GameObject& canvas = Widget("Canvas");
  canvas.AddComponent<RectTransform>().Stretch();
  button("Play", &canvas, {0.5f, 0.9f});
  GameObject& dialog = Widget("Dialog", &canvas);
  Placed(dialog, {0.5f, 0.5f}, {400, 300});
  dialog.AddComponent<Image>();
  dialog.AddComponent<ModalPanel>();
  button("Ok", &dialog, {0.5f, 0.5f});
  GameObject& inner = Widget("Inner", &dialog);
  Placed(inner, {0.5f, 0.5f}, {200, 100});
  inner.AddComponent<ModalPanel>();
  inner.AddComponent<Image>();
  button("Arrow", &canvas, {0.1f, 0.1f});  // built after the dialog, as hint arrows are
  GameObject& ad = Widget("Ad");
  ad.AddComponent<ScreenOverlay>();
  button("AdClose", &ad, {0.9f, 0.1f});

  UiFrame frame = Lay();
  std::vector<std::string> order;
  for (const UiItem& item : frame.items) order.push_back(item.objectName);
  EXPECT_EQ(order, (std::vector<std::string>{"Play", "Arrow", "Dialog backdrop", "Dialog", "Ok", "Inner backdrop",
                                             "Inner", "AdClose"}));
  EXPECT_EQ(frame.Find("Dialog backdrop")->rect, (ScreenRect{0, 0, 1280, 720}));
  EXPECT_EQ(PressableAt(frame, 128, 72), nullptr) << "the arrow lies beneath the dialog";
  EXPECT_EQ(PressableAt(frame, 640, 648), nullptr) << "so does Play, outside the dialog's own box";
  EXPECT_EQ(PressableAt(frame, 640, 360), nullptr) << "the inner modal covers Ok";
  ASSERT_NE(PressableAt(frame, 1152, 72), nullptr);
  EXPECT_EQ(PressableAt(frame, 1152, 72)->objectName, "AdClose") << "an overlay is above every modal of the scene";

  inner.SetActive(false);
  frame = Lay();
  ASSERT_NE(PressableAt(frame, 640, 360), nullptr);
  EXPECT_EQ(PressableAt(frame, 640, 360)->objectName, "Ok");
  dialog.SetActive(false);
  frame = Lay();
  ASSERT_NE(PressableAt(frame, 128, 72), nullptr) << "closed, the dialog leaves no backdrop";
  EXPECT_EQ(frame.Find("Dialog backdrop"), nullptr);
}

}  // namespace
}  // namespace engine
