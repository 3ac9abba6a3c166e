#pragma once
// The arcade motorbike: throttle, brake and reverse, steering, leaning in the
// air, upright on the ground without effort from the player. Game code reads
// `grounded` and `crash`, switches the controller on and off, and silences
// its engine sounds; everything else here is handling.
//
// One rigid body on the same object carries the bike; its two wheels are
// downward rays with our own springs. Tyre and spring forces act at the centre
// of mass's height, so throttle and brakes never lift a wheel; side grip
// removes a share of the sideways slip per second; a yaw-rate assist turns
// the bike, a roll controller keeps it upright, and in the air the nose
// follows the velocity unless the rider leans. While a tween turns the bike
// (a scripted flip) the stabilisers rest and the body spins at the tween's
// rate, so the tween's exact orientation lands on a body already turning.
// Crash: no drive and no stabilisers (the bike falls as it may), then, once
// still (or after crashMaxTime), upright in place and the flag cleared.

#include <cstdint>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/fwd.h"
#include "engine/tween/fwd.h"
#include "engine/vehicles/drive_command.h"
#include "engine/vehicles/ray_wheel.h"

namespace engine {

// Handling numbers; units are SI (m, s, kg) and degrees.
struct BikeSettings {
  bool configureBody = true;  // Awake sets the body's mass, inertia and centre of mass from here
  float mass = 180;
  Vec3 inertia{50, 40, 20};            // pitch (X), yaw (Y), roll (Z), kg·m²
  Vec3 centerOfMass{0, 0.62f, 0.02f};  // a touch forward: at rest the nose reads a hair down, not 359.x
  // Tops of the two suspensions; the origin is where the tyres meet flat ground at rest.
  Vec3 frontAnchor{0, 0.54f, 0.72f};
  Vec3 rearAnchor{0, 0.54f, -0.72f};
  SuspensionSettings suspension{.bumpStopReboundDamping = 20000.0f};
  // The wheel rays start this far above the anchors, inside the chassis: its
  // underside is level with the anchors, so a chassis resting on the road
  // would otherwise cast its rays from inside the road and never find it.
  float wheelRayLift = 0.35f;
  uint32_t groundLayers = 0xFFFFFFFFu;

  float maxSpeed = 30;           // m/s, where the engine stops pulling
  float engineAcceleration = 9;  // m/s² from standstill
  float maxReverseSpeed = 5;
  float reverseAcceleration = 4;
  float brakeDeceleration = 10;
  float handBrakeDeceleration = 6;
  float rollingResistance = 0.3f;  // m/s²
  float airDrag = 0.0012f;         // a = airDrag · v², per metre
  float tyreGrip = 1.7f;           // friction limit of drive, brakes and side grip
  float sideGripTime = 0.08f;      // s: sideways slip falls to 1/e in this time

  float steerLowSpeed = 32;           // degrees of steering at a standstill...
  float steerHighSpeed = 5;           // ...narrowing to this at steerFadeSpeed
  float steerFadeSpeed = 26;          // m/s
  float maxLateralAcceleration = 16;  // m/s²: caps the turn rate
  float yawResponseTime = 0.12f;      // s
  float maxLeanDegrees = 22;          // into turns
  // The player's steering: a held key steers in over keySteerRiseTime (s to
  // full steer) and lets go over keySteerFallTime, and the stick's deflection
  // is raised to stickSteerExponent, so a tap or a nudge corrects a line
  // instead of changing lanes. 0 and 1: at once, linear.
  float keySteerRiseTime = 0;
  float keySteerFallTime = 0;
  float stickSteerExponent = 1;

  float groundRollStiffness = 80;  // 1/s²
  float groundRollDamping = 14;    // 1/s
  float airRollStiffness = 60;
  float airRollDamping = 14;
  float airPitchStiffness = 12;  // toward the velocity
  float airPitchDamping = 5;
  float airLeanAcceleration = 9;  // rad/s² at full lean
  float airYawDamping = 2;
  // In the air, roll within this of level and heading within this of world
  // yaw 0 are set exactly: flip tweens read the angles back, and a hair below
  // 0 would read as 359.9 and add a whole turn.
  float airRollTrimDegrees = 0.5f;
  float airYawTrimDegrees = 1.0f;
  // After a tween has turned the bike, the trim also holds on the ground this
  // long (a flip's tween back to upright reads the angles after landing), and
  // a nose a hair above level is set level too.
  float flipSettleTime = 1.0f;
  float settlePitchTrimDegrees = 2.0f;
  // When a tween starts turning the bike (before it reads the angles), roll
  // and heading this close to level and world yaw 0, and a nose this far
  // above level, are set exactly, on the ground too: a flip zone is entered
  // just past a kicker's lip, its nose still up the kicker's slope (14 to 17
  // degrees) and reading 34x, and the literal tween to -350 would turn the
  // bike twice. Held level, one zone gives one loop.
  float flipStartRollTrimDegrees = 5.0f;
  float flipStartYawTrimDegrees = 3.0f;
  float flipStartPitchTrimDegrees = 20.0f;
  // While a tween turns the bike, each spring pushes at most this share of the bike's weight.
  float scriptedSpringShare = 2.5f;

  float crashRecoverDelay = 2.0f;  // s after the crash before the bike is put upright...
  float crashStillSpeed = 1.5f;    // ...once it is this slow...
  float crashMaxTime = 4.0f;       // ...or at the latest after this
  float fallenTiltDegrees = 65;    // lying this far over...
  float fallenTime = 1.5f;         // ...this long counts as a crash
};

class BikeController : public Component {
 public:
  // At least one wheel touches the ground (updated every fixed step).
  bool grounded = false;
  // Set from outside (the head collider). The controller decides how a crash
  // looks and when riding resumes, and clears the flag then; a respawn does not.
  bool crash = false;
  // The rider's inputs drive the bike; cleared when a race is over.
  bool activeControl = true;
  // Held by the camera rig's BikeHandBrake; stops the rear wheel.
  bool handBrake = false;
  // Whether world().input() drives this bike (the player's bike); other bikes
  // are driven by a DriveBrain on their object or coast.
  bool usePlayerInput = true;

  // The three engine sounds that follow the throttle.
  Handle<AudioSource> engineIdle;
  Handle<AudioSource> engineHigh;
  Handle<AudioSource> engineLow;

  BikeSettings settings;

  // Speed in world units per second (the rigid body's velocity length).
  float Speed() const;
  // Velocity along the bike's forward axis, m/s (negative when backing up).
  float ForwardSpeed() const;
  float SpeedKmh() const { return Speed() * 3.6f; }
  // What drove the bike in the last fixed step.
  const DriveCommand& command() const { return command_; }
  // A tween is turning the bike: stabilisers rest until it ends.
  bool scriptedRotation() const { return scripted_; }
  // Seconds since both wheels left the ground (0 while grounded).
  float airTime() const { return airTime_; }
  // Seconds since the crash began, while the controller handles one.
  float crashTime() const { return crashing_ ? crashTime_ : 0.0f; }
  // Engine speed share 0..1 that the sounds follow.
  float engineLoad() const { return engineLoad_; }
  // Solid contacts of the bike's own colliders (the chassis) with anything.
  int bodyContacts() const { return bodyContacts_; }
  const RayWheel& frontWheel() const { return front_; }
  const RayWheel& rearWheel() const { return rear_; }
  // Steering angle at full steer for a forward speed (m/s).
  float MaxSteerDegrees(float forwardSpeed) const;
  // The bike as a driver sees it now.
  VehicleView View() const;
  // Puts the bike upright at its place (heading kept), still, with the crash cleared.
  void Recover();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionExit(const Collision& collision) override;

 private:
  RigidBody* Body();
  void ConfigureWheels();
  DriveCommand ChooseCommand(const VehicleView& view);
  // The player's steering this step, shaped by the settings above.
  float PlayerSteer(const InputState& input, float dt);
  void ApplyGroundForces(RigidBody& rb, const DriveCommand& c, float dt);
  void ApplyStabilisers(RigidBody& rb, const DriveCommand& c, float dt);
  void FollowTween(RigidBody& rb);
  // Sets angles within these (degrees; pitch only nose up) exactly level / to world yaw 0.
  void TrimAngles(RigidBody& rb, float pitchTolerance, float rollTolerance, float yawTolerance);
  void HandleCrash(float dt);
  void UpdateSounds();

  PhysicsWorld* Physics();

  Handle<RigidBody> body_;
  bool loggedNoBody_ = false;
  PhysicsWorld* physics_ = nullptr;      // the world's, once found
  const TweenSystem* tweens_ = nullptr;  // likewise
  BrainList brains_;
  RayWheel front_;
  RayWheel rear_;
  DriveCommand command_;
  bool scripted_ = false;
  bool trimmedForTween_ = false;
  float sinceScripted_ = 1e9f;
  float airTime_ = 0;
  bool crashing_ = false;
  float crashTime_ = 0;
  float fallenFor_ = 0;
  int bodyContacts_ = 0;  // the bike's own colliders touching something
  float engineLoad_ = 0;
  float yawRate_ = 0;
  float playerSteer_ = 0;
  // The rotation after each frame's tweens and its game time, for the flip rate.
  Quat lastSample_;
  Quat prevSample_;
  double lastSampleTime_ = -1;
  double prevSampleTime_ = -1;
};

}  // namespace engine
