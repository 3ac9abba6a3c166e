#pragma once
// On a "finaljump" zone: where the camera watches the big jump from.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace airtime {

class jumpCamHandler : public engine::Component {
 public:
  // The camera position; carries a LookATTarget.
  engine::Handle<engine::GameObject> camPos;
};

}  // namespace airtime
