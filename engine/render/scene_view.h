#pragma once
// A world service that shows another world's 3D scene in the window in place of this one's (the replay
// viewer's ride, stepped apart from the game's frames), from a camera it may choose; this world's UI is
// drawn over it and takes the pointer and keys.

#include "engine/core/fwd.h"
#include "engine/core/math.h"

namespace engine {

struct SceneView {
  World* world = nullptr;  // null: the running world is shown, as usual
  // Without a camera of its own the view uses the shown world's, as the renderer picks it there.
  bool ownCamera = false;
  Vec3 cameraPosition;
  Quat cameraRotation;
  float fieldOfView = 60;
};

}  // namespace engine
