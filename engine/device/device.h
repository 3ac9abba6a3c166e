#pragma once
// The platform service: device queries, opening web addresses, quitting and
// the busy spinner. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/device/device_profile.h"

namespace engine {

enum class ActivityIndicatorStyle { DontShow, Large, InversedLarge, Small, InversedSmall };

// Hands an address to the desktop; returns false (having logged why) when it could not.
using UrlOpener = std::function<bool(const std::string& url)>;

// Starts `program` (looked up in PATH) with `args`, no shell, without waiting for it;
// logs and returns false when it cannot be started.
bool SpawnDetached(const std::string& program, const std::vector<std::string>& args);
// The default opener: `xdg-open URL`.
bool OpenWithXdgOpen(const std::string& url);

class Device {
 public:
  explicit Device(DeviceProfile profile = DeviceProfile::Default(), UrlOpener opener = OpenWithXdgOpen);

  const DeviceProfile& Profile() const { return profile_; }
  void SetProfile(DeviceProfile profile) { profile_ = std::move(profile); }

  // System memory of 1024 MB or less.
  bool IsLowMemory() const { return profile_.systemMemoryMb <= kLowMemoryLimitMb; }
  // The API level carried by the operating-system description; 0 when it has none.
  int ApiLevel() const { return ApiLevelFromOs(profile_.operatingSystem); }
  // Whether the package is among the installed ones.
  bool IsAppInstalled(std::string_view package) const;

  // Opens an http:// or https:// address (scheme in any case); refuses and logs anything else.
  bool OpenURL(std::string_view url);

  // Asks the game loop to end after this frame.
  void Quit();
  bool IsQuitRequested() const { return quitRequested_; }

  void SetActivityIndicatorStyle(ActivityIndicatorStyle style) { indicatorStyle_ = style; }
  ActivityIndicatorStyle GetActivityIndicatorStyle() const { return indicatorStyle_; }
  void StartActivityIndicator() { indicatorRunning_ = true; }
  void StopActivityIndicator() { indicatorRunning_ = false; }
  bool IsActivityIndicatorRunning() const { return indicatorRunning_; }

  static constexpr int kLowMemoryLimitMb = 1024;

 private:
  DeviceProfile profile_;
  UrlOpener opener_;
  bool quitRequested_ = false;
  ActivityIndicatorStyle indicatorStyle_ = ActivityIndicatorStyle::DontShow;
  bool indicatorRunning_ = false;
};

}  // namespace engine
