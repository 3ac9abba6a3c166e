#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace airtime::test {
namespace {

using engine::GameObject;
using engine::World;

// Steps whole frames, rounding to the nearest: 0.35 s gives 21 frames and 1.1 s gives 66. It
// counts frames, not scaled time, so it still ends when the time scale is 0.
void RunSeconds(World& w, double seconds) {
  const int frames = static_cast<int>(seconds * 60.0 + 0.5);
  for (int i = 0; i < frames; ++i) w.Step();
}

struct Host : engine::Component {
  std::vector<std::string> events;
  std::vector<std::string>* out = &events;  // may outlive this component
  bool flag = false;

  // Passes through each kind of wait in turn, leaving one entry after each.
  engine::Routine Sequence() {
    out->push_back("begin@" + Now());
    co_await engine::WaitSeconds{1.0f};
    out->push_back("1s@" + Now());
    co_await engine::NextFrame{};
    out->push_back("frame@" + Now());
    co_await engine::WaitUntil{[this] { return flag; }};
    out->push_back("flag@" + Now());
  }
  engine::Routine Ticks(int count, float every) {
    for (int i = 0; i < count; ++i) {
      co_await engine::WaitSeconds{every};
      out->push_back("tick@" + Now());
    }
  }
  // Destroys its own object halfway. The second entry shows that destruction does not cut the
  // running body short; the third must not appear.
  engine::Routine DestroysItself() {
    co_await engine::NextFrame{};
    out->push_back("before");
    world().Destroy(gameObject());
    out->push_back("after");  // runs on: the frame ends at the next wait
    co_await engine::NextFrame{};
    out->push_back("never");
  }
  // Scaled time in 60ths of a second. Adding 0.5 before the cast rounds, so a sum just under a
  // whole frame is not read as the frame before.
  std::string Now() const { return std::to_string(static_cast<int>(time().time * 60.0 + 0.5)); }
};

TEST(Scheduled, RunsByNameOnScaledTimeAndCancelsByName) {
  World world;
  auto& host = world.CreateObject("H").AddComponent<Host>();
  host.Schedule("ShowLevelComplete", 3.0f, [&] { host.events.push_back("complete@" + host.Now()); });
  host.Schedule("notNowClick", 4.0f, [&] { host.events.push_back("notNow"); });
  EXPECT_TRUE(host.IsScheduled("notNowClick"));
  RunSeconds(world, 1);
  world.SetTimeScale(0);
  // These 600 frames add no scaled time, so neither call comes due.
  RunSeconds(world, 10);
  EXPECT_TRUE(host.events.empty()) << "a pause holds every pending delay";
  world.SetTimeScale(1);
  RunSeconds(world, 2);
  // Scaled time is now 3 s: the first call has run at frame 60 + 120 = 180, and this one is
  // cancelled a second before it is due.
  host.CancelScheduled("notNowClick");
  RunSeconds(world, 5);
  EXPECT_THAT(host.events, ::testing::ElementsAre("complete@180"));
  EXPECT_FALSE(host.IsScheduled("notNowClick"));
}

TEST(Scheduled, SurvivesDeactivationButNotDestruction) {
  World world;
  GameObject& o = world.CreateObject("H");
  auto& host = o.AddComponent<Host>();
  int runs = 0;
  host.Schedule("a", 0.5f, [&] { ++runs; });
  o.SetActive(false);
  RunSeconds(world, 1);
  EXPECT_EQ(runs, 1) << "an inactive object's scheduled call still runs";
  o.SetActive(true);
  host.Schedule("b", 0.5f, [&] { ++runs; });
  // The object goes while "b" is still pending, and its call goes with it: the count stays at 1.
  world.Destroy(o);
  RunSeconds(world, 1);
  EXPECT_EQ(runs, 1);
}

TEST(Routines, WaitSecondsNextFrameAndConditionOnScaledTime) {
  World world;
  auto& host = world.CreateObject("H").AddComponent<Host>();
  host.StartRoutine(host.Sequence());
  RunSeconds(world, 0.5);
  world.SetTimeScale(0);
  RunSeconds(world, 3);
  world.SetTimeScale(1);
  RunSeconds(world, 1);
  host.flag = true;
  world.Step();
  // The frames counter reads scaled time in 60ths of a second.
  EXPECT_THAT(host.events, ::testing::ElementsAre("begin@0", "1s@60", "frame@61", "flag@91"));
}

TEST(Routines, ChainedWaitsDoNotDrift) {
  World world;
  auto& host = world.CreateObject("H").AddComponent<Host>();
  // 0.25 s is 15 frames; 0.26 s is not a whole number of frames.
  host.StartRoutine(host.Ticks(4, 0.26f));
  RunSeconds(world, 2);
  // The ticks are due at 0.26, 0.52, 0.78 and 1.04 s, or frames 15.6, 31.2, 46.8 and 62.4, each
  // rounded up. Counting each wait from the frame that ended the last one would give 48 and 64 for
  // the last two.
  EXPECT_THAT(host.events, ::testing::ElementsAre("tick@16", "tick@32", "tick@47", "tick@63"));
}

TEST(Routines, EndWhenTheOwnerIsDeactivatedOrDestroyed) {
  World world;
  GameObject& o = world.CreateObject("H");
  auto& host = o.AddComponent<Host>();
  host.StartRoutine(host.Ticks(100, 0.1f));
  RunSeconds(world, 0.35);
  o.SetActive(false);
  // Activating the object again does not revive the routine: only the three ticks due within the
  // first 0.35 s are ever recorded.
  o.SetActive(true);
  RunSeconds(world, 1);
  EXPECT_EQ(host.events.size(), 3u);
  EXPECT_EQ(world.RoutineCount(), 0u);

  // Only the routine count is checked after this, because host and its event list are destroyed
  // along the way.
  host.StartRoutine(host.DestroysItself());
  RunSeconds(world, 1);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST(Routines, OwnerThatDestroysItselfMidRoutineIsSafe) {
  World world;
  GameObject& o = world.CreateObject("H");
  auto& host = o.AddComponent<Host>();
  std::vector<std::string> outside;
  // The record must outlive the host, so it goes to a list owned by the test.
  host.out = &outside;
  host.StartRoutine(host.DestroysItself());
  for (int i = 0; i < 3; ++i) world.Step();
  EXPECT_THAT(outside, ::testing::ElementsAre("before", "after"));
  EXPECT_EQ(world.FindIncludingInactive("H"), nullptr);
}

TEST(Routines, RoutineOfAnotherComponentEndsWithItsOwner) {
  World world;
  auto& survivor = world.CreateObject("Ads").AddComponent<Host>();
  GameObject& levelObject = world.CreateObject("Level");
  auto& level = levelObject.AddComponent<Host>();
  // The body runs on survivor and writes to its events, but starting it through level makes level
  // the owner. Ticks at 0.5 and 1.0 s arrive, and none after level is destroyed, though survivor
  // lives on.
  level.StartRoutine(survivor.Ticks(10, 0.5f));  // owned by the level manager
  RunSeconds(world, 1.1);
  world.Destroy(levelObject);
  RunSeconds(world, 3);
  EXPECT_EQ(survivor.events.size(), 2u);
}

TEST(Routines, StartOnInactiveObjectIsRefusedWithAnError) {
  engine::LogCapture log;
  World world;
  GameObject& o = world.CreateObject("Sleeper");
  auto& host = o.AddComponent<Host>();
  o.SetActive(false);
  // An id of 0 stands for a routine that was not started.
  EXPECT_EQ(host.StartRoutine(host.Ticks(3, 0.1f)), 0u);
  EXPECT_TRUE(log.Contains("object 'Sleeper' is inactive"));
}

struct StepCounter : engine::Component {
  int fixedSteps = 0;
  int updates = 0;
  void FixedUpdate() override { ++fixedSteps; }
  void Update() override { ++updates; }
};

// Each reason holds fixed steps, the scaled clock, scheduled calls and routines on
// its own; the time scale lifts none of them, and updates go on (the screen is drawn).
TEST(Suspension, HoldsStepsClockCallsAndRoutinesWhateverTheTimeScale) {
  using Reason = World::SuspendReason;
  struct Case {
    const char* name;
    std::function<void(World&)> begin;
    std::function<void(World&)> end;
  };
  const Case cases[] = {
      {"background", [](World& w) { w.SetApplicationPaused(true); }, [](World& w) { w.SetApplicationPaused(false); }},
      {"full-screen ad", [](World& w) { w.SetSuspended(Reason::kFullScreenAd, true); },
       [](World& w) { w.SetSuspended(Reason::kFullScreenAd, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    GameObject& o = world.CreateObject("H");
    auto& host = o.AddComponent<Host>();
    auto& counter = o.AddComponent<StepCounter>();
    host.StartRoutine(host.Ticks(10, 0.5f));
    host.Schedule("later", 1.0f, [&] { host.events.push_back("later@" + host.Now()); });
    RunSeconds(world, 0.25);
    const double clock = world.time().time;
    const int steps = counter.fixedSteps;
    const int updates = counter.updates;

    c.begin(world);
    EXPECT_TRUE(world.suspended());
    world.SetTimeScale(0);
    world.SetTimeScale(1);  // a resume button pressed under it
    RunSeconds(world, 5);
    EXPECT_EQ(world.time().time, clock);
    EXPECT_EQ(world.time().deltaTime, 0);
    EXPECT_TRUE(world.time().suspended);
    EXPECT_EQ(counter.fixedSteps, steps);
    EXPECT_GT(counter.updates, updates + 200) << "updates go on";
    EXPECT_TRUE(host.events.empty());

    c.end(world);
    EXPECT_FALSE(world.suspended());
    RunSeconds(world, 0.75);
    EXPECT_THAT(host.events, testing::ElementsAre("tick@30", "later@60", "tick@60"))
        << "time goes on from where it stood";
    EXPECT_EQ(counter.fixedSteps, steps + 45) << "no burst of held steps";
  }
}

TEST(Suspension, LastsWhileAnyReasonHolds) {
  using Reason = World::SuspendReason;
  World world;
  world.SetApplicationPaused(true);
  world.SetSuspended(Reason::kFullScreenAd, true);
  world.SetApplicationPaused(false);
  EXPECT_TRUE(world.suspended());
  EXPECT_TRUE(world.suspendedBy(Reason::kFullScreenAd));
  EXPECT_FALSE(world.suspendedBy(Reason::kBackground));
  world.SetSuspended(Reason::kFullScreenAd, false);
  EXPECT_FALSE(world.suspended());
}

// A suspension that begins inside a frame's updates (an ad shown from a button)
// already holds that frame's scheduled calls and routines.
TEST(Suspension, BegunInAnUpdateHoldsThatFramesCalls) {
  struct Shower : engine::Component {
    bool show = false;
    void Update() override {
      if (show) world().SetSuspended(World::SuspendReason::kFullScreenAd, true);
    }
  };
  World world;
  GameObject& o = world.CreateObject("H");
  auto& host = o.AddComponent<Host>();
  auto& shower = o.AddComponent<Shower>();
  host.Schedule("due", 1.0f / 60.0f, [&] { host.events.push_back("due"); });
  shower.show = true;
  world.Step();
  EXPECT_TRUE(host.events.empty());
}

TEST(FixedStepClock, WholeStepsClampAndCarry) {
  engine::FixedStepClock clock(1.0 / 60.0, 4);
  int total = 0;
  for (int i = 0; i < 60; ++i) total += clock.advance(1.0 / 60.0).steps;
  EXPECT_EQ(total, 60);
  EXPECT_EQ(clock.advance(0.5 / 60.0).steps, 0);
  // The half step left by the call above is carried over and completes one step here.
  EXPECT_EQ(clock.advance(0.5 / 60.0).steps, 1);
  // One second holds 60 steps, but the clock gives at most 4. The next call returns 0, so the
  // other 56 are not paid back later.
  EXPECT_EQ(clock.advance(1.0).steps, 4) << "a stall is clamped";
  EXPECT_EQ(clock.advance(0).steps, 0) << "and its excess dropped";
}

TEST(FrameTimer, ReadsTheInjectedClockAndClampsStalls) {
  double now = 10;
  engine::FrameTimer timer([&] { return now; }, 0.25);
  // The first reading has nothing to be measured against, so it gives 0 and not the clock's 10.
  EXPECT_EQ(timer.Tick(), 0);
  now += 0.016;
  EXPECT_NEAR(timer.Tick(), 0.016, 1e-12);
  now += 5;
  EXPECT_EQ(timer.Tick(), 0.25);
}

}  // namespace
}  // namespace airtime::test
