#include "engine/services/ad_screen.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/banner_view.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/page_keys.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen_overlay.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

constexpr int kBannerLayer = 5;
constexpr int kFullScreenLayer = 20;
// Replaces the height of adaptive banners, whose AdSize carries a height of 0.
constexpr float kAdaptiveBannerHeight = 62;

std::string_view PositionName(AdPosition position) {
  switch (position) {
    case AdPosition::kTop:
      return "top";
    case AdPosition::kBottom:
      return "bottom";
    case AdPosition::kTopLeft:
      return "top left";
    case AdPosition::kTopRight:
      return "top right";
    case AdPosition::kBottomLeft:
      return "bottom left";
    case AdPosition::kBottomRight:
      return "bottom right";
    case AdPosition::kCenter:
      return "center";
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return "top";
}

UiPoint Anchor(AdPosition position) {
  switch (position) {
    case AdPosition::kTop:
      return anchors::kTop;
    case AdPosition::kBottom:
      return anchors::kBottom;
    case AdPosition::kTopLeft:
      return anchors::kTopLeft;
    case AdPosition::kTopRight:
      return anchors::kTopRight;
    case AdPosition::kBottomLeft:
      return anchors::kBottomLeft;
    case AdPosition::kBottomRight:
      return anchors::kBottomRight;
    case AdPosition::kCenter:
      return anchors::kCentre;
  }
  return anchors::kTop;
}

// Returns the Text so that the caller can set its colour or keep a handle to it.
Text& Label(World& world, const char* name, GameObject& parent, std::string text, int size, UiPoint anchor, UiPoint box,
            UiPoint position) {
  GameObject& o = world.CreateObject(name, &parent);
  auto& label = o.AddComponent<Text>();
  label.text = std::move(text);
  label.fontSize = size;
  RectOf(o).Place(anchor, box, position);
  return label;
}

std::string SecondsText(const ShownAdPicture& shown) {
  // Rounds up, so 4.2 s left reads as 5 and 0 appears only once the time is used up. A negative
  // remainder is clamped to 0.
  const int seconds = static_cast<int>(std::ceil(std::max(0.0, shown.secondsLeft)));
  if (shown.format == AdFormat::kRewardedInterstitial) return fmt::format("Reward in {} s", seconds);
  return fmt::format("Closes in {} s", seconds);
}

}  // namespace

void AdScreen::Sync(const std::vector<std::weak_ptr<BannerView>>& banners, const std::optional<ShownAdPicture>& shown,
                    AdsSdk& sdk) {
  for (auto it = bannerObjects_.begin(); it != bannerObjects_.end();) {
    bool live = false;
    for (const auto& weak : banners) {
      auto view = weak.lock();
      // The map key is a raw pointer that may outlast its view, so it is only compared with locked
      // views and not dereferenced.
      if (view && view.get() == it->first && !view->destroyed()) live = true;
    }
    if (!live) {
      if (GameObject* o = it->second.Get()) world_.Destroy(*o);
      // erase returns the next iterator; advancing the erased one would be undefined behaviour.
      it = bannerObjects_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& weak : banners) {
    auto view = weak.lock();
    if (!view || view->destroyed()) continue;
    // operator[] adds an empty handle for a view seen for the first time, and SyncBanner fills it
    // in through the reference.
    SyncBanner(*view, bannerObjects_[view.get()]);
  }

  GameObject* picture = fullScreen_.Get();
  // Colour, title and reward line are set at build time, so an ad of another format needs a new
  // overlay.
  if (picture && (!shown || shown->format != fullScreenFormat_)) {
    world_.Destroy(*picture);
    fullScreen_.Reset();
    picture = nullptr;
  }
  if (!shown) return;
  if (!picture) picture = &BuildFullScreen(*shown, sdk);
  if (Text* seconds = secondsText_.Get()) seconds->text = SecondsText(*shown);
}

void AdScreen::SyncBanner(const BannerView& view, Handle<GameObject>& object) {
  GameObject* o = object.Get();
  if (!o) {
    const AdSize size = view.size();
    const float width = size.width == AdSize::kFullWidth ? kReferenceWidth : static_cast<float>(size.width);
    const float height = size.adaptive ? kAdaptiveBannerHeight : static_cast<float>(size.height);
    const std::string name =
        size.adaptive ? fmt::format("AdBanner adaptive {}", PositionName(view.position()))
                      : fmt::format("AdBanner {}x{} {}", size.width, size.height, PositionName(view.position()));
    GameObject& root = world_.CreateObject(name);
    world_.DontDestroyOnLoad(root);
    root.AddComponent<ScreenOverlay>().layer = kBannerLayer;
    root.AddComponent<Image>().color = Color{0.98f, 0.86f, 0.25f, 1};
    const UiPoint anchor = Anchor(view.position());
    // The box's centre sits half a box in from its anchor, so it stays on screen.
    RectOf(root).Place(anchor, {width, height}, {(0.5f - anchor.x) * width, (0.5f - anchor.y) * height});
    GameObject& label = world_.CreateObject("AdBannerText", &root);
    auto& text = label.AddComponent<Text>();
    // An adaptive banner spans whatever the screen is; its reference width would misstate it.
    text.text = size.width == AdSize::kFullWidth
                    ? fmt::format("Test ad, full width x {}", static_cast<int>(height))
                    : fmt::format("Test ad {}x{}", static_cast<int>(width), static_cast<int>(height));
    text.fontSize = 20;
    text.color = Color{0.15f, 0.12f, 0.05f, 1};
    RectOf(label).Stretch();
    object = Handle<GameObject>(&root);
    o = &root;
  }
  const bool visible = view.visible() && view.hasAd();
  if (o->activeSelf() != visible) o->SetActive(visible);
}

GameObject& AdScreen::BuildFullScreen(const ShownAdPicture& shown, AdsSdk& sdk) {
  GameObject& root = world_.CreateObject("FullScreenAd");
  world_.DontDestroyOnLoad(root);
  root.AddComponent<ScreenOverlay>().layer = kFullScreenLayer;
  const bool rewarded = shown.format == AdFormat::kRewardedInterstitial;
  root.AddComponent<Image>().color = rewarded ? Color{0.30f, 0.12f, 0.45f, 1} : Color{0.05f, 0.22f, 0.40f, 1};
  RectOf(root).Stretch();

  GameObject& creative = world_.CreateObject("FullScreenAdCreative", &root);
  creative.AddComponent<Image>().color = Color{0.98f, 0.86f, 0.25f, 1};
  RectOf(creative).Place(anchors::kCentre, {760, 300}, {0, -20});
  Label(world_, "FullScreenAdTitle", creative, fmt::format("Test ad: {}", AdFormatName(shown.format)), 44,
        anchors::kCentre, {720, 80}, {0, -50})
      .color = Color{0.15f, 0.12f, 0.05f, 1};
  Label(world_, "FullScreenAdBrand", creative, "Ads stand-in creative", 24, anchors::kCentre, {720, 40}, {0, 30})
      .color = Color{0.25f, 0.2f, 0.1f, 1};
  if (rewarded && !shown.reward.empty())
    Label(world_, "FullScreenAdReward", root, "Reward: " + shown.reward, 36, anchors::kBottom, {900, 60}, {0, -150});
  secondsText_ = Handle<Text>(
      &Label(world_, "FullScreenAdSeconds", root, SecondsText(shown), 28, anchors::kTopLeft, {320, 50}, {190, 50}));

  GameObject& close = world_.CreateObject("FullScreenAdClose", &root);
  close.AddComponent<Image>().color = Color{0, 0, 0, 0.55f};
  close.AddComponent<Button>().AddListener([&sdk] { sdk.CloseShownAd(); });
  RectOf(close).Place(anchors::kTopRight, {160, 64}, {-110, 52});
  GameObject& closeLabel = world_.CreateObject("FullScreenAdCloseLabel", &close);
  closeLabel.AddComponent<Text>().text = "Close";
  RectOf(closeLabel).Stretch();
  // Escape closes the ad as its button does; nothing under it takes keys meanwhile.
  auto& keys = root.AddComponent<PageKeys>();
  keys.escape = close.GetComponent<Button>();
  keys.navigable = false;

  fullScreen_ = Handle<GameObject>(&root);
  fullScreenFormat_ = shown.format;
  return root;
}

}  // namespace engine
