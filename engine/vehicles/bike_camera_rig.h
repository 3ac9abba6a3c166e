#pragma once
// The camera rig that follows the player's bike and carries its on-screen
// input. Its camera is a child object so scenes can park it elsewhere.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/vehicles/bike_controller.h"

namespace engine {

class BikeCameraRig : public Component {
 public:
  // What the rig follows, and the controller its input drives.
  Handle<GameObject> target;
  Handle<BikeController> bikeScript;
  // Follow distance behind the target, in world units.
  float distance = 8.0f;
  float height = 3.0f;

  // Binds the rig to the bike it was just given.
  void Set();
  // Holds (or releases) the bike's hand-brake input.
  void BikeHandBrake(bool held);
  // The rig's camera: its first child, or null when the scene gave it none.
  GameObject* cameraObject() const;
};

}  // namespace engine
