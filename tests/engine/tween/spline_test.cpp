/*
 * Checks the curve first and then the component that rides it. The curve tests ask a Spline for
 * points, directions and lengths by distance; the mover tests step a World frame by frame and
 * compare the bike's position with that same curve. They share one set of control points and one
 * frame time, from which expected distances and frame counts are worked out. The fixture sets the
 * spline before the start position, because a position is a share of the spline's length.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/spline_mover.h"

namespace airtime::test {
namespace {

using engine::GameObject;
using engine::Spline;
using engine::SplineMover;
using engine::Vec3;
using engine::World;

// Has to equal the time World::Step advances, since expected distances are computed from it: at
// speed 12 a frame covers 0.2 units.
constexpr float kDt = 1.0f / 60.0f;

// A ramp that swings left and right while it climbs: tight and gentle bends.
const std::vector<Vec3> kCurvy = {{0, 0, 0}, {4, 1, 6}, {0, 2, 12}, {-5, 2, 15}, {-6, 3, 22}, {0, 3, 26}};

void StepFrames(World& w, int frames) {
  for (int i = 0; i < frames; ++i) w.Step();
}

TEST(SplineCurve, PassesThroughItsControlPointsInOrder) {
  for (bool closed : {false, true}) {
    Spline s(kCurvy, closed);
    ASSERT_TRUE(s.valid());
    float last = -1;
    for (size_t i = 0; i < kCurvy.size(); ++i) {
      const float d = s.DistanceOfPoint(i);
      EXPECT_GT(d, last) << "point " << i;
      last = d;
      EXPECT_LT(engine::Distance(s.PointAtDistance(d), kCurvy[i]), 1e-4f) << "point " << i << " closed " << closed;
    }
    // The full length leads back to the first point on a closed spline and to the last point on an
    // open one.
    EXPECT_LT(engine::Distance(s.PointAtDistance(s.length()), closed ? kCurvy.front() : kCurvy.back()), 1e-4f);
    float chords = 0;
    for (size_t i = 1; i < kCurvy.size(); ++i) chords += engine::Distance(kCurvy[i - 1], kCurvy[i]);
    if (!closed) {
      EXPECT_GE(s.length(), chords) << "a curve is never shorter than its chords";
    }
  }
}

TEST(SplineCurve, TwoPointsMakeAStraightLine) {
  Spline s({{0, 0, 0}, {10, 0, 0}});
  EXPECT_NEAR(s.length(), 10.0f, 1e-3f);
  for (float d : {0.0f, 2.5f, 5.0f, 9.0f}) {
    EXPECT_NEAR(s.PointAtDistance(d).x, d, 1e-3f);
    EXPECT_NEAR(s.DirectionAtDistance(d).x, 1.0f, 1e-4f);
  }
  EXPECT_EQ(s.PointAtDistance(-3), Vec3(0, 0, 0)) << "clamped at the start";
  EXPECT_NEAR(s.PointAtDistance(50).x, 10.0f, 1e-4f) << "clamped at the end";
  EXPECT_NEAR(s.PointAt(0.5f).x, 5.0f, 1e-3f);
}

TEST(SplineCurve, TooFewPointsIsInvalidButSafe) {
  // No points, one point, and the same point twice: duplicates count once, so the last case has
  // too few as well. Queries then return the first point, or the origin if there is none.
  for (const std::vector<Vec3>& pts : std::vector<std::vector<Vec3>>{{}, {{1, 2, 3}}, {{1, 2, 3}, {1, 2, 3}}}) {
    Spline s(pts);
    EXPECT_FALSE(s.valid());
    EXPECT_EQ(s.length(), 0.0f);
    EXPECT_EQ(s.PointAtDistance(5), pts.empty() ? Vec3{} : pts.front());
    EXPECT_EQ(s.DistanceOfPoint(7), 0.0f);
  }
  EXPECT_FALSE(Spline({{0, 0, 0}, {1, 0, 0}}, true).valid()) << "a closed spline needs three points";
}

TEST(SplineCurve, FromActiveChildrenInOrder) {
  World world;
  GameObject& holder = world.CreateObject("spineController");
  holder.transform().SetPosition({0, 0, 100});
  for (int i = 0; i < 4; ++i) {
    GameObject& p = world.CreateObject("p" + std::to_string(i), &holder);
    p.transform().SetLocalPosition({0, 0, static_cast<float>(i * 5)});
    // The third child, at z = 110, is switched off, so the expected points jump from 105 to 115.
    // They are world positions: the holder's 100 plus each local offset.
    if (i == 2) p.SetActive(false);
  }
  Spline s = Spline::FromChildren(holder.transform());
  EXPECT_THAT(s.points(), ::testing::ElementsAre(Vec3(0, 0, 100), Vec3(0, 0, 105), Vec3(0, 0, 115)));
}

// Member order matters: `bike` lives in `world` and `mover` on `bike`, so they must be initialised
// in this sequence.
struct MoverFixture : ::testing::Test {
  World world;
  GameObject& bike = world.CreateObject("Bike");
  SplineMover& mover = bike.AddComponent<SplineMover>();
  int ends = 0;
  void SetUp() override {
    mover.SetSpline(Spline(kCurvy));
    mover.speed = 12;
    mover.onEndReached = [this] { ++ends; };
    mover.SetPosition(0);
  }
};

TEST_F(MoverFixture, RidesAtConstantSpeedThroughEveryControlPoint) {
  Vec3 prev = bike.transform().position();
  std::vector<float> nearest;
  for (const Vec3& c : kCurvy) nearest.push_back(engine::Distance(prev, c));
  EXPECT_EQ(prev, kCurvy.front()) << "position 0 places it at the start";
  const float step = mover.speed * kDt;
  // Rounding down and taking one off stops the ride short of the end, so the end callback must
  // stay silent.
  const int frames = static_cast<int>(mover.spline().length() / step) - 1;
  for (int f = 0; f < frames; ++f) {
    world.Step();
    const Vec3 p = bike.transform().position();
    // The straight distance between two frames is slightly shorter than the arc ridden, hence the
    // 2% tolerance.
    EXPECT_NEAR(engine::Distance(prev, p), step, step * 0.02f) << "frame " << f;
    for (size_t i = 0; i < kCurvy.size(); ++i) nearest[i] = std::min(nearest[i], engine::Distance(p, kCurvy[i]));
    prev = p;
  }
  // Frames lie one step apart, so some frame comes within half a step of a control point: 0.51 *
  // 0.2 = 0.102 units. The last point is left out because the ride stops before it.
  for (size_t i = 0; i + 1 < kCurvy.size(); ++i) EXPECT_LE(nearest[i], step * 0.51f) << "point " << i;
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(mover.reachedEnd());
}

TEST_F(MoverFixture, FacesAlongTheCurve) {
  StepFrames(world, 40);
  const Vec3 dir = mover.spline().DirectionAtDistance(mover.distance());
  EXPECT_GT(engine::Dot(bike.transform().forward(), dir), 0.9999f);
  EXPECT_GT(bike.transform().up().y, 0.5f) << "kept upright";
}

TEST_F(MoverFixture, ReportsTheEndExactlyOnceAndStaysThere) {
  const int frames = static_cast<int>(std::ceil(mover.spline().length() / (mover.speed * kDt)));
  StepFrames(world, frames - 2);
  EXPECT_EQ(ends, 0);
  // Brings the total to `frames` + 1, one more than the length needs, so rounding cannot leave the
  // ride just short.
  StepFrames(world, 3);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(mover.reachedEnd());
  EXPECT_FLOAT_EQ(mover.position(), 1.0f);
  StepFrames(world, 120);
  EXPECT_EQ(ends, 1);
  EXPECT_LT(engine::Distance(bike.transform().position(), kCurvy.back()), 1e-4f);

  mover.SetPosition(0.9f);  // a new ride may end again
  EXPECT_FALSE(mover.reachedEnd());
  StepFrames(world, frames);
  EXPECT_EQ(ends, 2);
}

TEST_F(MoverFixture, EndCallbackMayDisableTheMover) {
  // A spline ride's end hands the bike back: the mover switches itself off.
  mover.onEndReached = [this] {
    ++ends;
    mover.SetEnabled(false);
  };
  // 600 frames would cover 120 units, while the chords of the curve add up to about 35, so the
  // mover has ample time to report a second end.
  StepFrames(world, 600);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(mover.enabled());
}

// Tries the three ways of stopping one after another; the distance must stay exactly equal, not
// just close.
TEST_F(MoverFixture, StandsStillWhileDisabledInactiveOrPaused) {
  StepFrames(world, 10);
  const float d = mover.distance();
  const Vec3 p = bike.transform().position();
  mover.SetEnabled(false);
  StepFrames(world, 60);
  bike.SetActive(false);
  mover.SetEnabled(true);
  StepFrames(world, 60);
  bike.SetActive(true);
  world.SetTimeScale(0);
  StepFrames(world, 60);
  EXPECT_EQ(mover.distance(), d);
  EXPECT_EQ(bike.transform().position(), p);
  world.SetTimeScale(1);
  world.Step();
  // One step and no more: time spent stopped is not made up.
  EXPECT_NEAR(mover.distance(), d + mover.speed * kDt, 1e-4f);
}

TEST_F(MoverFixture, LoopsRoundAClosedSplineOncePerLap) {
  mover.SetSpline(Spline(kCurvy, true));
  mover.loop = true;
  const float lap = mover.spline().length() / mover.speed;
  // Two and a half laps pass the end twice and finish halfway round. Cutting off the partial frame
  // loses under 0.2 units of a lap of over 60, well within the 0.01 tolerance.
  StepFrames(world, static_cast<int>(lap * 2.5f / kDt));
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(mover.reachedEnd());
  EXPECT_NEAR(mover.position(), 0.5f, 0.01f);
}

TEST_F(MoverFixture, NegativeSpeedRidesBackToTheStart) {
  mover.SetPosition(1.0f);
  mover.speed = -30;
  // 120 frames at -30 would go back 60 units, more than the curve has, so the ride is held at 0
  // and the start counts as its end.
  StepFrames(world, 120);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(mover.distance(), 0.0f);
  EXPECT_LT(engine::Distance(bike.transform().position(), kCurvy.front()), 1e-4f);
}

TEST(SplineMoverInput, AnInvalidSplineIsLoggedAndRidesNothing) {
  engine::LogCapture log;
  World world;
  GameObject& bike = world.CreateObject("Bike");
  bike.transform().SetPosition({3, 3, 3});
  auto& mover = bike.AddComponent<SplineMover>();
  mover.SetSpline(Spline({{1, 1, 1}}));
  // Placing the bike on an invalid spline must leave it where it was, not send it to the lone
  // point or the origin.
  mover.SetPosition(0.5f);
  StepFrames(world, 10);
  EXPECT_EQ(bike.transform().position(), Vec3(3, 3, 3));
  EXPECT_TRUE(log.Contains("SplineMover on 'Bike': the spline has 1 distinct point(s) and needs 2"))
      << ::testing::PrintToString(log.Lines());
}

}  // namespace
}  // namespace airtime::test
