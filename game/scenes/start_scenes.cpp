#include "game/scenes/start_scenes.h"

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ads/ads_scene_objects.h"
#include "game/scenes/scene_table.h"
#include "game/startup/analytics_initial.h"
#include "game/startup/consent_managerz.h"
#include "game/startup/gdpr_script.h"
#include "game/startup/splash_script.h"

namespace airtime {
namespace {

using engine::GameObject;
using engine::UiPoint;
namespace anchors = engine::anchors;

constexpr engine::Color kSky{0.10f, 0.16f, 0.30f, 1};
constexpr engine::Color kLoadingColor{0.05f, 0.07f, 0.12f, 1};
constexpr engine::Color kAcceptColor{0.10f, 0.45f, 0.85f, 1};
constexpr engine::Color kCancelColor{0.35f, 0.37f, 0.42f, 1};
constexpr engine::Color kLinkColor{0.20f, 0.22f, 0.28f, 0.9f};

GameObject& Picture(engine::World& world, std::string name, engine::Color color, GameObject* parent = nullptr) {
  GameObject& o = world.CreateObject(std::move(name), parent);
  o.AddComponent<engine::Image>().color = color;
  return o;
}

engine::Text& Label(engine::World& world, std::string name, std::string text, GameObject& parent, int size,
                    UiPoint anchor, UiPoint box, UiPoint position = {}) {
  GameObject& o = world.CreateObject(std::move(name), &parent);
  auto& label = o.AddComponent<engine::Text>();
  label.text = std::move(text);
  label.fontSize = size;
  engine::RectOf(o).Place(anchor, box, position);
  return label;
}

// Builds a coloured picture with a click listener and a separate label object beneath it. The
// listener is stored, so `onClick` must capture by value or through handles.
template <class F>
GameObject& ButtonAt(engine::World& world, std::string name, std::string text, GameObject& parent, engine::Color color,
                     UiPoint anchor, UiPoint box, UiPoint position, F onClick) {
  // The name is copied here and not moved, because the label's name is made from it below.
  GameObject& o = Picture(world, name, color, &parent);
  o.AddComponent<engine::Button>().AddListener(std::move(onClick));
  engine::RectOf(o).Place(anchor, box, position);
  GameObject& l = world.CreateObject(name + "Label", &o);
  auto& label = l.AddComponent<engine::Text>();
  label.text = std::move(text);
  label.fontSize = 26;
  // The label fills the button's whole box, so it follows the button's size without one of its
  // own.
  engine::RectOf(l).Stretch();
  return o;
}

// The ad manager and its gate, as the first objects of a start scene.
void BuildAds(engine::World& world) {
  AdsCallerManager& ads = BuildAdsCallerManager(world);
  BuildPlayservicesChecker(world, ads.gameObject());
}

GameObject& LoadingPicture(engine::World& world, std::string name, std::string caption, engine::Color color) {
  GameObject& loading = Picture(world, std::move(name), color);
  engine::RectOf(loading).Stretch();
  // The name is read back from the object, since the `name` parameter has been moved from. For
  // "Loading" the labels are called LoadingTitle and LoadingText.
  Label(world, loading.name() + "Title", "AIRTIME", loading, 72, anchors::kCentre, {900, 110}, {0, -70});
  Label(world, loading.name() + "Text", std::move(caption), loading, 28, anchors::kCentre, {900, 50}, {0, 30});
  // Switching off the parent hides its labels as well, so a script has just this one object to
  // show.
  loading.SetActive(false);
  return loading;
}

}  // namespace

void BuildSplashScene(engine::World& world) {
  BuildAds(world);
  // The splash first, so its start switches the analytics check before that one starts.
  auto& splash = world.CreateObject("SplashScript").AddComponent<SplashScript>();
  auto& consent = world.CreateObject("ConsentManagerz").AddComponent<ConsentManagerz>();
  auto& analytics = world.CreateObject("AnalyticsInitial").AddComponent<AnalyticsInitial>();
  splash.consentManager = &consent;
  splash.analyticsInit = &analytics;

  GameObject& background = Picture(world, "SplashBackground", kSky);
  engine::RectOf(background).Stretch();
  splash.Loading = &LoadingPicture(world, "Loading", "Loading...", kLoadingColor);
  const char* tips[] = {"Tip: lean back in the air to land on the rear wheel",
                        "Tip: clean flips in free ride pay coins", "Tip: a better bike makes the later levels easier"};
  const engine::Color tint[] = {{0.12f, 0.20f, 0.12f, 1}, {0.20f, 0.12f, 0.12f, 1}, {0.12f, 0.12f, 0.22f, 1}};
  for (int i = 0; i < 3; ++i)
    splash.loadingScreen.emplace_back(&LoadingPicture(world, "LoadingScreen " + std::to_string(i), tips[i], tint[i]));

  GameObject& bar = world.CreateObject("SplashConsentBar");
  engine::RectOf(bar).Place(anchors::kBottom, {1280, 120}, {0, -60});
  bar.SetActive(false);
  splash.consentBar = &bar;
  engine::Handle<SplashScript> s(&splash);
  ButtonAt(world, "SplashAccept", "Personalised ads", bar, kAcceptColor, anchors::kCentre, {300, 70}, {-330, 0}, [s] {
    if (auto* p = s.Get()) p->OnUserClickAccept();
  });
  ButtonAt(world, "SplashCancel", "Non-personalised ads", bar, kCancelColor, anchors::kCentre, {320, 70}, {0, 0}, [s] {
    if (auto* p = s.Get()) p->OnUserClickCancel();
  });
  ButtonAt(world, "SplashPrivacy", "Privacy policy", bar, kLinkColor, anchors::kCentre, {260, 70}, {320, 0}, [s] {
    if (auto* p = s.Get()) p->OnUserClickPrivacyPolicy();
  });
  GameObject& corner = world.CreateObject("SplashCorner");
  engine::RectOf(corner).Stretch();
  ButtonAt(world, "LoadingTip", "Tip", corner, kLinkColor, anchors::kTopRight, {120, 56}, {-80, 48}, [s] {
    if (auto* p = s.Get()) p->selectLoadingScreen();
  });
}

void BuildConsentDialogScene(engine::World& world) {
  BuildAds(world);
  auto& dialog = world.CreateObject("GDPRScript").AddComponent<GDPRScript>();
  GameObject& background = Picture(world, "ConsentDialogBackground", kSky);
  engine::RectOf(background).Stretch();
  dialog.Loading = &LoadingPicture(world, "Loading", "Loading...", kLoadingColor);

  GameObject& popup = Picture(world, "GDPR_Popup", engine::Color{0.95f, 0.95f, 0.97f, 1});
  engine::RectOf(popup).Place(anchors::kCentre, {900, 480});
  popup.AddComponent<engine::ModalPanel>();
  Label(world, "GDPRTitle", "Your privacy", popup, 40, anchors::kTop, {840, 70}, {0, 60}).color =
      engine::Color{0.1f, 0.1f, 0.12f, 1};
  Label(world, "GDPRText", "May we use data from this device to show you ads that suit you?", popup, 26,
        anchors::kCentre, {840, 60}, {0, -50})
      .color = engine::Color{0.1f, 0.1f, 0.12f, 1};
  engine::Handle<GDPRScript> d(&dialog);
  ButtonAt(world, "GDPRAccept", "Yes, personalise", popup, kAcceptColor, anchors::kBottom, {300, 76}, {-170, -150},
           [d] {
             if (auto* p = d.Get()) p->OnUserClickAccept();
           });
  ButtonAt(world, "GDPRCancel", "No, thanks", popup, kCancelColor, anchors::kBottom, {300, 76}, {170, -150}, [d] {
    if (auto* p = d.Get()) p->OnUserClickCancel();
  });
  ButtonAt(world, "GDPRPrivacy", "Privacy policy", popup, kLinkColor, anchors::kBottom, {260, 56}, {0, -50}, [d] {
    if (auto* p = d.Get()) p->OnUserClickPrivacyPolicy();
  });
  popup.SetActive(false);
  dialog.GDPR_Popup = &popup;
}

void RegisterStartScenes(engine::World& world) {
  // The scene system keeps the builder functions and runs one when its scene is loaded, so nothing
  // is built here.
  world.scenes().Register(kStartSceneIndex, kSplashSceneName, BuildSplashScene);
  world.scenes().Register(kConsentDialogIndex, kConsentDialogName, BuildConsentDialogScene);
}

}  // namespace airtime
