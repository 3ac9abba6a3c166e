#include "game/derby/follow_target.h"

#include "engine/core/world.h"

namespace airtime {

// Late, so the bar sits where the car ended the frame.
void FollowTarget::LateUpdate() {
  engine::GameObject* car = target.Get();
  if (!car || car->destroyQueued()) {
    DestroyTarget();
    return;
  }
  transform().SetPosition(car->transform().position() - distance);
  if (engine::GameObject* camera = lookat.Get()) transform().LookAt(camera->transform().position());
}

void FollowTarget::DestroyTarget() {
  if (!gameObject().destroyQueued()) world().Destroy(gameObject());
}

}  // namespace airtime
