#pragma once
// The rider logic on the player's bike in every stunt scene: path points and
// checkpoint markers, the course's trigger zones, flips, tricks, free-ride
// coins and the respawn at the last reached path point.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/spline_mover.h"
#include "engine/ui/text.h"
#include "engine/vehicles/bike_controller.h"

namespace airtime {

class IngameManager;
class animationHandler;

class PlayerScript : public engine::Component {
 public:
  // The live rider; registered when a rider wakes and none is live.
  static engine::Handle<PlayerScript> Instance;

  static constexpr float kBoostSpeed = 10;
  static constexpr int32_t kFlipCoins = 100;
  // A bike this far below the course's lowest point has missed every fall zone.
  static constexpr float kFallBelowCourse = 50;

  engine::Handle<engine::BikeController> BikeScript;
  engine::Handle<IngameManager> managerScript;
  engine::Handle<engine::RigidBody> RB;
  engine::Handle<engine::Text> CoinText;
  std::string moveCoin;  // template of the coin icon that flies to the counter
  engine::Handle<engine::GameObject> CoinParentTransform;
  std::vector<engine::Handle<engine::GameObject>> path;
  engine::Handle<engine::GameObject> PathGroup;
  engine::Handle<engine::GameObject> Target;
  int counter = 0;
  float DstanceFromPoint = 1;
  engine::Handle<engine::GameObject> Character;
  bool Startfliping = false;
  engine::Handle<engine::GameObject> Compparticles;
  engine::Handle<engine::GameObject> BoostParticles;
  engine::Handle<engine::SplineMover> splinee;
  bool freeze = false;
  bool usevelocity = false;

  // Puts the bike at the last reached path point with zero velocity; before
  // the first one at the spawn, facing the course; in free ride (no path) at
  // the course point nearest where it last had a wheel down.
  void Respawn();
  // Flips: a loop forward, a twist (at time scale 0.8), a loop backward.
  void RotateUpBike();
  void RotateRightBike();
  void RotateDownBike();
  // Ends a spline ride: bike controller back, optional stop or push.
  void removeWaypoint();
  // One step of path following: every point passed since the last frame, up
  // to the furthest, counts (the last point is only ever a target).
  void NextPoint();
  // Every active transform below PathGroup, depth first.
  void GetPathPoints();
  // Scheduled helpers: the bike's completion effect on; the speed effect off.
  void DelayParticlePlay();
  void StopdelayBoosParticles();

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Component& otherCollider) override;

 private:
  // The target is passed: markers switch, the next point becomes the target.
  void AdvancePoint();
  void FlipAnimationComplete();
  void FlipAnimationComplete2();
  engine::Routine WaitForBikeCrashing();
  // A trick animation; `parameter` is a string literal ("stunt1" to "stunt4").
  engine::Routine anim(const char* parameter);
  void StartSplineRide(const animationHandler& handler);
  void SetRiderPose(bool hands, bool foot);
  void SetRiderBool(const char* parameter, bool value);

  // Hands the autopilot the level's points (a lap of them in free ride).
  void SetAutopilotPath();
  // Free ride: the course point nearest the last place the bike was on the ground.
  engine::GameObject* FreeRideSafePoint() const;

  uint64_t respawnSubscription_ = 0;
  bool gravityBeforeRide_ = true;
  engine::Vec3 lastGrounded_;
  float fallFloor_ = -1e9f;
  engine::Vec3 lastPosition_;
};

}  // namespace airtime
