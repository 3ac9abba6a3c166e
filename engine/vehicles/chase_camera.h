#pragma once
// The car chase camera: each late update it swings behind the target car's
// heading with smoothing, `distance` behind and `height` above, looking at it.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace engine {

class ChaseCamera : public Component {
 public:
  // The car followed; an empty target leaves the camera where it is.
  Handle<GameObject> playerCar;
  float distance = 6.5f;
  float height = 2.5f;
  float lookHeight = 0.8f;
  float rotationSharpness = 3.0f;  // 1/s
  float heightSharpness = 2.0f;
  float positionSharpness = 10.0f;

  // Puts the camera behind the target at once.
  void Snap();
  void LateUpdate() override;

 private:
  void Place(float dt);

  float yawDegrees_ = 0;
  float height_ = 0;
  bool placed_ = false;
};

}  // namespace engine
