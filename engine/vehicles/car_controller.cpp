/*
 * Turns one drive command per fixed step into forces on a single rigid body. FixedUpdate picks the
 * command from a brain or the player's input and hands it to Drive, which casts all wheel rays
 * before it computes a force. Right comes last because it reads the grounded count Drive has just
 * stored; the view, built earlier, still holds the previous step's count. LateUpdate poses the
 * wheel models from the steer and spin angles Drive left on the wheels.
 */
#include "engine/vehicles/car_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicles/car_controller_settings.h"
#include "engine/vehicles/control_schemes.h"
#include "engine/vehicles/vehicle_body.h"
#include "engine/vehicles/vehicle_math.h"

namespace engine {

CarControllerSettings& CarControllerSettings::Of(World& world) {
  if (auto* existing = world.GetService<CarControllerSettings>()) return *existing;
  return world.AddService(std::make_unique<CarControllerSettings>());
}

float CarController::Speed() const {
  const RigidBody* rb = body_.Get();
  return rb ? rb->velocity().Length() * 3.6f : 0.0f;
}

float CarController::ForwardSpeed() const {
  const RigidBody* rb = body_.Get();
  return rb ? Dot(rb->velocity(), transform().forward()) : 0.0f;
}

float CarController::MaxSteerDegrees(float forwardSpeed) const {
  // Reversing narrows the steering too, as the sign is dropped. With the default settings 60 km/h
  // gives a share of 0.5 and 35 + (10 - 35) * 0.5 = 22.5 degrees.
  const float share = std::clamp(std::abs(forwardSpeed) * 3.6f / std::max(settings.steerFadeKmh, 1.0f), 0.0f, 1.0f);
  return settings.steerLowSpeed + (settings.steerHighSpeed - settings.steerLowSpeed) * share;
}

VehicleView CarController::View() const {
  VehicleView v = PoseView(*this, body_.Get());
  v.grounded = groundedWheels_ > 0;
  v.maxSteerDegrees = MaxSteerDegrees(v.forwardSpeed);
  float front = 0, rear = 0;
  if (const WheelCollider* w = wheelColliders[kFrontLeft].Get()) front = w->transform().localPosition().z;
  if (const WheelCollider* w = wheelColliders[kRearLeft].Get()) rear = w->transform().localPosition().z;
  v.wheelbase = front - rear > 0.1f ? front - rear : 2.5f;
  v.dt = time().fixedDeltaTime;
  return v;
}

RigidBody* CarController::Body() { return VehicleBody(*this, body_, loggedNoBody_, settings); }

void CarController::Awake() { Body(); }

DriveCommand CarController::ChooseCommand(const VehicleView& view) {
  DriveCommand c;
  // No brain or input is asked here. The hand brake does the stopping, and the brake stays 0
  // because a held brake would back the car up from a standstill.
  if (!canControl) {
    c.handBrake = true;
    c.brake = 0;
    return c;
  }
  const bool driven = brains_.Decide(gameObject(), view, c);
  if (!driven && usePlayerInput) {
    const CarControllerSettings& s = CarControllerSettings::Of(world());
    c = CommandForScheme(s.scheme(), world().input(), s.steeringWheelAngle, s.tiltSideways);
  }
  c.steer = std::clamp(c.steer, -1.0f, 1.0f);
  c.throttle = std::clamp(c.throttle, 0.0f, 1.0f);
  c.brake = std::clamp(c.brake, 0.0f, 1.0f);
  return c;
}

void CarController::FixedUpdate() {
  RigidBody* rb = Body();
  if (!physics_) physics_ = PhysicsWorld::Of(world());
  PhysicsWorld* physics = physics_;
  const float dt = time().deltaTime;
  if (!rb || !physics || rb->isKinematic() || !(dt > 0)) return;
  command_ = ChooseCommand(View());
  Drive(*rb, *physics, dt);
  Right(*rb, dt);
}

void CarController::Drive(RigidBody& rb, PhysicsWorld& physics, float dt) {
  const Quat q = transform().rotation();
  const Vec3 up = q * Vec3::Up();
  const Vec3 fwd = q * Vec3::Forward();
  const Vec3 com = rb.worldCenterOfMass();
  const float mass = std::max(rb.mass(), 1e-3f);

  int grounded = 0, driven = 0;
  float totalLoad = 0, drivenLoad = 0;
  for (auto& h : wheelColliders) {
    WheelCollider* w = h.Get();
    if (!w || !w->isActiveAndEnabled()) continue;
    w->ray_.anchor = w->transform().localPosition();
    w->ray_.settings = w->suspension;
    w->ray_.Cast(physics, &rb, w->transform().position(), -up, settings.groundLayers, dt);
    if (!w->ray_.contact) continue;
    ++grounded;
    totalLoad += w->ray_.load;
    if (w->drives) {
      ++driven;
      drivenLoad += w->ray_.load;
    }
  }
  groundedWheels_ = grounded;

  const DriveCommand& c = command_;
  const Vec3 v = rb.velocity();
  const float vF = Dot(v, fwd);
  const float maxSpeed = settings.maxSpeedKmh / 3.6f;
  const float maxReverse = settings.maxReverseKmh / 3.6f;
  // Load over mass makes the friction limit an acceleration. With gravity 9.81, level ground and
  // half the weight on the driven wheels, 1.1 * 9.81 / 2 gives 5.4 m/s², so the default engine's 7
  // is cut at a standstill.
  const float driveGrip = settings.tyreGrip * drivenLoad / mass;
  const float grip = settings.tyreGrip * totalLoad / mass;

  // Whole-car accelerations along the body: the engine's push (driven wheels)
  // and everything that only slows (all wheels), never past a standstill.
  float push = 0;
  float stop = settings.rollingResistance + settings.airDrag * vF * vF;
  if (c.throttle > 0) {
    // While rolling back faster than 0.5 m/s the throttle brakes first; the brake mirrors this
    // below. With both held near a standstill the throttle wins.
    if (vF > -0.5f)
      push += std::min(c.throttle * settings.engineAcceleration * std::max(0.0f, 1 - vF / maxSpeed), driveGrip);
    else
      stop += c.throttle * settings.brakeDeceleration;
  }
  if (c.brake > 0) {
    if (vF > 0.5f)
      stop += c.brake * settings.brakeDeceleration;
    else if (c.throttle <= 0)
      push -= std::min(c.brake * settings.reverseAcceleration * std::max(0.0f, 1 - std::max(-vF, 0.0f) / maxReverse),
                       driveGrip);
  }
  if (c.handBrake) stop += settings.handBrakeDeceleration;
  stop = std::min(stop, grip);
  float target = vF + push * dt;
  const float slow = stop * dt;
  // At 0.1 m/s with stop 10, dt 0.02 and no push, slow is 0.2, so target becomes 0 and stopAcc -5
  // instead of -10. Without the test the car would be thrown into reverse by its own brakes.
  target = std::abs(target) <= slow ? 0.0f : target - std::copysign(slow, target);
  const float stopAcc = (target - vF) / dt - push;  // the braking share, opposing motion
  float holdAcc = 0;
  // Braking only removes speed already gained, so gravity would still creep the car down a slope;
  // this cancels its pull along the body, as far as grip allows.
  if (c.throttle <= 0 && push == 0 && std::abs(vF) < 0.3f)
    holdAcc = -std::clamp(Dot(physics.gravity(), fwd), -grip, grip);

  const float steerDeg = c.steer * MaxSteerDegrees(vF);
  const float share = 1 - std::exp(-dt / std::max(settings.sideGripTime, 1e-3f));
  for (auto& h : wheelColliders) {
    WheelCollider* w = h.Get();
    if (!w || !w->isActiveAndEnabled()) continue;
    RayWheel& r = w->ray_;
    w->steer_ = w->steers ? steerDeg : 0.0f;
    if (!r.contact) continue;
    // Only the height changes; the offsets forward and sideways stay, so side grip at the front
    // wheels can still yaw the car.
    const Vec3 at = r.point + up * Dot(com - r.point, up);
    const Vec3 n = r.normal;
    const Vec3 heading = w->steers ? Quat::AngleAxis(steerDeg, up) * fwd : fwd;
    const Vec3 f = ProjectOnPlane(heading, n).Normalized();
    const Vec3 side = Cross(n, f).Normalized();
    const Vec3 pv = rb.GetPointVelocity(at);
    const float limit = settings.tyreGrip * r.load;
    float longForce = mass * (stopAcc + holdAcc) / static_cast<float>(grounded);
    if (w->drives && driven > 0) longForce += mass * push / static_cast<float>(driven);
    longForce = std::clamp(longForce, -limit, limit);
    // With the defaults, four wheels down, dt 0.02 and 1 m/s of slip, share is 0.18 and each wheel
    // answers for 300 kg, which gives about 2700 N before the friction limit.
    float sideForce = -Dot(pv, side) * (mass / static_cast<float>(grounded)) * share / dt;
    sideForce = std::clamp(sideForce, -limit, limit);
    rb.AddForceAtPosition(n * r.load + f * longForce + side * sideForce, at);
    w->spin_ = WrapDegrees(w->spin_ + Dot(pv, f) * dt / std::max(w->suspension.radius, 0.05f) * kRad2Deg);
  }
}

void CarController::Right(RigidBody& rb, float dt) {
  const Quat q = transform().rotation();
  const Vec3 up = q * Vec3::Up();
  if (groundedWheels_ == 0) {
    // Airborne: ease toward level, so jumps and knocks land on the wheels.
    const Vec3 w = rb.angularVelocity();
    // The cross product's length is the sine of the tilt: 30 degrees gives 0.5, so 2 rad/s² at
    // stiffness 4. Damping leaves out the yaw part, so a spin about the vertical goes on.
    const Vec3 axis = Cross(up, Vec3::Up());
    const Vec3 yaw = Vec3::Up() * Dot(w, Vec3::Up());
    rb.AddTorque(axis * settings.airRightingStiffness - (w - yaw) * settings.airRightingDamping,
                 ForceMode::Acceleration);
  }
  if (settings.rightAfter <= 0) return;
  // Tilted beyond 60 degrees and slower than 5 km/h; one step outside either limit restarts the
  // count.
  if (up.y < 0.5f && Speed() < 5.0f)
    lyingFor_ += dt;
  else
    lyingFor_ = 0;
  if (lyingFor_ < settings.rightAfter) return;
  lyingFor_ = 0;
  Transform& t = transform();
  t.SetPositionAndRotation(t.position() + Vec3{0, 1.0f, 0}, Quat::LookRotation(HeadingOf(q), Vec3::Up()));
  rb.SetVelocity(Vec3::Zero());
  rb.SetAngularVelocity(Vec3::Zero());
  for (auto& h : wheelColliders)
    if (WheelCollider* w = h.Get()) w->ray_.Reset();
}

void CarController::LateUpdate() {
  // Wheel models follow their colliders, unless they have come off the car.
  const Quat q = transform().rotation();
  for (size_t i = 0; i < 4; ++i) {
    GameObject* model = wheelTransforms[i].Get();
    const WheelCollider* w = wheelColliders[i].Get();
    if (!model || !w || model->GetComponent<RigidBody>()) continue;
    // Spin applies first, about the wheel's own axle, then steering; swapped, a steered wheel
    // would wobble as it rolls.
    const Quat turn = Quat::AngleAxis(w->steerDegrees(), Vec3::Up()) * Quat::AngleAxis(w->spinDegrees(), Vec3::Right());
    model->transform().SetPositionAndRotation(w->HubPosition(), q * turn);
  }
}

}  // namespace engine
