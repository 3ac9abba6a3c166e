/*
 * Turns the object a little each frame, scaled by frame time so speed doesn't follow frame rate.
 */
#include "game/menu/roate_object.h"

#include "engine/core/time_state.h"
#include "engine/core/transform.h"

namespace airtime {

void RoateObject::Update() { transform().Rotate({0, 0, -RotationSpeed * time().deltaTime}); }

}  // namespace airtime
