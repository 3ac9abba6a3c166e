#pragma once
// The two start scenes: the splash (build index 0, what a launch opens) and
// the consent dialog (by name). Each holds the ad manager and its start-up
// gate; the manager's single-instance rule keeps one per process.

#include "engine/core/world.h"

namespace airtime {

inline constexpr const char* kSplashSceneName = "Splash";
inline constexpr int kConsentDialogIndex = 7;
inline constexpr const char* kConsentDialogName = "ConsentDialog";

// Objects: "SplashScript", "ConsentManagerz", "AnalyticsInitial", the pictures "Loading" and
// "LoadingScreen 0".."2", the buttons "SplashAccept", "SplashCancel", "SplashPrivacy", "LoadingTip".
void BuildSplashScene(engine::World& world);
// Objects: "GDPRScript", "Loading", "GDPR_Popup" with the buttons "GDPRAccept", "GDPRCancel", "GDPRPrivacy".
void BuildConsentDialogScene(engine::World& world);

void RegisterStartScenes(engine::World& world);

}  // namespace airtime
