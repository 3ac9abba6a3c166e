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
  // The game's own consent question (the accept, cancel and privacy buttons): shown only while no
  // answer is kept, once the consent SDK has decided not to show its form, and never beside it.
  engine::Handle<engine::GameObject> consentBar;

  // Time scale 1 and the activity-indicator routine.
  void Awake() override;
  // "LowerDvc", the analytics switch, "FromSplash", Loading, the checks, ConsentCall, the 7 s load.
  void Start() override;
  // Keeps the consent bar in line with the answer and the SDK's form.
  void Update() override;

  // The player accepts personalised ads: "npa" 0, "SetGDPRonce" 1 and the consent SDK keeps the yes;
  // the bar hides, Loading and a second 7 s load.
  void OnUserClickAccept();
  // The player declines them: "npa" 1 and a kept no, otherwise as accept.
  void OnUserClickCancel();
  // Shows one of the alternative loading pictures at random (the others stay as they are).
  void selectLoadingScreen();

 private:
  void Answer(int32_t npa);
  bool ConsentBarWanted() const;
};

}  // namespace airtime
