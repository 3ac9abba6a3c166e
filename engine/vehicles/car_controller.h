#pragma once
// A car on four ray wheels (WheelCollider objects) with our own springs and
// tyres: rear-wheel drive limited by load, brakes that reverse at a
// standstill, steering that narrows with speed, side grip as a time constant
// per wheel. Tyre and spring forces act at the centre of mass's height so
// cars do not roll over in turns; a car left on its side or roof is put back
// on its wheels. Speeds the game sees are km/h.
//
// The command comes from a DriveBrain on the object (the AI driver), else
// from world().input() through the shared control scheme for the player's
// car. Without `canControl` the car holds still on its brakes.

#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/physics/fwd.h"
#include "engine/vehicles/drive_command.h"
#include "engine/vehicles/wheel_collider.h"

namespace engine {

enum WheelIndex : int { kFrontLeft = 0, kFrontRight = 1, kRearLeft = 2, kRearRight = 3 };

struct CarSettings {
  bool configureBody = true;  // Awake sets mass, inertia and centre of mass from here
  float mass = 1200;
  Vec3 inertia{1900, 2100, 600};  // pitch, yaw, roll, kg·m²
  Vec3 centerOfMass{0, 0.45f, 0.05f};
  uint32_t groundLayers = 0xFFFFFFFFu;

  float maxSpeedKmh = 160;
  float engineAcceleration = 7;  // m/s² from standstill
  float maxReverseKmh = 32;
  float reverseAcceleration = 4;
  float brakeDeceleration = 11;
  float handBrakeDeceleration = 7;
  float rollingResistance = 0.25f;
  float airDrag = 0.0009f;
  float tyreGrip = 1.1f;
  float sideGripTime = 0.1f;  // s, per wheel
  float steerLowSpeed = 35;   // degrees at a standstill...
  float steerHighSpeed = 10;  // ...narrowing to this at steerFadeKmh
  float steerFadeKmh = 120;
  float airRightingStiffness = 4;  // 1/s², toward level while airborne
  float airRightingDamping = 2;
  float rightAfter = 3;  // s on its side or roof, slow, before it is put back (0: never)
};

class CarController : public Component {
 public:
  // The control flag: without it the car holds still and ignores every driver.
  bool canControl = true;
  // Whether world().input() drives this car when no brain does (the player's car).
  bool usePlayerInput = true;
  // Wheel models and wheel colliders, by WheelIndex: front left, front right, rear left, rear right.
  std::array<Handle<GameObject>, 4> wheelTransforms;
  std::array<Handle<WheelCollider>, 4> wheelColliders;
  CarSettings settings;

  // Speed in km/h (the rigid body's velocity length).
  float Speed() const;
  // Velocity along the car's forward axis, m/s.
  float ForwardSpeed() const;
  // Wheels touching the ground after the last fixed step.
  int groundedWheels() const { return groundedWheels_; }
  const DriveCommand& command() const { return command_; }
  float MaxSteerDegrees(float forwardSpeed) const;
  VehicleView View() const;

  void Awake() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  RigidBody* Body();
  DriveCommand ChooseCommand(const VehicleView& view);
  void Drive(RigidBody& rb, PhysicsWorld& physics, float dt);
  void Right(RigidBody& rb, float dt);

  Handle<RigidBody> body_;
  bool loggedNoBody_ = false;
  PhysicsWorld* physics_ = nullptr;  // the world's, once found
  BrainList brains_;
  DriveCommand command_;
  int groundedWheels_ = 0;
  float lyingFor_ = 0;
};

}  // namespace engine
