/*
 * Forwards a banner's loads to the SDK and applies each result to the view on the SDK thread. The
 * view must be owned by a shared_ptr, since tracking and results both reach it through
 * weak_from_this().
 */
#include "engine/services/banner_view.h"

namespace engine {

BannerView::BannerView(AdsSdk& sdk, std::string adUnitId, AdSize size, AdPosition position)
    : sdk_(&sdk), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

void BannerView::LoadAd(AdRequest request) {
  if (destroyed_) return;
  sdk_->TrackBanner(weak_from_this());
  // The handlers are copied here, so one assigned later does not hear this load. The weak pointer
  // lets the view die while a load is pending.
  sdk_->BeginLoad(AdFormat::kBanner, adUnitId_, std::move(request),
                  [view = weak_from_this(), loaded = OnBannerAdLoaded,
                   failed = OnBannerAdLoadFailed](const AdsSdk::LoadResult& result) {
                    auto self = view.lock();
                    if (!self || self->destroyed_) return;
                    if (result.loaded) {
                      // Only the first ad makes the view appear; later ones keep what the game set.
                      if (!self->everLoaded_.exchange(true)) self->visible_ = true;
                      if (loaded) loaded();
                    } else if (failed) {
                      // A result with neither an ad nor an error is reported as an internal error.
                      failed(result.error.value_or(AdError{kAdErrorInternal, "Internal error"}));
                    }
                  });
}

// Results still pending are ignored from here on, and the next Sync removes the box.
void BannerView::Destroy() {
  destroyed_ = true;
  visible_ = false;
}

}  // namespace engine
