#pragma once
// The garage camera: circles the vehicle on show, turned by drags across the
// screen while touch is enabled.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace airtime {

class GarageOrbitCamera : public engine::Component {
 public:
  bool EnableTouch = true;
  engine::Handle<engine::GameObject> target;  // the point circled
  float distance = 6.0f;
  float height = 1.8f;
  float yaw = 35.0f;  // degrees round the target
  float degreesPerPixel = 0.25f;

  // A horizontal drag of `pixels`; ignored while EnableTouch is false.
  void Drag(float pixels);
  // Places the camera on its circle, looking at the target.
  void LateUpdate() override;
};

}  // namespace airtime
