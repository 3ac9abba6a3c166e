#include "game/stunt/look_at_target.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/renderer.h"
#include "engine/vehicles/bike_camera_rig.h"
#include "game/stunt/jump_cam_handler.h"

namespace airtime {

namespace {
constexpr float kFinalJumpSeconds = 4;
constexpr float kAnimationSeconds = 1;
// Shorter hops (a seam, the lip) are not the jump's landing.
constexpr float kJumpAirSeconds = 0.5f;
// The landing is seen from the jump's camera before it goes back behind the bike.
constexpr float kAfterLandingSeconds = 0.3f;
}  // namespace

void LookATTarget::LateUpdate() {
  if (engine::GameObject* target = Target.Get()) transform().LookAt(target->transform().position(), engine::Vec3::Up());
  if (untilLanding_) WatchForLanding();
}

void LookATTarget::CamAnimFinal() {
  WatchFromCamPos(kFinalJumpSeconds);
  untilLanding_ = parkedCamera_.Get() != nullptr;
  airSeen_ = 0;
}

void LookATTarget::WatchForLanding() {
  engine::BikeCameraRig* rig = CameraAnim ? CameraAnim->GetComponent<engine::BikeCameraRig>() : nullptr;
  const engine::BikeController* bike = rig ? rig->bikeScript.Get() : nullptr;
  if (!bike || !parkedCamera_) {
    untilLanding_ = false;
    return;
  }
  airSeen_ = std::max(airSeen_, bike->airTime());
  if (!bike->grounded || airSeen_ < kJumpAirSeconds) return;
  untilLanding_ = false;
  CancelScheduled("CameraparentNull");
  Schedule("CameraparentNull", kAfterLandingSeconds, [this] { CameraparentNull(); });
}

void LookATTarget::CamAnimation() { WatchFromCamPos(kAnimationSeconds); }

void LookATTarget::WatchFromCamPos(float seconds) {
  // Without a usable camPos this object itself serves as the position.
  engine::GameObject* camPos = CamPosScript && CamPosScript->camPos ? CamPosScript->camPos.Get() : &gameObject();
  // A course built without the scene's camera finds the rig at run time.
  if (!CameraAnim)
    if (auto* found = world().FindObjectOfType<engine::BikeCameraRig>()) CameraAnim = &found->gameObject();
  engine::BikeCameraRig* rig = CameraAnim ? CameraAnim->GetComponent<engine::BikeCameraRig>() : nullptr;
  if (!rig) {
    engine::LogError("LookATTarget on '{}': CameraAnim has no bike camera rig; the jump camera stays put",
                     gameObject().name());
    return;
  }
  // The position object pans after whatever the rig was following, so both views show the same
  // bike.
  if (auto* look = camPos->GetComponent<LookATTarget>()) look->Target = rig->target;
  rig->SetEnabled(false);
  if (engine::GameObject* camera = rig->cameraObject()) {
    parkedCamera_ = camera;
    camera->transform().SetParent(&camPos->transform());
    // A zero local pose puts the camera exactly on the position object and facing its way.
    camera->transform().SetLocalPosition(engine::Vec3::Zero());
    camera->transform().SetLocalEulerAngles(engine::Vec3::Zero());
    if (auto* lens = camera->GetComponent<engine::Camera>()) lens->fieldOfView = kJumpFieldOfView;
  }
  Schedule("CameraparentNull", seconds, [this] { CameraparentNull(); });
}

void LookATTarget::CameraparentNull() {
  untilLanding_ = false;
  engine::BikeCameraRig* rig = CameraAnim ? CameraAnim->GetComponent<engine::BikeCameraRig>() : nullptr;
  if (!rig) return;
  if (engine::GameObject* camera = parkedCamera_.Get()) camera->transform().SetParent(&rig->transform());
  parkedCamera_.Reset();
  rig->SetEnabled(true);
}

}  // namespace airtime
