// The autopilot rides every shipped level in its scene, on the real bike:
// from the spawn through every path point to the finish within the level's
// timer, without a crash or a fall; rivals lose to it and beat a bike that
// stands still; a free-ride lap through its flip zones pays for every loop.
// A check of the course files as much as of the code. With RIDE_TRACE set,
// each ride's jumps are printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/tween/spline_mover.h"
#include "engine/vehicles/bike_autopilot.h"
#include "engine/vehicles/vehicle_math.h"
#include "game/scenes/stunt_scenes.h"
#include "game/stunt/autopilot_pace.h"
#include "game/stunt/level_course.h"
#include "game/stunt/levels_handler_new.h"
#include "game/stunt/old_bike_flag.h"
#include "tests/game/stunt/stunt_fixture.h"

namespace airtime::test {
namespace {

// A bike that moves this far in one step was put somewhere: a respawn.
constexpr float kTeleportMetres = 5;
// Shorter hops are the wheels skipping over a seam, not jumps.
constexpr double kJumpAirTime = 0.3;
// A "flip" turns the bike over 2.5 s: the loop's tween, a pause, the tween back upright.
constexpr double kFlipSeconds = 2.6;
// One loop, give or take.
constexpr float kLoopDegrees = 360, kLoopTolerance = 30;

// The bike a player who kept up rides into career level `level`: every
// upgrade of the levels before it bought.
int BikeBefore(int level) {
  int bike = 0;
  for (int l = 1; l < level; ++l)
    if (auto rule = BikeUpgradeRuleFor(l, bike)) bike = rule->bike;
  return bike;
}

// The racing stunt set opens with career level 4, whose upgrade gives bike 1.
constexpr int kRacingSetBike = 1;

Keys Owning(int bike, Keys keys) {
  for (int owned = 1; owned <= bike; ++owned) keys.emplace_back("car" + std::to_string(owned), 1);
  return keys;
}

// Counts the bike's entries into "flip" zones.
struct FlipZoneEntries : engine::Component {
  int count = 0;
  void OnTriggerEnter(engine::Component& other) override { count += other.gameObject().CompareTag("flip") ? 1 : 0; }
};

// Watches a ride step by step: crashes, respawns, jumps and loops.
class RideLog {
 public:
  void Step(StuntGame& g, double t) {
    const engine::BikeController& bike = g.controller();
    const engine::Vec3 at = g.bike().transform().position();
    const engine::Vec3 v = g.body().velocity();
    if (started_ && engine::Distance(at, last_) > kTeleportMetres) {
      ++respawns;
      Note(t, fmt::format("put back at {}", engine::ToString(at)));
    }
    if (bike.crash && !crashed_) {
      ++crashes;
      Note(t, fmt::format("crash at {}", engine::ToString(at)));
    }
    crashed_ = bike.crash;
    if (started_ && grounded_ && !bike.grounded) {
      offAt_ = t;
      off_ = fmt::format("off at {} at {:.1f} m/s{}", engine::ToString(at), v.Length(), DesignSpeed(g, at));
    }
    if (!off_.empty() && !grounded_ && bike.grounded && t - offAt_ >= kJumpAirTime)
      Note(offAt_, fmt::format("{}, down after {:.2f} s at {}, falling at {:.1f} m/s", off_, t - offAt_,
                               engine::ToString(at), -v.y));
    grounded_ = bike.grounded;
    last_ = at;
    CountLoops(g, t);
    started_ = true;
  }
  void Note(double t, const std::string& what) { trace += fmt::format("  {:6.2f} s: {}\n", t, what); }
  void Print(const std::string& name) const {
    if (std::getenv("RIDE_TRACE")) std::cout << name << "\n" << trace;
  }

  int crashes = 0;
  int respawns = 0;
  // Degrees each "flip" turned the bike about its right axis.
  std::vector<float> loops;
  std::string trace;

 private:
  // From each entry into a "flip" zone, the turn about the bike's right axis.
  void CountLoops(StuntGame& g, double t) {
    if (!flips_) flips_ = &g.bike().AddComponent<FlipZoneEntries>();
    const engine::Quat q = g.bike().transform().rotation();
    if (started_ && flips_->count > seenFlips_) {
      seenFlips_ = flips_->count;
      flipLeft_ = kFlipSeconds;
      turned_ = 0;
    }
    if (started_ && flipLeft_ > 0) {
      const engine::Vec3 step = engine::AngularVelocityBetween(lastRotation_, q, 1);
      turned_ += engine::Dot(step, q * engine::Vec3::Right()) * engine::kRad2Deg;
      flipLeft_ -= g.world().time().fixedDeltaTime;
      if (flipLeft_ <= 0) {
        loops.push_back(turned_);
        Note(t, fmt::format("a flip turned the bike {:.0f} degrees", turned_));
      }
    }
    lastRotation_ = q;
  }

  // The speed the jump at `lip` is built for, if there is one there.
  static std::string DesignSpeed(StuntGame& g, engine::Vec3 lip) {
    if (const auto* pace = g.record().GetComponent<LevelPathSpeeds>())
      for (const TakeOff& t : pace->takeOffs)
        if (engine::Distance(t.lip, lip) < 3) return fmt::format(" (built for {:g})", t.speed);
    return "";
  }

  bool started_ = false;
  bool grounded_ = true;
  bool crashed_ = false;
  FlipZoneEntries* flips_ = nullptr;
  int seenFlips_ = 0;
  double flipLeft_ = 0;
  float turned_ = 0;
  engine::Quat lastRotation_;
  engine::Vec3 last_;
  double offAt_ = 0;
  std::string off_;
};

size_t ActiveTagged(StuntGame& g, const std::string& tag) {
  size_t n = 0;
  for (const engine::GameObject* o : g.world().FindObjectsWithTag(tag)) n += o->activeInHierarchy() ? 1 : 0;
  return n;
}

bool Failed(const IngameManager& m) { return m.MissionFailPanel && m.MissionFailPanel->activeSelf(); }

std::vector<engine::SplineMover*> Rivals(StuntGame& g) {
  std::vector<engine::SplineMover*> out;
  for (engine::GameObject* o : g.world().FindObjectsWithTag("opponent"))
    if (auto* mover = o->GetComponent<engine::SplineMover>()) out.push_back(mover);
  return out;
}

class AutopilotRides : public ::testing::TestWithParam<ShippedLevel> {};

TEST_P(AutopilotRides, FromSpawnToFinishWithinTheTimer) {
  const ShippedLevel& l = GetParam();
  const bool career = l.scene[0] == '2';
  const int bike = career ? BikeBefore(l.level) : kRacingSetBike;
  // Coins for the upgrade the level may ask for.
  StuntGame g(l.scene, Owning(bike, {{"CurrentLevel", l.level},
                                     {"CurrentLevelRacingNew", l.level},
                                     {"SelectedVehicle", bike},
                                     {"TotalPoints", 100000}}));
  g.Begin();
  IngameManager& m = g.manager();
  ASSERT_EQ(m.currentLevel, l.level);
  ASSERT_FALSE(OldBikeFlag::Of(g.world()).showOldBike);
  if (career) {
    const auto rule = BikeUpgradeRuleFor(l.level, bike);
    const int expected = rule ? rule->bike : bike;
    EXPECT_EQ(g.Key(kSelectedVehicle), expected);
    EXPECT_EQ(g.bike().name(), "bike" + std::to_string(expected));
  }
  const float limit = m.ActiveRecord()->LevelTimer;
  const double dt = g.world().time().fixedDeltaTime;
  g.world().input().autopilot = true;

  RideLog ride;
  // The whole ride counts, also where the level runs no timer (the first
  // career levels, the racing set) or stops it (a bike bought at the start).
  double ridden = 0;
  const int maxFrames = static_cast<int>((limit + 20) / dt);
  for (int frame = 0; frame < maxFrames && !m.GameFinished && !m.showOnceAd && !Failed(m); ++frame) {
    g.game->Frames(1);
    ride.Step(g, frame * dt);
    ridden += dt;
  }
  ride.Note(ridden, fmt::format("{} after {:.1f} s of the {:g} s timer", m.GameFinished ? "finished" : "stopped",
                                ridden, limit));
  ride.Print(::testing::UnitTest::GetInstance()->current_test_info()->name());
  PlayerScript& rider = g.rider();
  const std::string where =
      fmt::format("the bike is at {}, heading for path point {} of {}\n{}",
                  engine::ToString(g.bike().transform().position()), rider.counter, rider.path.size(), ride.trace);
  ASSERT_TRUE(m.GameFinished) << (m.showOnceAd ? "the timer ran out; "
                                  : Failed(m)  ? "the level failed; "
                                               : "")
                              << where;
  EXPECT_LE(ridden, limit) << where;
  EXPECT_EQ(ride.crashes, 0) << where;
  EXPECT_EQ(ride.respawns, 0) << where;
  EXPECT_EQ(rider.counter, static_cast<int>(rider.path.size()) - 1) << "path points were missed; " << where;
  EXPECT_EQ(ride.loops.size(), ActiveTagged(g, "flip")) << "each flip zone turns the bike once; " << where;
  for (float turned : ride.loops)
    EXPECT_NEAR(std::abs(turned), kLoopDegrees, kLoopTolerance) << "one flip zone, one loop; " << where;

  // The result follows, and rivals arriving after the finish change nothing
  // (from level 7 the complete step stops time, and them with it).
  const std::vector<engine::SplineMover*> rivals = Rivals(g);
  auto rivalsRiding = [&rivals] {
    for (const engine::SplineMover* r : rivals)
      if (!r->reachedEnd()) return true;
    return false;
  };
  g.game->Seconds(3.1);
  for (int frame = 0; frame < static_cast<int>(120 / dt) && rivalsRiding() && g.world().timeScale() > 0; ++frame)
    g.game->Frames(1);
  EXPECT_FALSE(Failed(m));
  EXPECT_TRUE(g.game->IsActive("MissionCompletePanel") || g.game->IsActive("dialogueRateUs"));
}

INSTANTIATE_TEST_SUITE_P(Shipped, AutopilotRides, ::testing::ValuesIn(AllShippedLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& row) { return LevelName(row.param); });

// A player holding the throttle is never left standing on a road, however
// they take the jumps: the autopilot steers, the style works the pedals.
enum class Pedals { kFlatOut, kSlowHops, kBrakeThenThrottle };

struct PedalCase {
  const char* name;
  Pedals pedals;
  int level;
  bool oldBike;  // the bike too old for the level: "oldbike" zones open the panel
};

struct PedalRider : engine::Component, engine::DriveBrain {
  engine::BikeAutopilot* pilot = nullptr;
  Pedals pedals = Pedals::kFlatOut;
  double ridden = 0;
  bool throttle = false;
  bool Decide(const engine::VehicleView& v, engine::DriveCommand& out) override {
    if (!pilot->Decide(v, out)) return false;
    ridden += v.dt;
    out.brake = 0;
    out.lean = 0;
    switch (pedals) {
      case Pedals::kFlatOut:  // over every landing
        out.throttle = 1;
        break;
      case Pedals::kSlowHops:  // short of every landing
        out.throttle = v.forwardSpeed < 9 ? 1.0f : 0.0f;
        break;
      case Pedals::kBrakeThenThrottle:  // 4 s on, 2 s of brake, again
        out.throttle = std::fmod(ridden, 6.0) < 4 ? 1.0f : 0.0f;
        out.brake = 1 - out.throttle;
        break;
    }
    throttle = out.throttle > 0;
    return true;
  }
};

std::vector<PedalCase> PedalCases() {
  std::vector<PedalCase> out;
  for (int level = 1; level <= kCareerStuntLevelCount; ++level) {
    out.push_back({"FlatOut", Pedals::kFlatOut, level, false});
    out.push_back({"SlowHops", Pedals::kSlowHops, level, false});
    out.push_back({"BrakeThenThrottle", Pedals::kBrakeThenThrottle, level, false});
  }
  out.push_back({"FlatOutOldBike", Pedals::kFlatOut, 9, true});
  return out;
}

class ThrottleHeld : public ::testing::TestWithParam<PedalCase> {};

TEST_P(ThrottleHeld, NeverLeavesTheBikeStandingOnTheCareerLevels) {
  const PedalCase& c = GetParam();
  const int bike = c.oldBike ? 1 : BikeBefore(c.level);
  StuntGame g(
      "2",
      Owning(bike, {{"CurrentLevel", c.level}, {"SelectedVehicle", bike}, {"TotalPoints", c.oldBike ? 0 : 100000}}));
  g.Begin();
  ASSERT_EQ(OldBikeFlag::Of(g.world()).showOldBike, c.oldBike);
  auto* pilot = g.bike().GetComponent<engine::BikeAutopilot>();
  ASSERT_NE(pilot, nullptr);
  pilot->onlyWithAutopilotInput = false;
  pilot->SetEnabled(false);
  if (auto* pace = g.bike().GetComponent<AutopilotPace>()) pace->SetEnabled(false);
  auto& rider = g.bike().AddComponent<PedalRider>();
  rider.pilot = pilot;
  rider.pedals = c.pedals;

  IngameManager& m = g.manager();
  const double dt = g.world().time().fixedDeltaTime;
  constexpr double kStillSeconds = 3;
  double stillFor = 0;
  engine::Vec3 stillAt = g.bike().transform().position();
  for (int frame = 0; frame < static_cast<int>(60 / dt) && !m.GameFinished && !m.showOnceAd; ++frame) {
    if (g.game->IsActive("oldBikePanel")) {
      ASSERT_TRUE(g.game->Click("rewspawnClick"));
    }
    g.game->Frames(1);
    const engine::BikeController& controller = g.controller();
    const engine::Vec3 at = g.bike().transform().position();
    const bool excused = !rider.throttle || controller.crash || controller.scriptedRotation() ||
                         !controller.isActiveAndEnabled() || g.world().timeScale() == 0;
    if (excused || engine::Distance(at, stillAt) > 1) {
      stillFor = 0;
      stillAt = at;
      continue;
    }
    stillFor += dt;
    ASSERT_LT(stillFor, kStillSeconds) << "the throttle held, the bike stood at " << engine::ToString(at) << " after "
                                       << frame * dt << " s; grounded " << controller.grounded;
  }
}

INSTANTIATE_TEST_SUITE_P(Career, ThrottleHeld, ::testing::ValuesIn(PedalCases()),
                         [](const ::testing::TestParamInfo<PedalCase>& row) {
                           return std::string(row.param.name) + std::to_string(row.param.level);
                         });

TEST(Rivals, BeatABikeThatStandsStill) {
  StuntGame g("4", {{"CurrentLevelRacingNew", 1}, {"SelectedVehicle", kRacingSetBike}, {"car1", 1}});
  g.Begin();
  const std::vector<engine::SplineMover*> rivals = Rivals(g);
  ASSERT_FALSE(rivals.empty()) << "racing level 1 has a rival";
  float slowest = 0;
  for (const engine::SplineMover* r : rivals) slowest = std::max(slowest, r->spline().length() / r->speed);
  const double dt = g.world().time().fixedDeltaTime;
  int frame = 0;
  for (; frame < static_cast<int>((slowest + 5) / dt) && !Failed(g.manager()); ++frame) g.game->Frames(1);
  EXPECT_TRUE(Failed(g.manager())) << "no rival reached the FinishAI zone in " << slowest + 5 << " s";
  EXPECT_FALSE(g.manager().GameFinished);
  const std::vector<std::string> events = g.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "fail_racing1_overall"), events.end());
}

TEST(AutopilotRides, AFreeRideLapOfTheFlipZonesPaysForEveryLoop) {
  StuntGame g("FreeMode");
  g.Begin();
  const size_t loops = g.world().FindObjectsWithTag("flip").size();
  ASSERT_GT(loops, 0u);
  auto* pilot = g.bike().GetComponent<engine::BikeAutopilot>();
  ASSERT_NE(pilot, nullptr);
  ASSERT_TRUE(pilot->loop);
  g.world().input().autopilot = true;

  RideLog ride;
  const double dt = g.world().time().fixedDeltaTime;
  bool lapped = false;
  for (int frame = 0, last = 0; frame < static_cast<int>(300 / dt) && !lapped; ++frame) {
    g.game->Frames(1);
    ride.Step(g, frame * dt);
    lapped = pilot->segment() < last;
    last = pilot->segment();
  }
  // The last landing's check takes a second.
  g.game->Seconds(3);
  ride.Print("FreeRide");
  const std::string where =
      fmt::format("the bike is at {}\n{}", engine::ToString(g.bike().transform().position()), ride.trace);
  EXPECT_TRUE(lapped) << "no lap in 300 s; " << where;
  EXPECT_EQ(ride.crashes, 0) << where;
  EXPECT_EQ(ride.respawns, 0) << where;
  EXPECT_EQ(ride.loops.size(), loops) << where;
  for (float turned : ride.loops) EXPECT_NEAR(std::abs(turned), kLoopDegrees, kLoopTolerance) << where;
  EXPECT_EQ(g.Key(kTotalPoints), static_cast<int32_t>(loops) * PlayerScript::kFlipCoins)
      << "every loop lands clean and pays; " << where;
  EXPECT_EQ(g.game->TextOf("Coins"), std::to_string(loops * PlayerScript::kFlipCoins));
}

}  // namespace
}  // namespace airtime::test
