#pragma once
// A derby driver that plays as a person would: it presses and releases the
// throttle, brake and steering only (HumanHands), looks four times a
// second, and knows only what the screen shows: its own car, the AI cars in
// the camera's view, the hunters' pointers at the screen's edge and the red
// rim of the floor ahead. It rams the nearest car it sees, steers round the
// blocks in its way, backs off after each hit for a new run-up, and turns in
// when the rim comes close.

#include <cmath>
#include <optional>
#include <set>

#include "engine/physics/rigid_body.h"
#include "engine/ui/renderer.h"
#include "engine/vehicles/vehicle_math.h"
#include "game/derby/derby_autopilot.h"
#include "game/derby/hunter_pointers.h"
#include "tests/game/derby/derby_fixture.h"
#include "tests/support/human_rider.h"

namespace airtime::test {

class HumanLikeDerbyDriver {
 public:
  using Input = engine::VehicleInput;

  using Controls = std::set<Input>;
  static constexpr double kLookEvery = 0.25;

  explicit HumanLikeDerbyDriver(DerbyGame& derby, double reaction = 0.2)
      : derby_(derby), hands_(derby.world(), kLookEvery, reaction) {}

  // Once a frame, before stepping the world.
  void Frame() {
    if (hands_.DecisionDue()) {
      const Controls want = Look();
      for (Input i : {Input::kThrottle, Input::kBrake, Input::kLeft, Input::kRight}) {
        if (!want.count(i)) {
          hands_.Release(i);
          continue;
        }
        // Held until the next look, which holds it on or lets go.
        hands_.Hold(i, kLookEvery);
        if (!held_.count(i)) ++presses_;
      }
      held_ = want;
    }
    hands_.Act();
  }
  int presses() const { return presses_; }

 private:
  static constexpr float kSeeingRange = 70;  // m; fog beyond
  static constexpr int kBackOffLooks = 3;
  static constexpr float kPassBy = 2.5f;  // m beside a block's circle

  struct Eye {
    engine::Vec3 at;
    engine::Quat view;
    float fov = 60;
  };

  std::optional<Eye> Camera() const {
    engine::GameObject* o = derby_.world().Find("DerbyCamera");
    const engine::Camera* c = o ? o->GetComponent<engine::Camera>() : nullptr;
    if (!c) return std::nullopt;
    return Eye{o->transform().position(), o->transform().rotation(), c->fieldOfView};
  }

  bool OnScreen(const Eye& eye, engine::Vec3 p) const {
    return (p - eye.at).Length() < kSeeingRange && !PlaceEdgePointer(eye.at, eye.view, eye.fov, p);
  }

  // How far the floor goes on along `dir` from `from` (the rim a driver sees ahead).
  static float FloorAhead(const ArenaBounds& b, engine::Vec3 from, engine::Vec3 dir) {
    float t = 1e9f;
    if (std::abs(dir.x) > 1e-4f)
      t = std::min(t, ((dir.x > 0 ? b.halfWidth : -b.halfWidth) + b.centre.x - from.x) / dir.x);
    if (std::abs(dir.z) > 1e-4f)
      t = std::min(t, ((dir.z > 0 ? b.halfDepth : -b.halfDepth) + b.centre.z - from.z) / dir.z);
    return t;
  }

  Controls Look() {
    DerbyModeIGM& m = derby_.manager();
    if (m.GameFinished || !m.Player || m.timeUp()) return {};
    const std::optional<Eye> eye = Camera();
    const ArenaBounds* bounds = derby_.world().FindObjectOfType<ArenaBounds>();
    if (!eye || !bounds) return {};
    engine::Transform& me = m.Player->transform();
    const engine::Vec3 at = me.position();
    engine::Vec3 forward = me.forward();
    forward = engine::Vec3{forward.x, 0, forward.z}.Normalized();
    const engine::RigidBody* rb = m.Player->GetComponent<engine::RigidBody>();
    const float speed = rb ? engine::Dot(rb->velocity(), forward) : 0;

    if (backOff_ > 0) {
      --backOff_;
      return {Input::kBrake};
    }
    // Pushing at something that does not give (a hazard, a car side on): back out of it.
    stalledLooks_ = held_.count(Input::kThrottle) && std::abs(speed) < 1.0f ? stalledLooks_ + 1 : 0;
    if (stalledLooks_ >= 4) {
      stalledLooks_ = 0;
      backOff_ = kBackOffLooks + 1;
      return {Input::kBrake};
    }
    // The red rim ahead: slow down and turn toward the open floor.
    const float room = FloorAhead(*bounds, at, forward);
    if (room < std::max(10.0f, speed * 1.6f)) {
      const float home = engine::SignedYawDegrees(forward, bounds->centre - at);
      Controls c{home > 0 ? Input::kRight : Input::kLeft};
      c.insert(speed > 4 ? Input::kBrake : Input::kThrottle);
      return c;
    }

    engine::GameObject* target = PickTarget(*eye, at, *bounds);
    // Hurt, with the green cross in sight: fetch it first.
    if (engine::GameObject* life = m.healthPickUp(); life && life->activeInHierarchy() &&
                                                     derby_.playerScript().Health <= 60 &&
                                                     OnScreen(*eye, life->transform().position())) {
      target = life;
      lastDistance_ = 1e9f;
    }
    if (!target) {
      // Nothing in view: turn toward a hunter's pointer, else look around to the right.
      bool left = false;
      if (auto* pointers = derby_.world().FindObjectOfType<HunterPointers>())
        for (auto& p : pointers->pointers())
          if (p && p->activeSelf() && p->GetComponent<engine::Image>()->sprite == "ui/hunter_left") left = true;
      Controls c{left ? Input::kLeft : Input::kRight};
      if (speed < 6) c.insert(Input::kThrottle);
      return c;
    }
    const engine::Vec3 to = target->transform().position() - at;
    const float distance = to.Length();
    const float angle = engine::SignedYawDegrees(forward, WayRound(*eye, *bounds, at, to));
    // A hit, or a shove that has stalled: back off for the next run-up.
    if (target != m.healthPickUp() && distance < 5.5f && (speed < 2.5f || lastDistance_ < distance)) {
      closeLooks_ = 0;
      backOff_ = kBackOffLooks;
      return {Input::kBrake};
    }
    closeLooks_ = distance < 7 ? closeLooks_ + 1 : 0;
    lastDistance_ = distance;
    if (closeLooks_ > 8) {
      closeLooks_ = 0;
      backOff_ = kBackOffLooks;
      return {Input::kBrake};
    }
    Controls c;
    if (angle > 8) c.insert(Input::kRight);
    if (angle < -8) c.insert(Input::kLeft);
    if (std::abs(angle) > 75 && speed > 9)
      c.insert(Input::kBrake);
    else
      c.insert(Input::kThrottle);
    return c;
  }

  // Where to steer for `to` (from `at`): past the side of the nearest block or hazard in view that stands in the
  // way, as a driver steers round the orange block between it and its target.
  engine::Vec3 WayRound(const Eye& eye, const ArenaBounds& bounds, engine::Vec3 at, engine::Vec3 to) const {
    to.y = 0;
    const float distance = to.Length();
    if (distance < 1) return to;
    const engine::Vec3 along = to / distance;
    const engine::Vec3 side{along.z, 0, -along.x};
    engine::Vec3 aim = to;
    float nearest = distance;
    for (const ArenaBounds::Obstacle& o : bounds.obstacles) {
      const engine::Vec3 centre{o.x, at.y, o.z};
      if (!OnScreen(eye, centre)) continue;
      const engine::Vec3 rel = centre - at;
      const float ahead = engine::Dot(rel, along);
      const float off = engine::Dot(rel, side);
      if (ahead <= 0 || ahead >= nearest || std::abs(off) > o.radius + kPassBy) continue;
      nearest = ahead;
      // Round the side the line to the target already passes on.
      aim = rel - side * ((off > 0 ? 1.0f : -1.0f) * (o.radius + kPassBy + 1));
    }
    return aim;
  }

  // The nearest AI car in view, keeping the one chosen while it stays in view.
  engine::GameObject* PickTarget(const Eye& eye, engine::Vec3 at, const ArenaBounds& bounds) {
    engine::GameObject* best = nullptr;
    float bestDistance = 1e9f;
    for (auto& car : derby_.manager().AICar) {
      if (!car || !OnScreen(eye, car->transform().position())) continue;
      // A car by the rim is left alone: ramming it there sends both over.
      if (bounds.Inside(car->transform().position()) < 9) continue;
      float d = (car->transform().position() - at).Length();
      if (car.Get() == target_.Get()) d -= 8;
      if (d < bestDistance) {
        bestDistance = d;
        best = car.Get();
      }
    }
    if (best != target_.Get()) lastDistance_ = 1e9f;
    target_ = best;
    return best;
  }

  DerbyGame& derby_;
  HumanHands hands_;
  Controls held_;
  int presses_ = 0;
  engine::Handle<engine::GameObject> target_;
  int backOff_ = 0;
  int stalledLooks_ = 0;
  int closeLooks_ = 0;
  float lastDistance_ = 1e9f;
};

}  // namespace airtime::test
