#pragma once
// A fixed camera position that pans after the bike during a big jump.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace airtime {

class jumpCamHandler;

class LookATTarget : public engine::Component {
 public:
  static constexpr float kJumpFieldOfView = 30;

  // What this object keeps looking at.
  engine::Handle<engine::GameObject> Target;
  // The game camera: the object with the bike camera rig.
  engine::Handle<engine::GameObject> CameraAnim;
  engine::Handle<jumpCamHandler> CamPosScript;

  void LateUpdate() override;
  // The camera watches the jump from the zone's position for 4 s.
  void CamAnimFinal();
  // The same for 1 s.
  void CamAnimation();
  // The camera goes back to its rig (keeping its world pose) and the rig follows again.
  void CameraparentNull();

 private:
  void WatchFromCamPos(float seconds);

  engine::Handle<engine::GameObject> parkedCamera_;
};

}  // namespace airtime
