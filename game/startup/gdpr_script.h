#pragma once
// The consent dialog, a start scene: asks once whether ads may be
// personalised, keeps the answer in "npa" and "SetGDPRonce", then loads the
// main menu 3 s later. Answered before: straight to the loading picture and
// the menu, without the analytics checks.

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "game/startup/start_scene_script.h"

namespace airtime {

class GDPRScript : public StartSceneScript {
 public:
  static constexpr float kMenuDelaySeconds = 3.0f;

  engine::Handle<engine::GameObject> Loading;
  engine::Handle<engine::GameObject> GDPR_Popup;

  // Time scale 1, the activity-indicator routine, Loading shown.
  void Awake() override;
  // Answered before: Loading and the 3 s load. Else the popup and the analytics checks; no time limit.
  void Start() override;

  void OnUserClickAccept();
  void OnUserClickCancel();

 private:
  void Answer(int32_t npa);
};

}  // namespace airtime
