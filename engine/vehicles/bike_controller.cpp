#include "engine/vehicles/bike_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/tween_system.h"
#include "engine/vehicles/control_schemes.h"
#include "engine/vehicles/vehicle_body.h"
#include "engine/vehicles/vehicle_math.h"

namespace engine {

float BikeController::Speed() const {
  const RigidBody* rb = body_.Get();
  return rb ? rb->velocity().Length() : 0.0f;
}

float BikeController::ForwardSpeed() const {
  const RigidBody* rb = body_.Get();
  return rb ? Dot(rb->velocity(), transform().forward()) : 0.0f;
}

float BikeController::MaxSteerDegrees(float forwardSpeed) const {
  const float share = std::clamp(std::abs(forwardSpeed) / std::max(settings.steerFadeSpeed, 0.1f), 0.0f, 1.0f);
  return settings.steerLowSpeed + (settings.steerHighSpeed - settings.steerLowSpeed) * share;
}

VehicleView BikeController::View() const {
  VehicleView v = PoseView(*this, body_.Get());
  v.grounded = grounded;
  v.maxSteerDegrees = MaxSteerDegrees(v.forwardSpeed);
  v.wheelbase = std::max(settings.frontAnchor.z - settings.rearAnchor.z, 0.1f);
  v.dt = time().fixedDeltaTime;
  return v;
}

PhysicsWorld* BikeController::Physics() {
  if (!physics_) physics_ = PhysicsWorld::Of(world());
  return physics_;
}

RigidBody* BikeController::Body() { return VehicleBody(*this, body_, loggedNoBody_, settings); }

void BikeController::Awake() {
  ConfigureWheels();
  Body();
  lastSample_ = prevSample_ = transform().rotation();
}

void BikeController::ConfigureWheels() {
  for (auto [wheel, anchor] : {std::pair{&front_, settings.frontAnchor}, std::pair{&rear_, settings.rearAnchor}}) {
    wheel->anchor = anchor;
    wheel->settings = settings.suspension;
    wheel->castLift = settings.wheelRayLift;
  }
}

void BikeController::Start() {
  for (const auto& h : {engineIdle, engineHigh, engineLow})
    if (AudioSource* s = h.Get(); s && s->isActiveAndEnabled() && !s->isPlaying()) s->Play();
  UpdateSounds();
}

void BikeController::OnEnable() {
  // Back from a spline ride or a pause of the controller: no stale spring rates.
  front_.Reset();
  rear_.Reset();
}

void BikeController::FixedUpdate() {
  RigidBody* rb = Body();
  PhysicsWorld* physics = Physics();
  const float dt = time().deltaTime;
  if (!rb || !physics || rb->isKinematic() || !(dt > 0)) return;
  // Settings may be edited between steps (a template per bike).
  ConfigureWheels();

  const Transform& t = transform();
  const Quat q = t.rotation();
  const Vec3 pos = t.position();
  const Vec3 down = q * Vec3{0, -1, 0};
  front_.Cast(*physics, rb, pos + q * front_.anchor, down, settings.groundLayers, dt);
  rear_.Cast(*physics, rb, pos + q * rear_.anchor, down, settings.groundLayers, dt);
  // A wheel meeting the ground far off its axis (the bike on its side) carries nothing.
  const float carry = std::cos(settings.fallenTiltDegrees * kDeg2Rad);
  for (RayWheel* w : {&front_, &rear_})
    if (w->contact && Dot(w->normal, -down) < carry) w->Reset();
  grounded = front_.contact || rear_.contact;
  airTime_ = grounded ? 0.0f : airTime_ + dt;

  if (!tweens_) tweens_ = world().GetService<TweenSystem>();
  const bool tweening = tweens_ && tweens_->IsTweening(gameObject());
  if (tweening) {
    // A tween swinging the bike about on a ramp drives the springs hard: cap
    // them near the weight they carry, or they throw the bike off the lip.
    const float cap = settings.scriptedSpringShare * rb->mass() * 9.81f;
    for (RayWheel* w : {&front_, &rear_}) w->load = std::min(w->load, cap);
  }
  if (tweening) {
    if (!scripted_) {
      TrimAngles(*rb, settings.flipStartPitchTrimDegrees, settings.flipStartRollTrimDegrees,
                 settings.flipStartYawTrimDegrees);
      lastSample_ = prevSample_ = transform().rotation();
      prevSampleTime_ = lastSampleTime_;
    }
    scripted_ = true;
    sinceScripted_ = 0;
    FollowTween(*rb);
  } else if (scripted_) {
    // The tween has let go: keep its last orientation, not its spin.
    scripted_ = false;
    rb->SetAngularVelocity(Vec3::Zero());
    // Left upright, the flip is over (no tween back follows to read the
    // angles): the rider steers again at once, not a second later.
    if (Angle(transform().rotation(), Quat::LookRotation(HeadingOf(transform().rotation()), Vec3::Up())) < 1.0f)
      sinceScripted_ = settings.flipSettleTime;
  } else {
    sinceScripted_ += dt;
  }

  HandleCrash(dt);
  if (!rb->isKinematic() && body_.Get() == rb) {
    command_ = ChooseCommand(View());
    ApplyGroundForces(*rb, command_, dt);
    // Lying on its side on the ground it stays there: the crash handling picks it up.
    const bool lying = bodyContacts_ > 0 && transform().up().y < std::cos(settings.fallenTiltDegrees * kDeg2Rad);
    if (!scripted_ && !crashing_ && !lying) ApplyStabilisers(*rb, command_, dt);
    const bool settling = sinceScripted_ < settings.flipSettleTime;
    if ((!grounded || settling) && !scripted_ && !crashing_)
      TrimAngles(*rb, grounded && settling ? settings.settlePitchTrimDegrees : 0.0f, settings.airRollTrimDegrees,
                 settings.airYawTrimDegrees);
  }
}

DriveCommand BikeController::ChooseCommand(const VehicleView& view) {
  DriveCommand c;
  if (crashing_) {
    c.handBrake = true;
    return c;
  }
  if (activeControl) {
    const bool driven = brains_.Decide(gameObject(), view, c);
    if (!driven && usePlayerInput) {
      c = CommandFromInput(world().input());
      c.steer = PlayerSteer(world().input(), view.dt);
    } else if (!driven) {
      c = DriveCommand{};
    }
  }
  c.steer = std::clamp(c.steer, -1.0f, 1.0f);
  c.throttle = std::clamp(c.throttle, 0.0f, 1.0f);
  c.brake = std::clamp(c.brake, 0.0f, 1.0f);
  c.lean = std::clamp(c.lean, -1.0f, 1.0f);
  c.handBrake = c.handBrake || handBrake;
  return c;
}

float BikeController::PlayerSteer(const InputState& input, float dt) {
  if (input.padSteer) {
    const float x = std::clamp(*input.padSteer + input.Steer(), -1.0f, 1.0f);
    playerSteer_ = std::copysign(std::pow(std::abs(x), std::max(settings.stickSteerExponent, 0.1f)), x);
    return playerSteer_;
  }
  const float wanted = input.Steer();
  const bool steeringIn = wanted != 0 && wanted * playerSteer_ >= 0 && std::abs(wanted) > std::abs(playerSteer_);
  const float time = steeringIn ? settings.keySteerRiseTime : settings.keySteerFallTime;
  if (time <= 0) {
    playerSteer_ = wanted;
  } else {
    const float step = dt / time;
    playerSteer_ =
        std::abs(wanted - playerSteer_) <= step ? wanted : playerSteer_ + std::copysign(step, wanted - playerSteer_);
  }
  return playerSteer_;
}

void BikeController::ApplyGroundForces(RigidBody& rb, const DriveCommand& c, float dt) {
  const Quat q = transform().rotation();
  const Vec3 fwd = q * Vec3::Forward();
  const Vec3 com = rb.worldCenterOfMass();
  // Springs push along the contact normal at the centre of mass's height, at
  // each wheel's place along the bike: pitch comes from the springs only.
  for (const RayWheel* w : {&front_, &rear_}) {
    if (!w->contact || w->load <= 0) continue;
    const Vec3 at = com + fwd * (w->anchor.z - settings.centerOfMass.z);
    rb.AddForceAtPosition(w->normal * w->load, at);
  }
  if (!grounded) {
    yawRate_ = 0;
    return;
  }

  const float mass = std::max(rb.mass(), 1e-3f);
  const Vec3 n = (front_.contact && rear_.contact) ? (front_.normal + rear_.normal).Normalized()
                                                   : (front_.contact ? front_.normal : rear_.normal);
  const Vec3 f = ProjectOnPlane(fwd, n).Normalized();
  const Vec3 r = Cross(n, f).Normalized();
  const Vec3 v = rb.velocity();
  const float vF = Dot(v, f);
  const float vS = Dot(v, r);
  const float gripAcc = settings.tyreGrip * (front_.load + rear_.load) / mass;
  const float driveAcc = settings.tyreGrip * rear_.load / mass;

  // Pushes from the engine (either way), then everything that only slows.
  float push = 0;
  float stop = settings.rollingResistance + settings.airDrag * vF * vF;
  if (c.throttle > 0 && !c.handBrake) {
    if (vF > -0.5f)
      push += std::min(c.throttle * settings.engineAcceleration * std::max(0.0f, 1 - vF / settings.maxSpeed), driveAcc);
    else
      stop += c.throttle * settings.brakeDeceleration;
  }
  if (c.brake > 0) {
    if (vF > 0.5f)
      stop += c.brake * settings.brakeDeceleration;
    else if (c.throttle <= 0 && !c.handBrake)
      push -= std::min(
          c.brake * settings.reverseAcceleration * std::max(0.0f, 1 - std::max(-vF, 0.0f) / settings.maxReverseSpeed),
          driveAcc);
  }
  if (c.handBrake) stop += std::min(settings.handBrakeDeceleration, driveAcc);
  stop = std::min(stop, gripAcc);
  float target = vF + push * dt;
  const float slow = stop * dt;
  target = std::abs(target) <= slow ? 0.0f : target - std::copysign(slow, target);
  float aLong = (target - vF) / dt;
  // Parked on a slope: the tyres hold against gravity.
  if (c.throttle <= 0 && push == 0 && std::abs(vF) < 0.3f) {
    const Vec3 g = Physics() ? Physics()->gravity() : Vec3{0, -9.81f, 0};
    aLong -= std::clamp(Dot(g, f), -gripAcc, gripAcc);
  }

  // Side grip as a time constant: a share of the slip per second, not per step.
  float aSide = -vS * (1 - std::exp(-dt / std::max(settings.sideGripTime, 1e-3f))) / dt;
  aSide = std::clamp(aSide, -gripAcc, gripAcc);
  rb.AddForce(f * aLong + r * aSide, ForceMode::Acceleration);

  if (scripted_ || crashing_) return;
  // Yaw-rate assist (straight on while a flip settles): the turn rate the steering asks for, capped by grip.
  const float steer = sinceScripted_ < settings.flipSettleTime ? 0.0f : c.steer;
  const float steerRad = steer * MaxSteerDegrees(vF) * kDeg2Rad;
  const float wheelbase = std::max(settings.frontAnchor.z - settings.rearAnchor.z, 0.1f);
  float wanted = vF * std::tan(steerRad) / wheelbase;
  const float cap = settings.maxLateralAcceleration / std::max(std::abs(vF), 1.0f);
  wanted = std::clamp(wanted, -cap, cap);
  yawRate_ = Dot(rb.angularVelocity(), n);
  rb.AddTorque(n * ((wanted - yawRate_) / std::max(settings.yawResponseTime, dt)), ForceMode::Acceleration);
}

void BikeController::ApplyStabilisers(RigidBody& rb, const DriveCommand& c, float /*dt*/) {
  const Quat q = transform().rotation();
  const Vec3 fwd = q * Vec3::Forward();
  const Vec3 up = q * Vec3::Up();
  const Vec3 right = q * Vec3::Right();
  const Vec3 w = rb.angularVelocity();
  const Vec3 v = rb.velocity();

  // Roll toward world up, leaning into the turn on the ground.
  Vec3 wantUp = Vec3::Up();
  if (grounded && sinceScripted_ >= settings.flipSettleTime) {
    const float vF = Dot(v, fwd);
    const float lean = std::clamp(std::atan(vF * yawRate_ / 9.81f), -settings.maxLeanDegrees * kDeg2Rad,
                                  settings.maxLeanDegrees * kDeg2Rad);
    const Vec3 side = ProjectOnPlane(right, Vec3::Up()).Normalized();
    wantUp = Vec3::Up() * std::cos(lean) + side * std::sin(lean);
  }
  const float kp = grounded ? settings.groundRollStiffness : settings.airRollStiffness;
  const float kd = grounded ? settings.groundRollDamping : settings.airRollDamping;
  const float rollError = Dot(Cross(up, wantUp), fwd);
  rb.AddTorque(fwd * (kp * rollError - kd * Dot(w, fwd)), ForceMode::Acceleration);

  if (grounded) return;
  // In the air: the rider's lean, or a gentle pitch toward the velocity.
  float pitch = 0;
  if (std::abs(c.lean) > 0.05f) {
    pitch = c.lean * settings.airLeanAcceleration;
  } else if (ProjectOnPlane(v, Vec3::Up()).Length() > 2.0f) {
    // Track the velocity's own turn (gravity bends it), so the nose does not lag.
    const Vec3 g = Physics() ? Physics()->gravity() : Vec3{0, -9.81f, 0};
    const float follow = Dot(Cross(v, g), right) / std::max(v.SqrLength(), 1.0f);
    const float error = Dot(Cross(fwd, v.Normalized()), right);
    pitch = settings.airPitchStiffness * error + settings.airPitchDamping * (follow - Dot(w, right));
  }
  rb.AddTorque(right * pitch - Vec3::Up() * (settings.airYawDamping * w.y), ForceMode::Acceleration);
}

void BikeController::FollowTween(RigidBody& rb) {
  // The rate of the last frame's tween step; the tween itself writes the exact
  // orientation after the step, so errors never add up.
  const double span = lastSampleTime_ - prevSampleTime_;
  if (prevSampleTime_ < 0 || !(span > 0)) return;
  rb.SetAngularVelocity(AngularVelocityBetween(prevSample_, lastSample_, static_cast<float>(span)));
}

void BikeController::TrimAngles(RigidBody& rb, float pitchTolerance, float rollTolerance, float yawTolerance) {
  Transform& t = transform();
  const Vec3 e = t.rotation().EulerAngles();
  if (e.x > 60 && e.x < 300) return;  // steep: the angles are near gimbal lock
  const float pitch = e.x > 180 ? e.x - 360 : e.x;
  const float roll = e.z > 180 ? e.z - 360 : e.z;
  const float yaw = e.y > 180 ? e.y - 360 : e.y;
  const bool trimPitch = pitch < 0 && pitch > -pitchTolerance;
  const bool trimRoll = roll != 0 && std::abs(roll) < rollTolerance;
  const bool trimYaw = yaw != 0 && std::abs(yaw) < yawTolerance;
  if (!trimPitch && !trimRoll && !trimYaw) return;
  t.SetRotation(Quat::Euler(trimPitch ? 0.0f : e.x, trimYaw ? 0.0f : e.y, trimRoll ? 0.0f : e.z));
  // Drop the rates that would turn the angles off again at once.
  const Quat q = t.rotation();
  const Vec3 right = q * Vec3::Right(), fwd = q * Vec3::Forward(), up = q * Vec3::Up();
  Vec3 w = rb.angularVelocity();
  if (trimRoll) w -= fwd * Dot(w, fwd);
  if (trimYaw) w -= up * Dot(w, up);
  if (trimPitch && Dot(w, right) < 0) w -= right * Dot(w, right);
  rb.SetAngularVelocity(w);
}

void BikeController::HandleCrash(float dt) {
  const Vec3 up = transform().up();
  if (!crash && !scripted_ && up.y < std::cos(settings.fallenTiltDegrees * kDeg2Rad) && Speed() < 2.0f)
    fallenFor_ += dt;
  else
    fallenFor_ = 0;
  if (fallenFor_ >= settings.fallenTime) crash = true;

  if (crash && !crashing_) {
    crashing_ = true;
    crashTime_ = 0;
  } else if (!crash) {
    crashing_ = false;
  }
  if (!crashing_) return;
  crashTime_ += dt;
  const bool settled = crashTime_ >= settings.crashRecoverDelay && Speed() < settings.crashStillSpeed;
  if (!scripted_ && (settled || crashTime_ >= settings.crashMaxTime)) Recover();
}

void BikeController::Recover() {
  Transform& t = transform();
  const Quat q = t.rotation();
  // The nose's heading while the bike is not upside down; past that the right
  // axis tells it (a loop leaves it alone).
  const Vec3 fwd = q * Vec3::Forward();
  const Vec3 flat{fwd.x, 0, fwd.z};
  const Vec3 heading = (q * Vec3::Up()).y >= 0 && flat.SqrLength() > 0.01f ? flat.Normalized() : HeadingOf(q);
  Vec3 pos = t.position() + Vec3{0, 0.3f, 0};
  RigidBody* rb = Body();
  if (PhysicsWorld* physics = Physics()) {
    const Vec3 from = (rb ? rb->worldCenterOfMass() : t.position()) + Vec3{0, 1.0f, 0};
    if (auto hit = physics->Raycast(from, Vec3{0, -1, 0}, 4.0f, settings.groundLayers, false, rb))
      pos = hit->point + Vec3{0, 0.05f, 0};
  }
  t.SetPositionAndRotation(pos, Quat::LookRotation(heading, Vec3::Up()));
  if (rb) {
    rb->SetVelocity(Vec3::Zero());
    rb->SetAngularVelocity(Vec3::Zero());
  }
  front_.Reset();
  rear_.Reset();
  crash = false;
  crashing_ = false;
  crashTime_ = 0;
  fallenFor_ = 0;
  lastSample_ = prevSample_ = t.rotation();
}

void BikeController::Update() {
  // A tween reads the angles it starts from after this frame's steps, which
  // may have nudged a level heading to 359.99: trim once more just before.
  const bool tweening = tweens_ && tweens_->IsTweening(gameObject());
  if (tweening && !trimmedForTween_) {
    if (RigidBody* rb = Body(); rb && !rb->isKinematic())
      TrimAngles(*rb, settings.flipStartPitchTrimDegrees, settings.flipStartRollTrimDegrees,
                 settings.flipStartYawTrimDegrees);
  }
  trimmedForTween_ = tweening;
  UpdateSounds();
}

void BikeController::OnCollisionEnter(const Collision& /*collision*/) { ++bodyContacts_; }

void BikeController::OnCollisionExit(const Collision& /*collision*/) { bodyContacts_ = std::max(0, bodyContacts_ - 1); }

void BikeController::UpdateSounds() {
  const float dt = time().deltaTime;
  const float throttle = command_.throttle;
  const float revs = std::clamp(std::abs(ForwardSpeed()) / std::max(settings.maxSpeed, 1.0f), 0.0f, 1.0f);
  // In the air the engine revs freely with the throttle.
  const float target = grounded ? std::clamp(0.2f * throttle + 0.8f * revs, 0.0f, 1.0f) : std::max(throttle, revs);
  engineLoad_ += (target - engineLoad_) * (1 - std::exp(-4.0f * dt));
  const float e = engineLoad_;
  const float loud = 0.4f + 0.6f * throttle;
  if (AudioSource* s = engineIdle.Get()) {
    s->volume = std::max(0.0f, 1 - e / 0.3f);
    s->pitch = 1.0f;
  }
  if (AudioSource* s = engineLow.Get()) {
    s->volume = std::clamp(1 - std::abs(e - 0.35f) / 0.35f, 0.0f, 1.0f) * loud;
    s->pitch = 0.8f + 0.8f * e;
  }
  if (AudioSource* s = engineHigh.Get()) {
    s->volume = std::clamp((e - 0.35f) / 0.5f, 0.0f, 1.0f) * loud;
    s->pitch = 0.9f + 0.9f * e;
  }
}

void BikeController::LateUpdate() {
  // After the frame's tweens: what a scripted flip wrote, for the next steps.
  prevSample_ = lastSample_;
  prevSampleTime_ = lastSampleTime_;
  lastSample_ = transform().rotation();
  lastSampleTime_ = time().time;
}

}  // namespace engine
