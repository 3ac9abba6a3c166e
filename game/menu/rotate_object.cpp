/*
 * Spins an object about one chosen local axis, with a frame-time step shared by all three cases.
 */
#include "game/menu/rotate_object.h"

#include "engine/core/time_state.h"
#include "engine/core/transform.h"

namespace airtime {

void RotateObject::Update() {
  // At 10 degrees per second, a 0.02 s frame turns 0.2 degrees.
  const float degrees = RotationSpeed * time().deltaTime;
  switch (RotateOn) {
    case RotateAxis::x:
      transform().Rotate({degrees, 0, 0});
      break;
    case RotateAxis::y:
      transform().Rotate({0, degrees, 0});
      break;
    case RotateAxis::z:
      transform().Rotate({0, 0, degrees});
      break;
  }
}

}  // namespace airtime
