#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace airtime::test {
namespace {

using engine::Ease;
using engine::GameObject;
using engine::Quat;
using engine::Transform;
using engine::TweenSystem;
using engine::Vec3;
using engine::World;

// The frame length the expectations count with. It is not passed to the world, so the frame counts
// below hold only while World steps 1/60 s by default.
constexpr float kDt = 1.0f / 60.0f;

void StepFrames(World& w, int frames) {
  for (int i = 0; i < frames; ++i) w.Step();
}

// The same rotation, whichever of the two signs each quaternion carries.
::testing::AssertionResult SameRotation(Quat a, Quat b) {
  // The dot product of two unit quaternions is the cosine of half the angle between them, and q
  // and -q are the same rotation, so the sign is dropped.
  const float d = std::abs(engine::Dot(a.Normalized(), b.Normalized()));
  // This lets through about 0.16 degrees: a half angle of sqrt(2e-6) = 0.0014 rad, doubled.
  if (d > 1 - 1e-6f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << engine::Angle(a, b) << " degrees";
}

// Members initialise in declaration order and each one is made from an earlier one, so world has
// to stay first and bike before t.
struct Fixture : ::testing::Test {
  World world;
  TweenSystem& tweens = TweenSystem::Of(world);
  GameObject& bike = world.CreateObject("Bike");
  Transform& t = bike.transform();
};

TEST(TweenSystemService, InstallsOnceOnFirstUse) {
  World world;
  // Has to run before the first Of call, since Of is what installs the service.
  EXPECT_EQ(world.GetService<TweenSystem>(), nullptr);
  TweenSystem& a = TweenSystem::Of(world);
  EXPECT_EQ(&a, &TweenSystem::Of(world));
  EXPECT_EQ(world.GetService<TweenSystem>(), &a);
}

// Literal Euler tweens: from the reported start angles, component by component, never the short way.
struct LiteralCase {
  const char* name;
  Vec3 start;     // set on the transform; the tween reads it back in [0, 360)
  Vec3 reported;  // what localEulerAngles() gives for `start`
  Vec3 target;
  float duration;
};

// Fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LiteralEuler : public Fixture, public ::testing::WithParamInterface<LiteralCase> {};

TEST_P(LiteralEuler, FollowsTheAnglesFrameByFrameAndLandsOnTheTarget) {
  const LiteralCase& c = GetParam();
  t.SetLocalEulerAngles(c.start);
  // Fatal checks, because the expected path below is built from the reported angles: with a wrong
  // start, the frame checks would fail for a misleading reason.
  ASSERT_NEAR(t.localEulerAngles().x, c.reported.x, 1e-3f);
  ASSERT_NEAR(t.localEulerAngles().y, c.reported.y, 1e-3f);
  tweens.LocalRotateLiteral(t, c.target, c.duration);
  // Rounded rather than truncated, as the float quotient can fall just below the whole number: 1.5
  // s must give 90 frames, not 89.
  const int frames = static_cast<int>(std::lround(c.duration / kDt));
  double elapsed = 0;
  // Stops one frame short of the end, which is checked on its own below.
  for (int f = 1; f < frames; ++f) {
    world.Step();
    elapsed += kDt;
    const float s = static_cast<float>(elapsed / c.duration);
    // For a start of -350, reported as 10, and a target of 0, half time expects a pitch of 5.
    const Vec3 expected = c.reported + (c.target - c.reported) * s;
    ASSERT_TRUE(SameRotation(t.localRotation(), Quat::Euler(expected))) << "frame " << f;
  }
  world.Step();
  // Compared without tolerance: the final frame must write the target itself, not an interpolation
  // that carries the rounding of summed frame times.
  EXPECT_EQ(t.localRotation(), Quat::Euler(c.target).Normalized()) << "the last frame lands exactly";
}

// The last case starts at -10, which reads back as 350, so reaching 0 takes 350 degrees instead of
// 10. The name function turns each case name into part of a test name, so names must be unique and
// plain alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Flips, LiteralEuler,
    ::testing::Values(LiteralCase{"UpFlip", {0, 0, 0}, {0, 0, 0}, {-350, 0, 0}, 1.0f},
                      LiteralCase{"RightFlipTwist", {0, 90, 0}, {0, 90, 0}, {-320, 360, 0}, 1.5f},
                      LiteralCase{"DownFlip", {0, 0, 0}, {0, 0, 0}, {360, 0, 0}, 1.0f},
                      LiteralCase{"BackToUprightAfterUpFlip", {-350, 0, 0}, {10, 0, 0}, {0, 0, 0}, 1.0f},
                      LiteralCase{"FromSlightNoseDownGoesTheLongWay", {-10, 0, 0}, {350, 0, 0}, {0, 0, 0}, 1.0f}),
    [](const ::testing::TestParamInfo<LiteralCase>& param) { return std::string(param.param.name); });

TEST_F(Fixture, UpFlipIsHalfwayAtHalfTimeAndPassesMinus90OnTime) {
  tweens.LocalRotateLiteral(t, {-350, 0, 0}, 1.0f);
  std::vector<float> offMinus90;
  for (int f = 1; f <= 30; ++f) {
    world.Step();
    offMinus90.push_back(engine::Angle(t.localRotation(), Quat::Euler(-90, 0, 0)));
  }
  EXPECT_TRUE(SameRotation(t.localRotation(), Quat::Euler(-175, 0, 0)));
  // Linear: -90 falls at 90/350 s, between frames 15 (-87.5) and 16 (-93.3).
  const auto closest = std::min_element(offMinus90.begin(), offMinus90.end()) - offMinus90.begin() + 1;
  // Frame 15 is 2.5 degrees off and frame 16 is 3.3 off, close enough that either is accepted.
  EXPECT_TRUE(closest == 15 || closest == 16) << closest;
  // Index 14 holds frame 15, since the first entry was pushed after frame 1.
  EXPECT_LT(offMinus90[14], 3.0f);
  // Frame 5 is at -350 * 5 / 60 = -29.2, about 61 degrees away from -90.
  EXPECT_GT(offMinus90[4], 50.0f) << "frame 5 is nowhere near -90";
}

TEST_F(Fixture, TwistDrivesYawLiterallyTo360) {
  t.SetLocalEulerAngles({0, 90, 0});
  tweens.LocalRotateLiteral(t, {-320, 360, 0}, 1.5f);
  StepFrames(world, 45);  // halfway: yaw 225, the long way round from 90, not back through 0
  EXPECT_TRUE(SameRotation(t.localRotation(), Quat::Euler(-160, 225, 0)));
  StepFrames(world, 45);
  // -320 and 40 are the same pitch, and yaw 360 is the same as 0.
  EXPECT_TRUE(SameRotation(t.localRotation(), Quat::Euler(40, 0, 0)));
  EXPECT_EQ(tweens.PlayingCount(), 0u);
}

// With headingNearStart only the heading goes to the whole turn nearest its
// start: a loop begun at 355 or 5 turns the heading 5 degrees, not 355.
TEST_F(Fixture, HeadingNearStartTakesTheShortWayForYawOnly) {
  struct Case {
    float startYaw;
    Vec3 target;
    float halfwayYaw;  // what the heading reads halfway
  } const cases[] = {
      {355, {-350, 0, 0}, 357.5f}, {5, {-350, 0, 0}, 2.5f}, {355, {-320, 360, 0}, 537.5f}, {5, {-320, 360, 0}, 182.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from yaw " << c.startYaw << " to " << c.target.y);
    t.SetLocalEulerAngles({0, c.startYaw, 0});
    tweens.LocalRotateLiteral(t, c.target, 1.0f, /*headingNearStart=*/true);
    StepFrames(world, 30);
    EXPECT_TRUE(SameRotation(t.localRotation(), Quat::Euler(c.target.x / 2, c.halfwayYaw, c.target.z / 2)));
    StepFrames(world, 30);
    EXPECT_EQ(tweens.PlayingCount(), 0u);
  }
}

TEST_F(Fixture, WorldRotationTakesTheShortWay) {
  GameObject& cam = world.CreateObject("Camera");
  cam.transform().SetEulerAngles({0, 350, 0});
  // From 350 to 10 the short way is 20 degrees through 0, so half time is at 0; a literal tween
  // would pass through 180.
  tweens.Rotate(cam.transform(), Vec3{0, 10, 0}, 1.0f);
  StepFrames(world, 30);
  EXPECT_TRUE(SameRotation(cam.transform().rotation(), Quat::Euler(0, 0, 0)));
  StepFrames(world, 30);
  EXPECT_TRUE(SameRotation(cam.transform().rotation(), Quat::Euler(0, 10, 0)));
}

TEST_F(Fixture, WorldRotationUnderARotatedParent) {
  GameObject& rig = world.CreateObject("Rig");
  rig.transform().SetEulerAngles({0, 90, 0});
  GameObject& cam = world.CreateObject("Camera", &rig);
  const Quat target = Quat::Euler(20, -30, 0);
  // The target is a world rotation, so the parent's 90 degrees of yaw must be taken out of what
  // the camera gets locally.
  tweens.Rotate(cam.transform(), target, 0.5f);
  StepFrames(world, 30);
  EXPECT_TRUE(SameRotation(cam.transform().rotation(), target));
}

TEST_F(Fixture, MoveIsLinearAndLandsExactly) {
  t.SetPosition({0, 1, 0});
  tweens.Move(t, {10, 1, -4}, 1.0f);
  StepFrames(world, 30);
  EXPECT_NEAR(t.position().x, 5.0f, 1e-3f);
  EXPECT_NEAR(t.position().z, -2.0f, 1e-3f);
  StepFrames(world, 30);
  EXPECT_EQ(t.position(), Vec3(10, 1, -4));
}

TEST_F(Fixture, LocalMoveUnderAMovedParent) {
  GameObject& parent = world.CreateObject("CoinsParent");
  parent.transform().SetPosition({100, 0, 0});
  GameObject& coin = world.CreateObject("Coin", &parent);
  // The parent's offset of 100 must not enter the tween; it shows up only in the world position at
  // the end.
  tweens.LocalMove(coin.transform(), {0, 8, 0}, 1.0f).SetEase(Ease::InOutQuad);
  StepFrames(world, 15);
  EXPECT_NEAR(coin.transform().localPosition().y, 8 * 0.125f, 2e-3f) << "InOutQuad at a quarter is 1/8";
  StepFrames(world, 45);
  EXPECT_EQ(coin.transform().localPosition(), Vec3(0, 8, 0));
  EXPECT_EQ(coin.transform().position(), Vec3(100, 8, 0));
}

TEST(Eases, EndsAreFixedAndHalvesAsExpected) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                 Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine}) {
    // Exact at both ends, because tweens are expected to land exactly on their targets.
    EXPECT_EQ(engine::ApplyEase(e, 0), 0.0f) << static_cast<int>(e);
    EXPECT_EQ(engine::ApplyEase(e, 1), 1.0f) << static_cast<int>(e);
    EXPECT_EQ(engine::ApplyEase(e, 2), 1.0f) << "clamped " << static_cast<int>(e);
  }
  EXPECT_NEAR(engine::ApplyEase(Ease::InOutQuad, 0.5f), 0.5f, 1e-6f);
  // The second half mirrors the first: 1 - 2 * 0.25 * 0.25 = 0.875.
  EXPECT_NEAR(engine::ApplyEase(Ease::InOutQuad, 0.75f), 0.875f, 1e-6f);
  EXPECT_NEAR(engine::ApplyEase(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
  EXPECT_NEAR(engine::ApplyEase(Ease::InQuad, 0.5f), 0.25f, 1e-6f);
}

TEST_F(Fixture, OnCompleteRunsOnceAndNotOnAPlainKill) {
  int done = 0;
  auto tw = tweens.Move(t, {1, 0, 0}, 0.5f).OnComplete([&] { ++done; });
  EXPECT_TRUE(tw.IsPlaying());
  // 0.5 s is 30 frames, so this stops one short of completion.
  StepFrames(world, 29);
  EXPECT_EQ(done, 0);
  world.Step();
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tw.IsPlaying());
  StepFrames(world, 60);
  tw.Kill(true);
  EXPECT_EQ(done, 1) << "an ended tween's handle does nothing";

  int killedDone = 0;
  // Starts from x = 1, where the first tween landed, which is why the position expected below is 1
  // + 4/6.
  auto plain = tweens.Move(t, {5, 0, 0}, 1.0f).OnComplete([&] { ++killedDone; });
  StepFrames(world, 10);
  plain.Kill();
  // Long enough for the tween to have finished had it still been running.
  StepFrames(world, 60);
  EXPECT_EQ(killedDone, 0);
  EXPECT_NEAR(t.position().x, 1 + 4 * (10.0f / 60), 1e-3f) << "a plain kill leaves it where it was";
}

TEST_F(Fixture, KillCompleteLandsAndRunsOnCompleteOnce) {
  int done = 0;
  auto tw = tweens.LocalRotateLiteral(t, {-350, 0, 0}, 1.0f).OnComplete([&] {
    ++done;
    tweens.Kill(bike, true);  // killing itself again from its own callback is harmless
  });
  StepFrames(world, 5);
  tw.Kill(true);
  // No frame is stepped after Kill(true), so the callback has to run inside that call.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(t.localRotation(), Quat::Euler(-350, 0, 0).Normalized());
  StepFrames(world, 60);
  EXPECT_EQ(done, 1);
}

TEST_F(Fixture, CompletionCanChainTheNextTween) {
  // A flip followed by the tween back upright, as the rider does it.
  bool upright = false;
  tweens.LocalRotateLiteral(t, {-350, 0, 0}, 1.0f).OnComplete([&] {
    // Made while the first tween is completing. It starts from -350, which reads back as 10, so it
    // has only 10 degrees to cover.
    tweens.LocalRotateLiteral(t, {0, 0, 0}, 1.0f).OnComplete([&] { upright = true; });
  });
  StepFrames(world, 60);
  EXPECT_TRUE(SameRotation(t.localRotation(), Quat::Euler(-350, 0, 0)));
  StepFrames(world, 30);
  EXPECT_TRUE(SameRotation(t.localRotation(), Quat::Euler(5, 0, 0))) << "back 10 degrees, halfway";
  StepFrames(world, 30);
  EXPECT_TRUE(upright);
  EXPECT_EQ(t.localRotation(), Quat::Identity());
}

TEST_F(Fixture, TimeScaleZeroFreezesTweensAndDelayedCalls) {
  int calls = 0;
  tweens.Move(t, {6, 0, 0}, 1.0f);
  tweens.DelayedCall(0.5f, [&] { ++calls; });
  tweens.DelayedCall(0.0f, [&] { ++calls; });
  // Set before the first step, so no frame has yet counted toward the tween or the delays.
  world.SetTimeScale(0);
  StepFrames(world, 600);
  EXPECT_EQ(t.position(), Vec3(0, 0, 0));
  EXPECT_EQ(calls, 0) << "not even a zero delay runs while time stands still";
  world.SetTimeScale(1);
  StepFrames(world, 30);
  EXPECT_EQ(calls, 2);
  // Half of 6 after 30 frames at normal speed: the 600 frozen frames added nothing.
  EXPECT_NEAR(t.position().x, 3.0f, 1e-3f);
}

TEST_F(Fixture, SlowTimeStretchesTweens) {
  world.SetTimeScale(0.8f);
  bool done = false;
  tweens.LocalRotateLiteral(t, {-320, 360, 0}, 1.5f).OnComplete([&] { done = true; });
  StepFrames(world, 112);  // 112 * 0.8 / 60 = 1.493 s of scaled time
  EXPECT_FALSE(done);
  // Frame 113 brings the scaled time to 1.507 s, past the 1.5 s duration.
  world.Step();
  EXPECT_TRUE(done);
}

TEST_F(Fixture, DestroyedTargetEndsItsTweensQuietly) {
  int done = 0;
  auto tw = tweens.Move(t, {1, 0, 0}, 1.0f).OnComplete([&] { ++done; });
  // Counts on updates during the first 10 frames, so the later checks compare with a saved count
  // instead of 0.
  tweens.LocalRotateLiteral(t, {-350, 0, 0}, 1.0f).OnUpdate([&] { ++done; });
  tweens.DelayedCall(
      0.5f, [&] { ++done; }, &bike);
  StepFrames(world, 10);
  const int before = done;
  // The delayed call was due at frame 30, so it is still pending here. From now on the checks use
  // the counter, the handle and the system, not bike or t.
  world.Destroy(bike);
  StepFrames(world, 120);
  EXPECT_EQ(done, before);
  EXPECT_FALSE(tw.IsPlaying());
  EXPECT_EQ(tweens.PlayingCount(), 0u);
  tw.Kill(true);  // the handle of a dead target's tween is inert
  EXPECT_EQ(done, before);
}

TEST_F(Fixture, TargetDestroyedByAnotherTweensCallback) {
  GameObject& coin = world.CreateObject("Coin");
  // Fires at frame 30, halfway through the coin's move, so the target disappears while the system
  // is running callbacks.
  tweens.DelayedCall(0.5f, [&] { world.Destroy(coin); });
  tweens.Move(coin.transform(), {0, 5, 0}, 1.0f);
  StepFrames(world, 90);
  EXPECT_EQ(world.Find("Coin"), nullptr);
  EXPECT_EQ(tweens.PlayingCount(), 0u);
}

TEST_F(Fixture, KillByTargetLeavesOthersRunning) {
  GameObject& other = world.CreateObject("Other");
  tweens.Move(t, {1, 0, 0}, 1.0f);
  tweens.LocalRotate(t, Quat::Euler(0, 90, 0), 1.0f);
  auto keep = tweens.Move(other.transform(), {1, 0, 0}, 1.0f);
  EXPECT_TRUE(tweens.IsTweening(bike));
  // The return value is the number of tweens ended: the move and the rotation, but not the other
  // object's.
  EXPECT_EQ(tweens.Kill(bike), 2);
  EXPECT_FALSE(tweens.IsTweening(bike));
  EXPECT_TRUE(keep.IsPlaying());
  StepFrames(world, 60);
  EXPECT_EQ(t.position(), Vec3(0, 0, 0));
  EXPECT_EQ(other.transform().position(), Vec3(1, 0, 0));
}

// In frame makeAt, starts one TweenSystem delayed call and one named Schedule with the same delay,
// and records the frame in which each fires.
struct CallRecorder : engine::Component {
  std::vector<uint64_t> frames;
  uint64_t makeAt = 0;
  float delay = 1.0f;
  void Update() override {
    if (time().frameCount != makeAt) return;
    TweenSystem::Of(world()).DelayedCall(
        delay, [this] { frames.push_back(time().frameCount); }, this);
    // The added 1000 tells this entry from the delayed call's, as both go into the same list.
    Schedule("named", delay, [this] { frames.push_back(1000 + time().frameCount); });
  }
};

TEST(DelayedCall, CountsFramesLikeANamedSchedule) {
  World world;
  auto& rec = world.CreateObject("Recorder").AddComponent<CallRecorder>();
  rec.makeAt = 10;
  StepFrames(world, 100);
  EXPECT_THAT(rec.frames, ::testing::ElementsAre(70u, 1070u)) << "made in frame 10, 1 s later is frame 70";

  std::vector<uint64_t> fired;
  TweenSystem& tweens = TweenSystem::Of(world);
  // The world has already run 100 frames, so firing times are counted from here.
  const uint64_t now = world.time().frameCount;
  for (float d : {0.0f, 0.5f, 0.25f})
    tweens.DelayedCall(d, [&fired, &world, now] { fired.push_back(world.time().frameCount - now); });
  StepFrames(world, 40);
  // Ordered by due time, not by creation, and a zero delay still waits for the next frame.
  EXPECT_THAT(fired, ::testing::ElementsAre(1u, 15u, 30u));
}

TEST(DelayedCall, DiesWithItsOwnerComponent) {
  World world;
  GameObject& o = world.CreateObject("Owner");
  auto& rec = o.AddComponent<CallRecorder>();
  int runs = 0;
  TweenSystem::Of(world).DelayedCall(
      0.5f, [&] { ++runs; }, &rec);
  // Destroys the component alone; its object stays, so the call must be tied to the component
  // itself.
  world.Destroy(rec);
  StepFrames(world, 60);
  EXPECT_EQ(runs, 0);
}

TEST(DelayedCall, OwnerlessCallsEndAtASceneUnloadOwnedOnesByTheirOwner) {
  World world;
  TweenSystem& tweens = TweenSystem::Of(world);
  int runs = 0;
  auto ownerless = tweens.DelayedCall(1.0f, [&] { ++runs; });
  GameObject& keeper = world.CreateObject("AdsCaller");
  world.DontDestroyOnLoad(keeper);
  auto kept = tweens.DelayedCall(
      1.0f, [&] { runs += 10; }, &keeper);
  // Called directly, so the effect on pending calls is seen without loading a scene.
  tweens.BeforeSceneUnload();
  EXPECT_FALSE(ownerless.IsPlaying());
  EXPECT_TRUE(kept.IsPlaying());
  StepFrames(world, 60);
  // The ownerless call would add 1 and the owned one 10, so the sum shows which of them ran.
  EXPECT_EQ(runs, 10);
}

TEST_F(Fixture, DelayReadsStartValuesWhenTheTweenStarts) {
  auto tw = tweens.Move(t, {10, 0, 0}, 1.0f).SetDelay(0.5f);
  StepFrames(world, 10);
  t.SetPosition({4, 0, 0});  // moved during the delay: the tween starts from here
  StepFrames(world, 20);
  EXPECT_EQ(t.position(), Vec3(4, 0, 0));
  EXPECT_NEAR(tw.Elapsed(), 0, 1e-6f);
  StepFrames(world, 30);
  // Halfway from 4 to 10. A start value read at creation would give 5 instead.
  EXPECT_NEAR(t.position().x, 7.0f, 1e-3f);
  StepFrames(world, 30);
  EXPECT_EQ(t.position(), Vec3(10, 0, 0));
}

TEST_F(Fixture, BadDurationsAndThrowingCallbacksAreLoggedNotFatal) {
  // Must exist before the calls whose messages it is to capture.
  engine::LogCapture log;
  bool after = false;
  tweens.Move(t, {1, 0, 0}, std::nanf("")).OnComplete([] { throw std::runtime_error("boom"); });
  tweens.DelayedCall(-1.0f, [&] { after = true; });
  world.Step();
  EXPECT_EQ(t.position(), Vec3(1, 0, 0)) << "a bad duration acts as 0";
  // The exception from the move's callback does not stop the delayed call in the same step, and a
  // negative delay is due at once.
  EXPECT_TRUE(after);
  EXPECT_TRUE(log.Contains("given duration nan")) << ::testing::PrintToString(log.Lines());
  EXPECT_TRUE(log.Contains("OnComplete of a move tween on 'Bike' threw: boom"));
}

TEST(TweenHandle, OutlivesItsWorld) {
  // Declared outside the block so that it is still alive after the world and its tween system are
  // gone.
  engine::Tween tw;
  {
    World world;
    GameObject& o = world.CreateObject("O");
    tw = TweenSystem::Of(world).Move(o.transform(), {1, 0, 0}, 1.0f);
    EXPECT_TRUE(tw.IsPlaying());
  }
  EXPECT_FALSE(tw.IsPlaying());
  tw.Kill(true);
  // Setters on a dead handle must still return something that can be chained.
  tw.SetEase(Ease::OutQuad).OnComplete([] {});
}

}  // namespace
}  // namespace airtime::test
