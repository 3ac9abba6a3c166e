#pragma once
// Value types of the ads SDK stand-in: configuration, requests, errors,
// sizes and the small results its callbacks carry.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// How every load answers (the command line's --ads fill|nofill|error).
enum class AdsOutcome {
  kFill,    // the ad loads
  kNoFill,  // the load fails with "No fill" (code 3)
  kError,   // the load fails with an internal error (code 0)
  kEmpty,   // the load reports neither an ad nor an error
};

enum class AdFormat { kBanner, kInterstitial, kRewardedInterstitial, kAppOpen };

// "banner", "interstitial", "rewarded interstitial", "app open".
std::string_view AdFormatName(AdFormat format);

struct AdsSdkConfig {
  AdsOutcome outcome = AdsOutcome::kFill;
  // Unscaled game seconds a shown full-screen ad stays on screen before it closes by itself.
  double adSeconds = 5;
  // Unscaled game seconds from Initialize to its callback, and from a load to its result.
  double initSeconds = 0.5;
  double loadSeconds = 0.2;
  // What each shown full-screen ad reports as earned.
  std::string paidCurrency = "USD";
  int64_t paidValue = 1000;
  // Each frame waits for the SDK thread to finish the work handed to it that frame, so its
  // reports reach the next frame's main-thread queue: repeatable runs. Off: fully asynchronous.
  bool lockstep = true;
  // Where every request received is written (ads_requests.jsonl); empty: not written.
  std::filesystem::path dataDir;
};

// What a load asks for: keywords and string extras.
struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;

  bool HasKeyword(std::string_view keyword) const {
    for (const auto& k : keywords)
      if (k == keyword) return true;
    return false;
  }
};

struct AdError {
  int code = 0;
  std::string message;
};

inline constexpr int kAdErrorInternal = 0;
inline constexpr int kAdErrorNetwork = 2;
inline constexpr int kAdErrorNoFill = 3;
// Show failures.
inline constexpr int kAdErrorAlreadyShown = 4;
inline constexpr int kAdErrorAdDestroyed = 5;
inline constexpr int kAdErrorAnotherAdShowing = 6;

struct AdValue {
  std::string currencyCode;
  int64_t value = 0;
};

struct Reward {
  std::string type;
  double amount = 0;
};

struct AdSize {
  static constexpr int kFullWidth = -1;

  int width = 320;
  int height = 50;
  bool adaptive = false;

  static AdSize Banner() { return {320, 50, false}; }
  static AdSize MediumRectangle() { return {300, 250, false}; }
  // An anchored adaptive banner for the current orientation; kFullWidth spans the screen.
  static AdSize CurrentOrientationAnchoredAdaptive(int width) { return {width, 0, true}; }
  bool operator==(const AdSize&) const = default;
};

enum class AdPosition { kTop, kBottom, kTopLeft, kTopRight, kBottomLeft, kBottomRight, kCenter };

enum class ScreenOrientation { kPortrait, kPortraitUpsideDown, kLandscapeLeft, kLandscapeRight };

// Adapter class name -> ready.
struct InitializationStatus {
  std::map<std::string, bool> adapters;
};

}  // namespace engine
