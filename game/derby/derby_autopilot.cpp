#include "game/derby/derby_autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/vehicle_math.h"
#include "game/derby/ai_derby_script.h"
#include "game/derby/derby_mode_igm.h"
#include "game/derby/player_derby_script.h"

namespace airtime {

namespace {
constexpr float kHitRange = 5.0f;      // m between origins when the noses meet
constexpr float kBlockedSpeed = 1.5f;  // m/s forward below which a charge has stalled
constexpr float kBlockedSeconds = 0.35f;
constexpr float kLookAheadSeconds = 0.8f;
constexpr float kEdgeCrawl = 3;     // m/s: slow enough to turn back in on the spot
constexpr float kChargeRange = 22;  // m
constexpr float kChargeKmh = 85;
constexpr float kCruiseKmh = 40;
constexpr float kTurnKmh = 22;
constexpr float kLinedUpDegrees = 25;
constexpr float kEdgeStallSeconds = 1;
constexpr float kTailingSeconds = 2.5f;
constexpr float kMaxLead = 1.2f;      // s
constexpr float kNoseReach = 3;       // m from the origin past the bumper, forward or back
constexpr float kAvoidAhead = 9;      // m
constexpr float kAvoidMargin = 1.6f;  // m beside an obstacle's circle
}  // namespace

float ArenaBounds::Inside(engine::Vec3 p) const {
  return std::min(halfWidth - std::abs(p.x - centre.x), halfDepth - std::abs(p.z - centre.z));
}

namespace {
// A steer nudge away from the nearest obstacle on the way, 0 when the way is clear.
float AvoidObstacles(const ArenaBounds& bounds, const engine::VehicleView& v) {
  float nudge = 0;
  float nearest = kAvoidAhead;
  for (const ArenaBounds::Obstacle& o : bounds.obstacles) {
    const engine::Vec3 to{o.x - v.position.x, 0, o.z - v.position.z};
    const float ahead = engine::Dot(to, v.forward);
    const float side = engine::Dot(to, v.right);
    if (ahead <= 0 || ahead > nearest || std::abs(side) > o.radius + kAvoidMargin) continue;
    nearest = ahead;
    nudge = side > 0 ? -0.9f : 0.9f;
  }
  return nudge;
}
}  // namespace

const ArenaBounds* DerbyAutopilot::Bounds() {
  if (!bounds_) bounds_ = world().FindObjectOfType<ArenaBounds>();
  return bounds_.Get();
}

engine::GameObject* DerbyAutopilot::PickTarget(engine::Vec3 from) {
  if (!manager_) manager_ = world().FindObjectOfType<DerbyModeIGM>();
  DerbyModeIGM* manager = manager_.Get();
  if (!manager) return nullptr;
  if (auto* self = GetComponent<PlayerDerbyScript>(); self && self->Health < kFetchHealthBelow)
    if (engine::GameObject* life = manager->healthPickUp(); life && life->activeInHierarchy()) return life;
  const ArenaBounds* bounds = Bounds();
  engine::GameObject* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (auto& h : manager->AICar) {
    engine::GameObject* car = h.Get();
    if (!car) continue;
    const engine::Vec3 p = car->transform().position();
    float score = (p - from).Length();
    // Its nose is what hurts: a car facing away is hit from behind, one coming
    // at us (the hunter above all) trades hit for hit.
    if (engine::Dot(car->transform().forward(), from - p) > 0) score += 12;
    if (auto* driver = car->GetComponent<engine::AIDriver>();
        driver && driver->navigationMode == engine::AIDriver::NavigationMode::ChaseTarget)
      score += 20;
    // A car off the floor is not worth following over the edge.
    if (bounds && bounds->Inside(p) < 0) score += 1000;
    // Keep on the car already chosen unless another is much nearer.
    if (car == target_.Get()) score -= 6;
    if (score < bestScore) {
      bestScore = score;
      best = car;
    }
  }
  return best;
}

bool DerbyAutopilot::Decide(const engine::VehicleView& v, engine::DriveCommand& out) {
  if (!world().input().autopilot) return false;
  out = engine::DriveCommand{};
  target_ = PickTarget(v.position);
  engine::GameObject* target = target_.Get();
  const ArenaBounds* bounds = Bounds();
  if (!target) {
    out.handBrake = true;
    return true;
  }
  // Aim where the target will be when we get there, so a car on a tight circle is met, not orbited.
  engine::Vec3 goal = target->transform().position();
  if (auto* rb = target->GetComponent<engine::RigidBody>()) {
    const float lead = std::clamp((goal - v.position).Length() / std::max(v.velocity.Length(), 5.0f), 0.0f, kMaxLead);
    goal = goal + engine::Vec3{rb->velocity().x, 0, rb->velocity().z} * lead;
  }
  const float angle = engine::SignedYawDegrees(v.forward, goal - v.position);
  const float steer = std::clamp(angle / std::max(v.maxSteerDegrees, 1.0f), -1.0f, 1.0f);
  const float distance = (goal - v.position).Length();

  // Where a second more would take it: off the floor means turn back in now.
  const engine::Vec3 nose = v.position + v.forward * (v.forwardSpeed >= 0 ? kNoseReach : -kNoseReach);
  if (bounds && bounds->Inside(nose + v.velocity * kLookAheadSeconds) < kEdgeMargin) {
    const float home = engine::SignedYawDegrees(v.forward, bounds->centre - v.position);
    out.steer = std::clamp(home / std::max(v.maxSteerDegrees, 1.0f), -1.0f, 1.0f);
    if (v.forwardSpeed > kEdgeCrawl)
      out.brake = 1;
    else
      out.throttle = std::abs(home) < 45 ? 0.6f : 0.3f;
    blocked_ = 0;
    // Held at the edge by something in the way (a hazard in a corner): back out of it.
    edgeStall_ = std::abs(v.forwardSpeed) < kBlockedSpeed ? edgeStall_ + v.dt : 0;
    if (edgeStall_ < kEdgeStallSeconds) {
      backOff_ = 0;
      return true;
    }
    edgeStall_ = 0;
    backOff_ = kBackOffSeconds;
    backSteer_ = -out.steer;
  }
  if (backOff_ > 0) {
    backOff_ -= v.dt;
    out.brake = 1;
    out.steer = backSteer_;
    return true;
  }
  // A charge that has stalled (against its target or anything else) backs off for a new run-up.
  if (v.forwardSpeed < kBlockedSpeed)
    blocked_ += v.dt;
  else
    blocked_ = 0;
  if (blocked_ > (distance < kHitRange ? kBlockedSeconds : 4 * kBlockedSeconds)) {
    blocked_ = 0;
    backOff_ = kBackOffSeconds;
    backSteer_ = -steer;
    out.brake = 1;
    return true;
  }
  // Pressed against the target at its own speed, a shove does no harm: drop back for a run-up.
  tailing_ = distance < kHitRange + 1 && v.forwardSpeed > kBlockedSpeed ? tailing_ + v.dt : 0;
  if (tailing_ > kTailingSeconds) {
    tailing_ = 0;
    backOff_ = kBackOffSeconds;
    backSteer_ = 0;
    out.brake = 1;
    return true;
  }
  out.steer = steer;
  if (bounds) out.steer = std::clamp(out.steer + AvoidObstacles(*bounds, v), -1.0f, 1.0f);
  // Lined up and close: a ram well over the speed that hurts, whatever the target does.
  const bool lined = std::abs(angle) < kLinedUpDegrees;
  // Slower the further the goal lies off the nose: the turn tightens.
  const float off = std::clamp(std::abs(angle) / 90.0f, 0.0f, 1.0f);
  const float cruise = lined && distance < kChargeRange ? kChargeKmh : kCruiseKmh - (kCruiseKmh - kTurnKmh) * off;
  const bool sharp = std::abs(angle) > 60;
  if (sharp && v.speedKmh > kTurnKmh)
    out.brake = 0.5f;
  else if (v.speedKmh < cruise)
    out.throttle = 1;
  else if (v.speedKmh > cruise + 8)
    out.brake = 0.4f;
  return true;
}

}  // namespace airtime
