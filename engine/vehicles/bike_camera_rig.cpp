#include "engine/vehicles/bike_camera_rig.h"

namespace engine {

void BikeCameraRig::Set() {
  if (GameObject* t = target.Get(); t && !bikeScript) bikeScript = t->GetComponent<BikeController>();
}

void BikeCameraRig::BikeHandBrake(bool held) {
  if (BikeController* bike = bikeScript.Get()) bike->handBrake = held;
}

GameObject* BikeCameraRig::cameraObject() const {
  const auto& kids = gameObject().children();
  return kids.empty() ? nullptr : kids.front();
}

}  // namespace engine
