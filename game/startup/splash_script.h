#pragma once
// The splash, the first scene of the build: sorts the device into a
// low-memory or a normal one ("LowerDvc"), starts the consent work and the
// analytics checks without waiting for them, shows the loading picture, and
// loads the main menu 7 s (scaled) after it started.

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "game/startup/analytics_initial.h"
#include "game/startup/consent_managerz.h"
#include "game/startup/start_scene_script.h"

namespace airtime {

class SplashScript : public StartSceneScript {
 public:
  static constexpr float kMenuDelaySeconds = 7.0f;

  engine::Handle<ConsentManagerz> consentManager;  // may be empty
  engine::Handle<engine::GameObject> Loading;
  engine::Handle<AnalyticsInitial> analyticsInit;
  std::vector<engine::Handle<engine::GameObject>> loadingScreen;

  // Time scale 1 and the activity-indicator routine.
  void Awake() override;
  // "LowerDvc", the analytics switch, "FromSplash", Loading, the checks, ConsentCall, the 7 s load.
  void Start() override;

  // The player accepts personalised ads: "npa" 0, "SetGDPRonce" 1, Loading and a second 7 s load.
  void OnUserClickAccept();
  // The player declines them: "npa" 1, otherwise as accept.
  void OnUserClickCancel();
  // Shows one of the alternative loading pictures at random (the others stay as they are).
  void selectLoadingScreen();

 private:
  void Answer(int32_t npa);
};

}  // namespace airtime
