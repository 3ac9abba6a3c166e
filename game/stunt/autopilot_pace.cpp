/*
 * Sets the speed the BikeAutopilot aims for and takes over throttle and brake on kickers. Start
 * finds the active level record's speeds and the bike's components, which Decide then uses each
 * time it is called. Decide picks a target for the next path point, lets the pilot drive with it,
 * and overwrites the pedals only between the settled kink and the lip. Without recorded speeds the
 * pilot drives unchanged.
 */
#include "game/stunt/autopilot_pace.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicles/bike_autopilot.h"
#include "game/stunt/ingame_manager.h"

namespace airtime {

namespace {

// The engine's push at `speed` with full throttle, as the bike controller gives it.
float EnginePush(const engine::BikeSettings& bike, float speed) {
  // Falls in a straight line to zero at maxSpeed: with an acceleration of 8 and a maxSpeed of 40,
  // the push at speed 10 is 6.
  return bike.engineAcceleration * std::max(0.0f, 1 - speed / std::max(bike.maxSpeed, 1.0f));
}

// What slows the bike besides the slope.
float Resistance(const engine::BikeSettings& bike, float speed) {
  return bike.rollingResistance + bike.airDrag * speed * speed;
}

// The downward pull as a positive number, hence the sign change.
float Gravity(const engine::World& world) {
  const engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world);
  return physics ? -physics->gravity().y : 9.81f;
}

}  // namespace

// Searches at most one lap from `next`. With speeds {0, 0, 12, 0}, next 0 gives 12; next 3 gives
// 12 by wrapping round on a loop, but freeSpeed on an open path.
float AutopilotPace::SpeedToward(const std::vector<float>& speeds, int next, bool loop, float freeSpeed) {
  const int n = static_cast<int>(speeds.size());
  if (n == 0) return freeSpeed;
  if (next < 0) next = 0;
  if (next >= n) {
    if (!loop) return freeSpeed;
    next %= n;
  }
  // A stretch free of any speed gets the next one asked for, so the bike
  // already rides at it when that stretch begins.
  for (int k = 0; k < n; ++k) {
    const int i = next + k;
    if (i >= n && !loop) break;
    const float v = speeds[static_cast<size_t>(i % n)];
    if (v > 0) return v;
  }
  return freeSpeed;
}

// Works backwards from the lip speed, taking push and drag at that speed for the whole kicker.
// With v 10, a rise of 2, gravity 9.81 and push equal to resistance, the squared speed is 100 +
// 39.24, about 11.8 at the kicker's foot; a 20 degree kink raises that to about 12.6.
float AutopilotPace::RunUpSpeed(const TakeOff& t, const engine::BikeSettings& bike, float gravity, float throttle) {
  const engine::Vec3 kicker = t.lip - t.kickerStart;
  const float length = kicker.Length();
  const float rise = kicker.y;
  const float v = t.speed;
  // Energy over the kicker, then back through the kink, which keeps only the
  // speed along the new slope.
  const float onKicker = v * v + 2 * (gravity * rise + length * (Resistance(bike, v) - throttle * EnginePush(bike, v)));
  // The clamp keeps the cosine at 0.5 or more, so the kink can at most double the speed.
  const float kink = std::cos(std::clamp(t.kink, 0.0f, 60.0f) * engine::kDeg2Rad);
  return std::sqrt(std::max(onKicker, 0.0f)) / kink;
}

void AutopilotPace::Start() {
  IngameManager* manager = world().FindObjectOfType<IngameManager>();
  LevelDataScript* record = manager ? manager->ActiveRecord() : nullptr;
  if (record) speeds_ = record->GetComponent<LevelPathSpeeds>();
  pilot_ = GetComponent<engine::BikeAutopilot>();
  bike_ = GetComponent<engine::BikeController>();
}

const TakeOff* AutopilotPace::TakeOffToward(int next) const {
  const LevelPathSpeeds* speeds = speeds_.Get();
  if (!speeds) return nullptr;
  for (const TakeOff& t : speeds->takeOffs)
    if (t.pointAfter == next) return &t;
  return nullptr;
}

bool AutopilotPace::Decide(const engine::VehicleView& v, engine::DriveCommand& out) {
  engine::BikeAutopilot* pilot = pilot_.Get();
  const LevelPathSpeeds* speeds = speeds_.Get();
  if (!pilot || !pilot->isActiveAndEnabled()) return false;
  if (!speeds) return pilot->Decide(v, out);
  const int points = static_cast<int>(pilot->path().size());
  int next = pilot->segment() + 1;
  if (pilot->loop && points > 0) next %= points;
  // Has to be set before the pilot decides below, as does the run-up speed that may replace it.
  pilot->targetSpeed = SpeedToward(speeds->speeds, next, pilot->loop, freeSpeed);

  const TakeOff* takeOff = TakeOffToward(next);
  const engine::BikeController* bike = bike_.Get();
  float along = 0, length = 0;
  engine::Vec3 dir;
  if (takeOff && bike) {
    dir = takeOff->lip - takeOff->kickerStart;
    length = dir.Length();
    dir = length > 1e-3f ? dir / length : engine::Vec3::Forward();
    along = engine::Dot(v.position - takeOff->kickerStart, dir);
    // `along` is negative before the kicker, so this covers the approach as well as the first
    // metres on it.
    if (along < kinkSettle) pilot->targetSpeed = RunUpSpeed(*takeOff, bike->settings, Gravity(world()), kickerThrottle);
  }
  if (!pilot->Decide(v, out)) return false;
  // From here on the pilot's steering stands and only the pedals are replaced.
  if (!takeOff || !bike || !v.grounded || along < kinkSettle || along >= length) return true;

  // On the kicker: the push that brings the bike to the lip at its speed.
  const engine::BikeSettings& s = bike->settings;
  const float speed = std::max(v.forwardSpeed, 0.0f);
  const float target = takeOff->speed;
  const float mean = 0.5f * (speed + target);
  // The floor of half a metre keeps the division below from demanding huge accelerations right at
  // the lip.
  const float left = std::max(length - along, 0.5f);
  // Constant acceleration over the remaining distance, plus what slope and resistance take. From
  // speed 10 to 12 in 5.5 metres the first term is 44 / 11 = 4; a negative total means braking.
  const float wanted = (target * target - speed * speed) / (2 * left) + Gravity(world()) * dir.y + Resistance(s, mean);
  out.throttle = 0;
  out.brake = 0;
  if (wanted >= 0)
    out.throttle = std::clamp(wanted / std::max(EnginePush(s, mean), 0.1f), 0.0f, 1.0f);
  else
    out.brake = std::clamp(-wanted / std::max(s.brakeDeceleration, 0.1f), 0.0f, 1.0f);
  return true;
}

}  // namespace airtime
