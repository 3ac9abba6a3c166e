#pragma once
// A player who is not the autopilot, for the validation tests.
//
// HumanHands is the part every human-like driver shares: it only presses and
// releases the player's controls (the input state the keys and on-screen
// buttons set), decides a few times a second, and every press or release
// lands a reaction time after the decision that asked for it.
//
// HumanBikeRider rides a bike on top of it from what a player sees: the bike
// against the road ahead (the line of checkpoint gates within sight), its own
// speed, and the jump sign on the HUD. It knows no design speeds, no take-off
// points and nothing behind its sight; it is simple and deterministic.

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/input_state.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace airtime::test {

class HumanHands {
 public:
  explicit HumanHands(engine::World& world, double decideEvery = 0.25, double reaction = 0.2);

  // True once every `decideEvery` seconds of game time; ask once a frame.
  bool DecisionDue();
  // Presses `input` a reaction time from now and lets go `seconds` later.
  void Hold(engine::VehicleInput input, double seconds);
  // Lets go of `input` a reaction time from now.
  void Release(engine::VehicleInput input);
  void ReleaseAll();
  // Carries out the presses and releases that are due; once a frame, before stepping.
  void Act();
  // Game time now.
  double now() const;

 private:
  struct Move {
    double at;
    engine::VehicleInput input;
    bool press;
  };
  void Forget(engine::VehicleInput input, double from);

  engine::World& world_;
  double decideEvery_;
  double reaction_;
  double nextDecision_ = -1;
  std::vector<Move> planned_;
};

struct HumanRiderStyle {
  // Open-road speed (m/s) and the sideways grip it trusts in bends (m/s²):
  // a bend of radius R is taken at sqrt(grip R).
  float cruiseSpeed = 15;
  float bendGrip = 4;
  // How far ahead it reads the road (m).
  float sight = 45;
  // How long a key is held per degree off the line it aims at (s/°), at most
  // one decision's time: a bike that answers slowly needs longer presses.
  double steerSecondsPerDegree = 0.006;
  // Off the line by less than this, the hands rest (degrees).
  float steerDeadZone = 1.5f;
  // It sees the bike already turning and steers for where the nose will be this much later (s).
  float steerLead = 0.3f;
};

class HumanBikeRider {
 public:
  // `road`: the centre line as the gates show it, start to finish (world positions).
  HumanBikeRider(engine::World& world, engine::GameObject& bike, std::vector<engine::Vec3> road,
                 HumanRiderStyle style = {}, double decideEvery = 0.25, double reaction = 0.2);

  // Once a frame, before stepping the world.
  void Frame();
  // Presses made so far, and a line per decision that changed something (for failure messages).
  int presses() const { return presses_; }
  const std::string& trace() const { return trace_; }

 private:
  void Decide();
  // The road's nearest point to `at` from the segment last seen on, and the aim point ahead.
  size_t FindSegment(engine::Vec3 at);
  engine::Vec3 PointAhead(size_t segment, engine::Vec3 at, float metres) const;
  float SpeedForRoadAhead(size_t segment, engine::Vec3 at) const;
  std::string SignText() const;

  HumanHands hands_;
  engine::World& world_;
  engine::Handle<engine::GameObject> bike_;
  std::vector<engine::Vec3> road_;
  HumanRiderStyle style_;
  size_t segment_ = 0;
  engine::Vec3 lastSeen_;
  float lastHeading_ = 0;
  double lastDecision_ = -1;
  int presses_ = 0;
  std::string trace_;
};

}  // namespace airtime::test
