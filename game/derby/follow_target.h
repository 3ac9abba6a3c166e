#pragma once
// The floating health bar over an AI car: keeps to its car, turns toward the
// camera, and goes when the car is gone.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"

namespace airtime {

class FollowTarget : public engine::Component {
 public:
  engine::Handle<engine::GameObject> target;
  engine::Handle<engine::GameObject> lookat;
  // Subtracted from the target's position: a bar above the car has a negative y.
  engine::Vec3 distance{0, -2.4f, 0};
  // The bar's fill, handed to the car's aiDerbyScript.
  engine::Handle<engine::Image> HealthImage;

  // Over the target and facing lookat; destroys the bar once the target is gone.
  void LateUpdate() override;
  void DestroyTarget();
};

}  // namespace airtime
