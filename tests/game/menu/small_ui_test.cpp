#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/animator.h"
#include "engine/ui/arabic_shaper.h"
#include "engine/ui/rect_transform.h"
#include "game/menu/auto_off_obj.h"
#include "game/menu/button_anim_handler.h"
#include "game/menu/free_mode_lock_msg_false.h"
#include "game/menu/language_texts.h"
#include "game/menu/localization_handler.h"
#include "game/menu/roate_object.h"
#include "game/menu/rotate_object.h"
#include "game/menu/tarvo_ui_anchor.h"
#include "game/menu/tutorial_handler.h"
#include "game/progress/progress_keys.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

using engine::GameObject;
using engine::SystemLanguage;

// A world with one small scene built by `build`, loaded and started.
class SmallScene {
 public:
  // `fixedDt` overwrites whatever step `options` carried, so a test that wants another frame rate
  // has to pass it as the third argument.
  explicit SmallScene(std::function<void(engine::World&)> build, SceneTestOptions options = {},
                      float fixedDt = 1.0f / 60.0f) {
    options.fixedDeltaTime = fixedDt;
    ctx = std::make_unique<SceneTestContext>(std::move(options));
    // The builder stays registered under this name, so a test can load "Small" a second time and
    // get freshly built objects over the same store.
    ctx->world().scenes().Register(20, "Small", std::move(build));
    ctx->Load("Small");
    ctx->Frames(1);
  }
  // Finds inactive objects too, because these tests mostly ask about objects that have just hidden
  // themselves.
  GameObject* Object(std::string_view name) { return ctx->world().FindIncludingInactive(name); }
  template <class T>
  T* Get() {
    return ctx->world().FindObjectOfType<T>(true);
  }
  // Public so that tests can reach the store, the clock and the label texts. It owns the world, so
  // pointers from Object and Get must not outlive this helper.
  std::unique_ptr<SceneTestContext> ctx;
};

// --- tutorial ----------------------------------------------------------------------------

void BuildTutorial(engine::World& world) {
  // The hint and both steps are children of the root, and steps pair with texts by index: Step0
  // with "first", Step1 with "second". The hint carries its own animator, which the tests read
  // through the text component.
  GameObject& root = world.CreateObject("Tutorial");
  auto& t = root.AddComponent<TutorialHandler>();
  auto& label = world.CreateObject("Hint", &root).AddComponent<engine::Text>();
  label.gameObject().AddComponent<engine::Animator>();
  t.hintsTextView = &label;
  t.hintsString = {"first", "second"};
  for (const char* name : {"Step0", "Step1"}) t.tutorialObjects.emplace_back(&world.CreateObject(name, &root));
}

TEST(TutorialHandler, HidesEverythingAtEveryStartAndWalksItsSteps) {
  SmallScene s(BuildTutorial);
  auto* t = s.Get<TutorialHandler>();
  EXPECT_EQ(s.ctx->store().GetInt(kShowTutorial), 1);
  // The tests ask for activeSelf, not the state in the hierarchy: under a hidden root the steps
  // would count as inactive there even if nobody had switched them off.
  EXPECT_FALSE(s.Object("Tutorial")->activeSelf());
  EXPECT_FALSE(s.Object("Step0")->activeSelf());
  EXPECT_FALSE(s.Object("Step1")->activeSelf());
  EXPECT_FALSE(t->hintsTextView->enabled());

  // The start hid the root, so it has to be switched on by hand; below an inactive root the hint
  // could not be active and enabled, as expected further down.
  s.Object("Tutorial")->SetActive(true);
  t->showTutorial();
  EXPECT_TRUE(s.Object("Step0")->activeSelf());
  EXPECT_FALSE(s.Object("Step1")->activeSelf());
  EXPECT_EQ(t->hintsTextView->text, "first");
  EXPECT_TRUE(t->hintsTextView->isActiveAndEnabled());
  auto* animator = t->hintsTextView->GetComponent<engine::Animator>();
  EXPECT_TRUE(animator->GetBool("animate"));
  // Twice the length of the button animation, so the result does not hang on which frame the 0.05
  // s run out in.
  s.ctx->Seconds(0.1);
  EXPECT_FALSE(animator->GetBool("animate")) << "the button animation lasts 0.05 s";

  t->showTutorial();
  EXPECT_FALSE(s.Object("Step0")->activeSelf());
  EXPECT_TRUE(s.Object("Step1")->activeSelf());
  EXPECT_EQ(t->hintsTextView->text, "second");
  // The index names the next step to show, so after two calls it equals the number of steps.
  EXPECT_EQ(t->index, 2);

  t->showTutorial();
  EXPECT_FALSE(s.Object("Tutorial")->activeSelf()) << "after the last step the tutorial hides itself";
  EXPECT_FALSE(s.Object("Step1")->activeSelf());
  // The third call finds no step at index 2 and only hides things; the index stays at 2 instead of
  // running on to 3.
  EXPECT_EQ(t->index, 2);
}

TEST(TutorialHandler, FewerTextsThanStepsIsLoggedAndShowsAnEmptyHint) {
  engine::LogCapture log;
  // Builds the full tutorial and then cuts the texts from two to one while the scene is still
  // being built, so the component starts with the short list. The search needs no inactive flag
  // here because nothing has been hidden yet.
  SmallScene s([](engine::World& world) {
    BuildTutorial(world);
    world.FindObjectOfType<TutorialHandler>()->hintsString.resize(1);
  });
  auto* t = s.Get<TutorialHandler>();
  s.Object("Tutorial")->SetActive(true);
  t->showTutorial();
  t->showTutorial();
  // The second call shows step 1, for which there is no text. The hint must become empty, not keep
  // "first" from step 0.
  EXPECT_EQ(t->hintsTextView->text, "");
  EXPECT_TRUE(log.Contains("step 1 has no hint text (1 texts for 2 steps)"));
}

// --- localized labels ----------------------------------------------------------------------

void BuildLabel(engine::World& world) {
  // Each language field gets its own short text, so a handler that reads the wrong field shows up
  // in the comparison. No default text is set here.
  GameObject& o = world.CreateObject("Label");
  auto& label = o.AddComponent<engine::Text>();
  auto& l = o.AddComponent<LocalizationHandler>();
  l.displayMsg = &label;
  l.english = "en";
  l.french = "fr";
  l.german = "de";
  l.Spanish = "es";
  l.portuguese = "pt";
  l.turkish = "tr";
  l.chinese = "zh";
  l.japanese = "ja";
  l.arabic = "مرحبا";
}

// The device language goes in with the scene options, so each row needs a scene of its own.
// Italian has no field, and traditional Chinese does not fall back to the Chinese text: both give
// "defaulkt" and log no language line.
TEST(LocalizationHandler, PicksTheLanguageTextOrDefaulkt) {
  struct Case {
    SystemLanguage language;
    std::string text;
    // Null means that no language line may be logged at all.
    const char* logLine;
  };
  const Case cases[] = {
      {SystemLanguage::French, "fr", "This system is in French. "},
      {SystemLanguage::English, "en", "This system is in English. "},
      {SystemLanguage::German, "de", "This system is in German. "},
      {SystemLanguage::Spanish, "es", "This system is in Spanish. "},
      {SystemLanguage::Portuguese, "pt", "This system is in Portuguese. "},
      {SystemLanguage::Turkish, "tr", "This system is in Turkish. "},
      {SystemLanguage::Arabic, ShapeMenuArabic("مرحبا"), "This system is in Arabic. "},
      {SystemLanguage::Chinese, "zh", "This system is in Chinese. "},
      {SystemLanguage::Japanese, "ja", "This system is in Japanese. "},
      {SystemLanguage::Italian, "defaulkt", nullptr},
      {SystemLanguage::ChineseTraditional, "defaulkt", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::SystemLanguageName(c.language)));
    // Created before the scene, because the handler logs while the scene starts, and anew for each
    // row, so that the count below begins at zero.
    engine::LogCapture log;
    SceneTestOptions o;
    o.device.systemLanguage = c.language;
    SmallScene s(BuildLabel, std::move(o));
    EXPECT_EQ(s.ctx->TextOf("Label"), c.text);
    // Counts the common beginning of the line, so a second line naming another language would fail
    // the row as well.
    EXPECT_EQ(log.Count("This system is in"), c.logLine ? 1u : 0u);
    if (c.logLine) {
      EXPECT_TRUE(log.Contains(c.logLine));
    }
  }
}

TEST(LocalizationHandler, FillsTheLabelAgainEachTimeItIsShown) {
  struct Case {
    SystemLanguage language;
    std::string text;
  };
  // An Arabic label is shaped again at each showing, not put back as stored.
  const Case cases[] = {{SystemLanguage::German, "de"}, {SystemLanguage::Arabic, ShapeMenuArabic("مرحبا")}};
  ASSERT_NE(cases[1].text, "مرحبا") << "the stored and the shaped form must differ for this case to tell them apart";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(engine::SystemLanguageName(c.language)));
    SceneTestOptions o;
    o.device.systemLanguage = c.language;
    SmallScene s(BuildLabel, std::move(o));
    s.Object("Label")->GetComponent<engine::Text>()->text = "changed";
    s.Object("Label")->SetActive(false);
    s.Object("Label")->SetActive(true);
    EXPECT_EQ(s.ctx->TextOf("Label"), c.text);
  }
}

// --- attention animations --------------------------------------------------------------------

TEST(ButtonAnimHandler, AnimationsPlayOnTheFirstStartOnly) {
  auto build = [](engine::World& world) {
    GameObject& button = world.CreateObject("Button");
    button.AddComponent<engine::Animator>();
    world.CreateObject("Handler").AddComponent<ButtonAnimHandler>().animOnce = {&button};
  };
  SmallScene s(build);
  EXPECT_EQ(s.ctx->store().GetInt(kAnimonce), 1);
  EXPECT_TRUE(s.Object("Button")->GetComponent<engine::Animator>()->enabled());
  // Builds a new button and handler over the same store, where the key is already 1. The handler
  // therefore takes the path of a later start and switches the animator off.
  s.ctx->Load("Small");
  s.ctx->Frames(1);
  EXPECT_FALSE(s.Object("Button")->GetComponent<engine::Animator>()->enabled()) << "second start";
}

// --- self-hiding messages ----------------------------------------------------------------------

TEST(SelfHidingMessages, HideTwoAndFiveSecondsAfterEachShowing) {
  auto build = [](engine::World& world) {
    world.CreateObject("Locked").AddComponent<FreeModeLockMsgFalse>();
    world.CreateObject("Auto").AddComponent<AutoOFFObj>();
  };
  SmallScene s(build);
  // The checks sit about 0.1 s either side of each limit: at 1.9 s both messages show, at 2.1 s
  // the first is gone, at 4.9 s the second still shows and at 5.1 s it is gone. The helper's
  // single starting frame is well inside that margin.
  s.ctx->Seconds(1.9);
  EXPECT_TRUE(s.Object("Locked")->activeSelf());
  s.ctx->Seconds(0.2);
  EXPECT_FALSE(s.Object("Locked")->activeSelf());
  s.ctx->Seconds(2.8);
  EXPECT_TRUE(s.Object("Auto")->activeSelf());
  s.ctx->Seconds(0.2);
  EXPECT_FALSE(s.Object("Auto")->activeSelf());

  s.Object("Locked")->SetActive(true);
  s.ctx->Seconds(2.1);
  EXPECT_FALSE(s.Object("Locked")->activeSelf()) << "each showing hides again";
}

// Pins how overlapping showings behave. The first showing is due to hide the message at 2 s and
// the second, begun at 1.5 s, at 3.5 s. The check at 2.1 s finds it hidden, so switching the
// object off does not drop the pending call.
TEST(SelfHidingMessages, AnEarlierHideCancelsNothing) {
  SmallScene s([](engine::World& world) { world.CreateObject("Locked").AddComponent<FreeModeLockMsgFalse>(); });
  GameObject* msg = s.Object("Locked");
  s.ctx->Seconds(1.5);
  msg->SetActive(false);
  msg->SetActive(true);  // a second showing at 1.5 s
  s.ctx->Seconds(0.6);
  EXPECT_FALSE(msg->activeSelf()) << "the first showing's call still hides it at 2 s";
}

// --- spinning decorations ----------------------------------------------------------------------

float AngleTurned(float fixedDt, RotateAxis axis) {
  // Gives the degrees a spinner turns in one second at speed 10, for a given step length and axis.
  SmallScene s(
      [axis](engine::World& world) {
        auto& r = world.CreateObject("Spinner").AddComponent<RotateObject>();
        r.RotateOn = axis;
        r.RotationSpeed = 10;
      },
      {}, fixedDt);
  GameObject* spinner = s.Object("Spinner");
  // Drops what the spinner turned while the scene started. At 30 steps a second a single step is
  // 10 / 30 = 0.33 degrees, far more than the caller's tolerance of 0.05.
  spinner->transform().SetLocalRotation({});
  s.ctx->Seconds(1.0);
  return engine::Angle(spinner->transform().localRotation(), engine::Quat::Identity());
}

TEST(RotateObject, TenDegreesPerSecondAtAnyFrameRate) {
  // One second is 30 steps of about 0.33 degrees or 144 steps of about 0.07; both must add up to
  // 10, which holds only if the turn is scaled by the step length.
  for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
    SCOPED_TRACE(dt);
    EXPECT_NEAR(AngleTurned(dt, RotateAxis::y), 10.0f, 0.05f);
  }
}

TEST(RotateObject, TurnsAboutTheChosenOwnAxisOnly) {
  struct Case {
    RotateAxis axis;
    engine::Vec3 expected;
  };
  for (const Case& c :
       {Case{RotateAxis::x, {1, 0, 0}}, Case{RotateAxis::y, {0, 1, 0}}, Case{RotateAxis::z, {0, 0, 1}}}) {
    SmallScene s([axis = c.axis](engine::World& world) {
      auto& r = world.CreateObject("Spinner").AddComponent<RotateObject>();
      r.RotateOn = axis;
      r.RotationSpeed = 90;
      r.transform().SetLocalEulerAngles({0, 30, 0});  // the axis is the object's own, not the world's
    });
    GameObject* spinner = s.Object("Spinner");
    // Puts the object back to its tilted start, so that exactly 0.5 s at 90 degrees per second,
    // that is 45 degrees, is measured.
    const engine::Quat start = engine::Quat::Euler(0, 30, 0);
    spinner->transform().SetLocalRotation(start);
    s.ctx->Seconds(0.5);
    // Multiplying by the inverse start from the left takes the 30 degrees of yaw out and leaves
    // the turn in the object's own frame. A turn about the world's x or z axis would not come out
    // as a plain turn about `expected`.
    const engine::Quat turned = start.Inverse() * spinner->transform().localRotation();
    EXPECT_NEAR(engine::Angle(turned, engine::Quat::AngleAxis(45, c.expected)), 0.0f, 0.1f);
  }
  SmallScene other([](engine::World& world) {
    // The cast makes an axis value that is none of the three named ones; the component must then
    // leave the rotation alone.
    world.CreateObject("Spinner").AddComponent<RotateObject>().RotateOn = static_cast<RotateAxis>(3);
  });
  other.ctx->Seconds(0.5);
  EXPECT_EQ(other.Object("Spinner")->transform().localRotation(), engine::Quat::Identity()) << "any other axis";
}

TEST(RoateObject, TurnsBackwardsAboutItsOwnZ) {
  SmallScene s(
      [](engine::World& world) { world.CreateObject("Spinner").AddComponent<RoateObject>().RotationSpeed = 90; });
  GameObject* spinner = s.Object("Spinner");
  spinner->transform().SetLocalRotation({});
  s.ctx->Seconds(0.5);
  // 90 degrees per second for 0.5 s gives 45. A turn the other way would end 90 degrees from this
  // rotation, so the direction is checked too.
  EXPECT_NEAR(engine::Angle(spinner->transform().localRotation(), engine::Quat::AngleAxis(-45, {0, 0, 1})), 0.0f, 0.1f);
}

// --- anchor fitting -----------------------------------------------------------------------------

TEST(TarvoUiAnchor, MovesOffsetsIntoAnchorsAndASecondPassChangesNothing) {
  // The parent is 200 x 100. The child stretches over it with insets of 10 and 20, so it covers x
  // 10 to 190 and y 20 to 80, which is 180 x 60.
  engine::World world;
  GameObject& parent = world.CreateObject("Parent");
  auto& p = parent.AddComponent<engine::RectTransform>();
  p.anchorMin = p.anchorMax = {0, 0};
  p.offsetMin = {0, 0};
  p.offsetMax = {200, 100};
  GameObject& child = world.CreateObject("Child", &parent);
  auto& c = child.AddComponent<engine::RectTransform>();
  c.anchorMin = {0, 0};
  c.anchorMax = {1, 1};
  c.offsetMin = {10, 20};
  c.offsetMax = {-10, -20};
  // An object without a rectangle between child and grandchild, so the grandchild has a rectangle
  // but no parent rectangle to be measured against.
  GameObject& plain = world.CreateObject("NoRect", &child);
  GameObject& grandchild = world.CreateObject("UnderPlain", &plain);
  auto& g = grandchild.AddComponent<engine::RectTransform>();
  g.offsetMin = {5, 5};

  auto& tool = parent.AddComponent<TarvoUiAnchor>();
  EXPECT_EQ(TarvoUiAnchor::RectSize(c), (engine::UiPoint{180, 60}));
  // The result counts the elements changed: of the three rectangles in the tree only the child
  // qualifies.
  EXPECT_EQ(tool.FitAnchors(), 1);
  // Each edge becomes a fraction of the parent's size: 10 / 200 = 0.05, 20 / 100 = 0.2, 190 / 200
  // = 0.95 and 80 / 100 = 0.8. With the offsets at zero the element covers the same area as
  // before.
  EXPECT_NEAR(c.anchorMin.x, 0.05f, 1e-6f);
  EXPECT_NEAR(c.anchorMin.y, 0.2f, 1e-6f);
  EXPECT_NEAR(c.anchorMax.x, 0.95f, 1e-6f);
  EXPECT_NEAR(c.anchorMax.y, 0.8f, 1e-6f);
  EXPECT_EQ(c.offsetMin, (engine::UiPoint{0, 0}));
  EXPECT_EQ(c.offsetMax, (engine::UiPoint{0, 0}));
  EXPECT_NEAR(TarvoUiAnchor::RectSize(c).x, 180, 1e-3f) << "the element keeps its size";
  EXPECT_NEAR(TarvoUiAnchor::RectSize(c).y, 60, 1e-3f);
  EXPECT_EQ(p.offsetMax, (engine::UiPoint{200, 100})) << "the root has no parent rectangle: untouched";
  EXPECT_EQ(g.offsetMin, (engine::UiPoint{5, 5})) << "its parent object has no rectangle: untouched";

  // The second pass must return 0 and leave the anchors exactly as they were, hence the comparison
  // without a tolerance.
  const engine::UiPoint min = c.anchorMin, max = c.anchorMax;
  EXPECT_EQ(TarvoUiAnchor::FitAnchors(parent), 0);
  EXPECT_EQ(c.anchorMin, min);
  EXPECT_EQ(c.anchorMax, max);
}

// Anchors are fractions of the parent's size, and a size of zero gives nothing to divide by. The
// child keeps its offsets, is not counted, and the log names both objects.
TEST(TarvoUiAnchor, AParentOfZeroSizeIsLoggedAndLeavesTheChild) {
  engine::LogCapture log;
  engine::World world;
  GameObject& parent = world.CreateObject("Flat");
  auto& p = parent.AddComponent<engine::RectTransform>();
  p.anchorMin = p.anchorMax = {0, 0};
  p.offsetMin = p.offsetMax = {0, 0};
  auto& c = world.CreateObject("Child", &parent).AddComponent<engine::RectTransform>();
  c.offsetMin = {10, 10};
  EXPECT_EQ(TarvoUiAnchor::FitAnchors(parent), 0);
  EXPECT_EQ(c.offsetMin, (engine::UiPoint{10, 10}));
  EXPECT_TRUE(log.Contains("'Child' left as it is: its parent 'Flat' is 0 x 0"));
}

}  // namespace
}  // namespace airtime::test
