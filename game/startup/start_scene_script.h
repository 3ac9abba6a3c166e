#pragma once
// What the two start scenes (the splash and the consent dialog) share: the
// two analytics consent checks, the activity-indicator routine and the
// routine that loads the main menu. The checks run as tasks that continue on
// the main thread after each awaited step; the caller never waits, and a task
// whose scene has gone stops at its next step.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/device/device.h"

namespace engine {
struct PlatformError;
class AsyncOperation;
}  // namespace engine

namespace airtime {

// The privacy-policy page both start scenes open (a setting).
inline constexpr const char* kPrivacyPolicyUrl = "https://airtime-game.example/privacy";

class StartSceneScript : public engine::Component {
 public:
  // First consent identifier the analytics service required; set by AnalyticsPIPL.
  std::string consentIdentifier;
  bool isOptInConsentRequired = false;
  std::string privacyPolicyUrl = kPrivacyPolicyUrl;

  // Initialise the games-service platform, then ask which consents the region requires; not waited for.
  void AnalyticsGDPR();
  // The same, then keeps the first identifier and whether it is "pipl".
  void AnalyticsPIPL();
  // Asks the platform to open the privacy-policy page in the browser.
  void OnUserClickPrivacyPolicy();

 protected:
  // Sets the spinner's style, starts it, ends after one frame.
  engine::Routine ActivityIndicatorRoutine(engine::ActivityIndicatorStyle style);
  // Waits `seconds` of scaled time, loads the main menu asynchronously, waits until it is done.
  engine::Routine SceneLoadRoutine(float seconds);
  engine::Device* DeviceService() const;
  void SetKey(std::string_view key, int32_t value);
  int32_t GetKey(std::string_view key, int32_t fallback);

 private:
  void RunAnalyticsCheck(bool keepIdentifier);
};

}  // namespace airtime
