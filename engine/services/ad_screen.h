#pragma once
// What the ads SDK stand-in puts on the screen: one scene object per banner
// view, at its position and size and shown while the view is visible, and
// the creative of a shown full-screen ad over the game with its remaining
// seconds, what a rewarded ad pays and a close button. The objects survive
// scene loads and are drawn above every scene's UI; they exist headless too,
// so tests and scripts see what a player would.
//
// Objects: "AdBanner <w>x<h> <position>" per banner; "FullScreenAd" with
// "FullScreenAdTitle", "FullScreenAdSeconds", "FullScreenAdReward" and the
// button "FullScreenAdClose".

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/services/ads_types.h"
#include "engine/services/fwd.h"

namespace engine {

class World;
class Text;

// A shown full-screen ad as the screen draws it.
struct ShownAdPicture {
  AdFormat format = AdFormat::kInterstitial;
  double secondsLeft = 0;
  std::string reward;  // rewarded ads: what watching it pays; empty otherwise
};

class AdScreen {
 public:
  explicit AdScreen(World& world) : world_(world) {}
  // Main thread, once a frame: brings the objects in line with the views and the shown ad.
  void Sync(const std::vector<std::weak_ptr<BannerView>>& banners, const std::optional<ShownAdPicture>& shown,
            AdsSdk& sdk);

 private:
  void SyncBanner(const BannerView& view, Handle<GameObject>& object);
  GameObject& BuildFullScreen(const ShownAdPicture& shown, AdsSdk& sdk);

  World& world_;
  std::map<const BannerView*, Handle<GameObject>> bannerObjects_;
  Handle<GameObject> fullScreen_;
  Handle<Text> secondsText_;
  std::optional<AdFormat> fullScreenFormat_;
};

}  // namespace engine
