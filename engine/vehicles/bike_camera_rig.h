#pragma once
// The camera rig that follows the player's bike and carries its on-screen
// input. Its camera is a child object so scenes can park it elsewhere or move
// it; whenever it is the rig's child away from its home pose (handed back in
// place, or moved by a respawn), it glides back to it.
//
// Each late update, while enabled, the rig moves toward a point `distance`
// behind and `height` above the target along the bike's heading and looks at
// the target. The heading is read from the bike's right axis (a flip's pitch
// leaves it alone) and held while a tween turns the bike or it has crashed.

#include <cstdint>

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
  // Height above the target's origin that the camera looks at.
  float lookHeight = 1.2f;
  // The camera keeps this far from solids between it and the bike (the road
  // over a ramp's lip, a wall): it rises over them, or comes in closer.
  float clearance = 0.9f;
  // Layers whose solids the camera keeps clear of; riders around the bike are left out, or one right
  // behind would pull the camera into the bike it follows.
  uint32_t obstacleLayers = 0xFFFFFFFFu;
  // How fast the rig closes on its place and turns with the bike (1/s).
  float followSharpness = 8.0f;
  float headingSharpness = 4.0f;
  // How fast a handed-back camera returns to the rig's pose (1/s).
  float cameraReturnSharpness = 4.0f;
  // A camera handed back further off than this is put home at once: it shows nothing of the bike anyway.
  float cameraSnapDistance = 120.0f;

  // Binds the rig to the bike it was just given and puts it in place at once,
  // with its camera home when the camera is its child (a respawn calls it too).
  void Set();
  // Holds (or releases) the bike's hand-brake input.
  void BikeHandBrake(bool held);
  // The rig's camera: its first child (remembered once seen, also while parked
  // elsewhere), or null when the scene gave it none.
  GameObject* cameraObject() const;
  // The camera is on its way back to its home pose on the rig.
  bool cameraReturning() const { return cameraGliding_; }
  // The rig's resting pose behind the target for a heading.
  Vec3 FollowPosition(Vec3 heading) const;

  void LateUpdate() override;

 private:
  void Place(float dt);
  // `pos`, moved up or in until a sphere of `clearance` from `look` to it meets no solid.
  Vec3 Clear(Vec3 look, Vec3 pos) const;
  // Remembers the camera and its home pose (its local pose when first seen on the rig).
  GameObject* Camera();
  void ReturnCamera(float dt);

  Vec3 heading_ = Vec3::Forward();
  bool placed_ = false;
  Handle<GameObject> camera_;
  bool homeKnown_ = false;
  Vec3 homePosition_;
  Quat homeRotation_;
  bool cameraGliding_ = false;
};

}  // namespace engine
