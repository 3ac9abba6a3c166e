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
  // The camera watches the jump from the zone's position: 4 s at most, and
  // back behind the bike a moment after it lands.
  void CamAnimFinal();
  // The same for 1 s.
  void CamAnimation();
  // The camera goes back to its rig (keeping its world pose) and the rig follows again.
  void CameraparentNull();

 private:
  void WatchFromCamPos(float seconds);
  void WatchForLanding();

  engine::Handle<engine::GameObject> parkedCamera_;
  bool untilLanding_ = false;
  float airSeen_ = 0;
};

}  // namespace airtime
