#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/spline_mover.h"
#include "engine/ui/animator.h"
#include "engine/ui/renderer.h"
#include "engine/vehicles/bike_animation_rig.h"
#include "game/stunt/add_force.h"
#include "game/stunt/animation_handler.h"
#include "game/stunt/jump_cam_handler.h"
#include "game/stunt/look_at_target.h"
#include "tests/game/stunt/stunt_fixture.h"

namespace airtime::test {
namespace {

Keys CareerLevel(int level) { return {{"CurrentLevel", level}, {"SelectedVehicle", 4}}; }

void MoveBike(StuntGame& g, engine::Vec3 to) { g.bike().transform().SetPosition(to); }

// at() throws on an index past the path's end instead of reading beyond it.
engine::Vec3 PointPosition(StuntGame& g, size_t index) { return g.rider().path.at(index)->transform().position(); }

// Compares rotations, not Euler numbers, so angles a full turn apart count as equal: -350 degrees
// about an axis matches 10.
float AngleTo(const engine::GameObject& o, engine::Vec3 euler) {
  return engine::Angle(o.transform().rotation(), engine::Quat::Euler(euler));
}

// The path is every child of the active level's checkpoint group, and the rider first heads for
// point 0.
TEST(StuntRider, FindsTheManagerAndThePathOfTheActiveLevel) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  PlayerScript& rider = g.rider();
  EXPECT_EQ(rider.managerScript.Get(), &g.manager());
  EXPECT_EQ(rider.PathGroup, g.record().checkpoints);
  ASSERT_FALSE(rider.path.empty());
  EXPECT_EQ(rider.path.size(), g.record().checkpoints->children().size());
  EXPECT_EQ(rider.Target, rider.path[0]);
  EXPECT_EQ(PlayerScript::Instance.Get(), &rider);
  EXPECT_EQ(rider.BikeScript.Get(), &g.controller());
}

// Walks the bike through the whole path. With six points there are four markers: reaching point 3
// leaves only marker 3 on, and points 4 and 5 leave none.
TEST(StuntRider, PathPointsSwitchTheMarkersAndTheLastPointIsOnlyATarget) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  g.HoldStill();
  PlayerScript& rider = g.rider();
  const auto& markers = g.record().CheckPointsArea;
  const int count = static_cast<int>(rider.path.size());
  ASSERT_EQ(static_cast<int>(markers.size()), count - 2);
  MoveBike(g, PointPosition(g, 0));
  g.game->Frames(1);
  EXPECT_EQ(rider.counter, 1);
  EXPECT_TRUE(IsActive(markers[0])) << "reaching point 0 switches no marker";
  for (int point = 1; point < count; ++point) {
    MoveBike(g, PointPosition(g, static_cast<size_t>(point)));
    g.game->Frames(1);
    // The counter names the next target and stops at the last index: with six points, reaching
    // point 4 gives 5, and reaching point 5 still gives 5.
    const int expectedCounter = std::min(point + 1, count - 1);
    EXPECT_EQ(rider.counter, expectedCounter) << "point " << point;
    for (int m = 0; m < count - 2; ++m)
      EXPECT_EQ(IsActive(markers[static_cast<size_t>(m)]), m == point && point < count - 2)
          << "marker " << m << " after point " << point;
  }
  EXPECT_EQ(rider.Target, rider.path.back());
}

TEST(StuntRider, RespawnPutsTheBikeOnTheLastReachedPoint) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  g.Float();
  engine::GameObject& point0 = *g.rider().path[0];
  // The turned point shows that a respawn takes over the point's rotation as well as its position.
  point0.transform().SetLocalEulerAngles({0, 30, 0});
  MoveBike(g, point0.transform().position());
  g.game->Frames(1);
  ASSERT_EQ(g.rider().counter, 1);
  // Position, tilt and velocity are all disturbed, so each check below needs the respawn to have
  // reset its own value.
  MoveBike(g, {5, 3, 50});
  g.bike().transform().SetEulerAngles({0, 0, 80});
  g.body().SetVelocity({1, 2, 3});
  ASSERT_TRUE(g.game->Click("ResetCar"));
  ExpectNear(g.bike().transform().position(), point0.transform().position());
  EXPECT_LT(engine::Angle(g.bike().transform().rotation(), point0.transform().rotation()), 0.01f);
  ExpectNear(g.body().velocity(), engine::Vec3::Zero());
  // The rig jumps with the bike, its camera home on it.
  const engine::BikeCameraRig& rig = *g.manager().BikeCam;
  EXPECT_EQ(g.manager().RigCamera()->transform().localPosition(), engine::Vec3::Zero());
  // The rig stands off by its distance along the ground and its height above it, so the straight
  // line between them is the hypotenuse.
  EXPECT_NEAR(engine::Distance(rig.transform().position(), point0.transform().position()),
              std::hypot(rig.distance, rig.height), 1e-3f);
}

TEST(StuntRider, RespawnBeforeAnyPointGoesBackToTheSpawnFacingTheCourse) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  g.Float();
  MoveBike(g, {2, 1, 5});
  g.body().SetVelocity({0, 0, 9});
  g.EnterNew("collider");
  const engine::Transform& spawn = g.manager().spawnPoint->transform();
  ExpectNear(g.bike().transform().position(), spawn.position());
  EXPECT_LT(engine::Angle(g.bike().transform().rotation(), spawn.rotation()), 0.1f);
  ExpectNear(g.body().velocity(), engine::Vec3::Zero());
}

TEST(StuntRider, ABikeFarBelowTheCourseComesBackWithoutAFallZone) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  g.Float();
  MoveBike(g, g.manager().spawnPoint->transform().position() + engine::Vec3{300, -200, 0});
  g.game->Frames(1);
  ExpectNear(g.bike().transform().position(), g.manager().spawnPoint->transform().position());
}

// The same "collider" zone as in the previous test, but with point 0 reached first, so the bike is
// moved back to it.
TEST(StuntRider, AFallZoneRespawns) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  g.HoldStill();
  MoveBike(g, PointPosition(g, 0));
  g.game->Frames(1);
  MoveBike(g, {0, -19, 80});
  g.EnterNew("collider");
  ExpectNear(g.bike().transform().position(), PointPosition(g, 0));
}

// Free ride has no reached path point: a fall off the ground puts the bike on
// the course point nearest where it last had a wheel down.
TEST(StuntRider, AFreeRideFallOffTheGroundIsBroughtBackToTheCourse) {
  StuntGame g("FreeMode");
  g.Begin();
  g.world().input().autopilot = true;
  g.game->Seconds(8);
  // The bike may be in the air after eight seconds, so the ride goes on for up to 600 frames until
  // a wheel is down. The position read next is then a true last place on the ground.
  for (int frame = 0; frame < 600 && !g.controller().grounded; ++frame) g.game->Frames(1);
  g.world().input().autopilot = false;
  ASSERT_TRUE(g.controller().grounded);
  const engine::Vec3 lastOnTheGround = g.bike().transform().position();
  // Beyond the ground's east edge, riding away from it.
  g.bike().transform().SetPositionAndRotation({200, 3, lastOnTheGround.z}, engine::Quat::Euler(0, 90, 0));
  g.body().SetVelocity({30, 0, 0});
  // Leaves time both to fall past the edge and to be brought back.
  g.game->Seconds(4);
  const engine::Vec3 at = g.bike().transform().position();
  EXPECT_GT(at.y, -1) << "back on the course, not falling: " << engine::ToString(at);
  EXPECT_LT(engine::Distance(at, lastOnTheGround), 60) << "the course point nearest the last place on the ground";
  // The bike left at 30, so a low speed shows that the return also stopped it.
  EXPECT_LT(g.body().velocity().Length(), 3);
}

TEST(StuntRider, TheSpeedEffectIsOnAboveTenUnitsPerSecond) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  g.Float();
  // The limit is strict: exactly 10 is off and 10.01 is on. The last row checks that the effect
  // goes off again once the bike slows.
  for (auto [speed, on] : std::vector<std::pair<float, bool>>{{10.0f, false}, {10.01f, true}, {3.0f, false}}) {
    g.body().SetVelocity({0, 0, speed});
    g.game->Frames(1);
    EXPECT_EQ(IsActive(g.rider().BoostParticles), on) << speed;
  }
}

TEST(StuntRider, AForceZonePushesRelativeToTheBike) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  g.Float();
  // Turned 90 degrees, the bike's forward axis is world +x, so a zone force of 6 along local z
  // must show up as 6 * dt on x.
  g.bike().transform().SetEulerAngles({0, 90, 0});
  g.game->Frames(1);  // the body takes up the new heading in a step
  engine::GameObject& zone = g.MakeZone("force");
  zone.AddComponent<AddForce>().force = {0, 0, 6};
  g.Enter(zone);
  g.game->Frames(1);
  const float dt = g.world().time().fixedDeltaTime;
  ExpectNear(g.body().velocity(), {6 * dt, 0, 0}, 1e-4f);
  g.game->Frames(1);
  ExpectNear(g.body().velocity(), {6 * dt, 0, 0}, 1e-4f);  // once, on entry
}

// The flip has stages: the loop's tween is done by 1 s, the bike starts to settle by 1.5 s and is
// upright again by 2.6 s. Startfliping is not set during the loop itself but marks the wait for a
// landing.
TEST(StuntFlips, TheLoopTurnsToItsAbsoluteAngleThenBackUpright) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  g.HoldStill();
  // In the air the landing check cannot finish, so the flag is still set when the test reads it.
  g.controller().grounded = false;
  g.EnterNew("flip");
  g.game->Seconds(1);
  EXPECT_LT(AngleTo(g.bike(), {-350, 0, 0}), 0.5f);
  EXPECT_FALSE(g.rider().Startfliping);
  g.game->Seconds(0.5);
  EXPECT_TRUE(g.rider().Startfliping) << "1.5 s after the start the bike settles and the landing check waits";
  g.game->Seconds(1.1);
  EXPECT_LT(AngleTo(g.bike(), {0, 0, 0}), 0.5f);
}

TEST(StuntFlips, TheTwistRunsAtTimeScaleEightTenthsForTwoAndAHalfScaledSeconds) {
  StuntGame g("FreeMode");
  g.Begin();
  g.HoldStill();
  // On the ground from the start, so the landing check can end and clear Startfliping before the
  // last checks.
  g.controller().grounded = true;
  g.EnterNew("flip3");
  EXPECT_FLOAT_EQ(g.world().timeScale(), 0.8f);
  g.game->Frames(185);  // 2.47 s of scaled time
  EXPECT_FLOAT_EQ(g.world().timeScale(), 0.8f);
  // At 60 frames a second and scale 0.8, 190 frames make 2.53 s of scaled time, just past the 2.5
  // s at which normal speed returns.
  g.game->Frames(5);
  EXPECT_FLOAT_EQ(g.world().timeScale(), 1.0f);
  g.game->Seconds(3);
  EXPECT_FALSE(g.rider().Startfliping);
  EXPECT_EQ(g.Key(kTotalPoints), -1) << "the twist never pays coins";
  EXPECT_LT(AngleTo(g.bike(), {0, 0, 0}), 0.5f);
}

TEST(StuntFlips, TheBackwardLoopHasNoZoneButFlipsWhenCalled) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  g.HoldStill();
  OldBikeFlag::Of(g.world()).showOldBike = true;  // not tested by this flip
  g.rider().RotateDownBike();
  g.game->Seconds(0.5);
  EXPECT_LT(AngleTo(g.bike(), {180, 0, 0}), 0.5f);
  g.game->Seconds(1);
  EXPECT_TRUE(g.rider().Startfliping);
}

struct CoinCase {
  const char* name;
  const char* scene;
  Keys keys;
  bool crash;
  int32_t coins;  // -1: "TotalPoints" never written
  // Kept apart from coins because the stored total may start above zero: 40 stays 40 after a crash
  // and becomes 140 after a clean landing.
  bool paid;
};

class FlipCoins : public ::testing::TestWithParam<CoinCase> {};

// Follows a flip through its landing: the flag stays set while the bike is airborne, clears in the
// first frame on the ground, and the coins are decided within the next second.
TEST_P(FlipCoins, ACleanLandingInFreeRidePaysACoin) {
  const CoinCase& c = GetParam();
  StuntGame g(c.scene, c.keys);
  g.Begin();
  g.HoldStill();
  g.controller().grounded = false;
  g.EnterNew("flip");
  g.game->Seconds(1.5);
  ASSERT_TRUE(g.rider().Startfliping);
  g.game->Seconds(0.5);
  EXPECT_TRUE(g.rider().Startfliping) << "the landing check waits for the ground";
  g.controller().grounded = true;
  g.game->Frames(1);
  EXPECT_FALSE(g.rider().Startfliping);
  // The crash comes after the flag has cleared and still cancels the pay, so a landing counts as
  // clean only if the bike stays up for a while.
  if (c.crash) g.controller().crash = true;
  g.game->Seconds(1);
  EXPECT_EQ(g.Key(kTotalPoints), c.coins);
  const bool paid = c.paid;
  if (g.manager().FreeMode) {
    // The label starts from 0, not from the stored total: a paid flip shows 100 while the key goes
    // from 40 to 140.
    EXPECT_EQ(g.game->TextOf("Coins"), paid ? "100" : "0");
  }
  // The search covers inactive objects too, so an unpaid landing must not have created the icon at
  // all.
  EXPECT_EQ(g.world().FindIncludingInactive("CoinIcon") != nullptr, paid);
}

INSTANTIATE_TEST_SUITE_P(
    Landings, FlipCoins,
    ::testing::Values(CoinCase{"FreeRideClean", "FreeMode", {{"TotalPoints", 40}}, false, 140, true},
                      CoinCase{"FreeRideCrash", "FreeMode", {{"TotalPoints", 40}}, true, 40, false},
                      CoinCase{"CareerClean", "2", {{"CurrentLevel", 5}, {"SelectedVehicle", 4}}, false, -1, false}),
    [](const ::testing::TestParamInfo<CoinCase>& row) { return std::string(row.param.name); });

// Label and stored total grow separately by the same 100: the label goes from 250 to 350, while
// the key, never written before, becomes 100.
TEST(FlipCoins, TheCounterLabelAddsToWhatItShows) {
  StuntGame g("FreeMode");
  g.Begin();
  g.HoldStill();
  g.rider().CoinText->text = "250";
  g.controller().grounded = true;
  g.EnterNew("flip");
  // Covers the 1.5 s until the bike settles and the second the landing check takes; the bike is
  // grounded, so there is no wait in between.
  g.game->Seconds(3);
  EXPECT_EQ(g.game->TextOf("Coins"), "350");
  EXPECT_EQ(g.Key(kTotalPoints), 100);
}

struct TrickCase {
  const char* tag;
  const char* parameter;
};

class Tricks : public ::testing::TestWithParam<TrickCase> {};

// During a trick the rig's hold on hands and feet is switched off, and it must come back when the
// animator parameter clears. Checks at 1.9 s and 2.1 s bracket the two seconds.
TEST_P(Tricks, LetGoForTwoSecondsAndPayNothing) {
  StuntGame g("FreeMode");
  g.Begin();
  engine::GameObject& rider = *g.rider().Character;
  auto& rig = *rider.GetComponent<engine::BikeAnimationRig>();
  auto& animator = *rider.GetComponent<engine::Animator>();
  g.EnterNew(GetParam().tag);
  EXPECT_TRUE(animator.GetBool(GetParam().parameter));
  EXPECT_FALSE(rig.useHands);
  EXPECT_FALSE(rig.useFoot);
  g.game->Seconds(1.9);
  EXPECT_TRUE(animator.GetBool(GetParam().parameter));
  g.game->Seconds(0.2);
  EXPECT_FALSE(animator.GetBool(GetParam().parameter));
  EXPECT_TRUE(rig.useHands);
  EXPECT_TRUE(rig.useFoot);
  EXPECT_EQ(g.Key(kTotalPoints), -1);
}

// The tags skip flip3, which starts the twist and not a rider trick.
INSTANTIATE_TEST_SUITE_P(Zones, Tricks,
                         ::testing::Values(TrickCase{"flip2", "stunt1"}, TrickCase{"flip4", "stunt2"},
                                           TrickCase{"flip5", "stunt3"}, TrickCase{"flip6", "stunt4"}));

TEST(OldBikeFlag, StopsFlipsAndTricksAndTurnsOldBikeZonesIntoThePanel) {
  StuntGame g("FreeMode");
  g.Begin();
  g.HoldStill();
  OldBikeFlag::Of(g.world()).showOldBike = true;
  auto& animator = *g.rider().Character->GetComponent<engine::Animator>();
  for (const char* tag : {"flip", "flip3", "flip2", "flip4", "flip5", "flip6"}) g.EnterNew(tag);
  EXPECT_FLOAT_EQ(g.world().timeScale(), 1.0f);
  EXPECT_FALSE(animator.GetBool("stunt1"));
  g.game->Seconds(2);
  EXPECT_LT(AngleTo(g.bike(), {0, 0, 0}), 0.01f);
  EXPECT_FALSE(g.rider().Startfliping);
  g.EnterNew("oldbike");
  EXPECT_TRUE(g.game->IsActive("oldBikePanel"));
  g.game->Frames(1);
  EXPECT_EQ(g.world().timeScale(), 0) << "the panel's first showing stops time";
}

// With the flag clear, the zone works like a fall zone and sends the bike back to point 0.
TEST(OldBikeFlag, WhenClearAnOldBikeZoneRespawns) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  g.HoldStill();
  MoveBike(g, PointPosition(g, 0));
  g.game->Frames(1);
  MoveBike(g, {0, 4, 90});
  g.EnterNew("oldbike");
  EXPECT_FALSE(g.game->IsActive("oldBikePanel"));
  ExpectNear(g.bike().transform().position(), PointPosition(g, 0));
}

// The pair holds freeze first, then push: whether the ride's end clears the bike's velocity, and
// whether it then drives the bike forward.
class SplineRide : public ::testing::TestWithParam<std::pair<bool, bool>> {};

TEST_P(SplineRide, CarriesTheBikeAndHandsBackAtTheEnd) {
  const auto [freeze, push] = GetParam();
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  g.Float();
  // The controller must be on beforehand, since its going off and on again marks the start and end
  // of the ride.
  g.controller().SetEnabled(true);
  engine::GameObject& holder = g.world().CreateObject("RideSpline");
  // A straight 20 m ride: at speed 20 it takes about a second, so after half a second the bike is
  // near z = 30, well past the 25 checked below.
  g.world().CreateObject("A", &holder).transform().SetPosition({0, 30, 20});
  g.world().CreateObject("B", &holder).transform().SetPosition({0, 30, 40});
  engine::GameObject& zone = g.MakeZone("Animate");
  auto& ride = zone.AddComponent<animationHandler>();
  ride.spineController = holder;
  ride.freeze = freeze;
  ride.UseVelocity = push;
  g.Enter(zone);
  auto& mover = *g.bike().GetComponent<engine::SplineMover>();
  EXPECT_FALSE(g.controller().enabled());
  EXPECT_TRUE(mover.enabled());
  EXPECT_FLOAT_EQ(mover.speed, 20);
  ExpectNear(g.bike().transform().position(), {0, 30, 20});
  g.game->Seconds(0.5);
  EXPECT_GT(g.bike().transform().position().z, 25);
  // A velocity given in mid-ride tells the endings apart: freeze brings it to zero, and without
  // freeze it is still there at the end.
  g.body().SetVelocity({1, 0, 0});
  // The limit of 120 frames keeps a ride that never ends from hanging the test; the assertion
  // after the loop then fails.
  int frames = 0;
  while (!g.controller().enabled() && frames++ < 120) g.game->Frames(1);
  ASSERT_TRUE(g.controller().enabled()) << "the ride's end hands the bike back";
  EXPECT_FALSE(mover.enabled());
  EXPECT_FALSE(g.rider().freeze);
  EXPECT_FALSE(g.rider().usevelocity);
  ExpectNear(g.body().velocity(), freeze ? engine::Vec3::Zero() : engine::Vec3{1, 0, 0});
  // The push acts in the step after the bike is handed back, so the expected velocity is worked
  // out before that frame runs: the current one plus 500 times the step along the bike's forward
  // axis.
  const engine::Vec3 pushed =
      g.body().velocity() + g.bike().transform().forward() * (500 * g.world().time().fixedDeltaTime);
  g.game->Frames(1);
  ExpectNear(g.body().velocity(), push ? pushed : g.body().velocity(), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Endings, SplineRide,
                         ::testing::Values(std::pair{false, false}, std::pair{true, false}, std::pair{false, true}));

// Entering the zone moves the camera from the rig to the zone's camera position, narrows its view
// to 30 and disables the rig, which would otherwise go on steering it. After four seconds all but
// the view angle is checked to be back.
TEST(StuntRider, AFinalJumpZoneParksTheCameraForFourSeconds) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  engine::GameObject& camPos = g.world().CreateObject("JumpCamPos");
  camPos.transform().SetPosition({10, 5, 60});
  engine::GameObject& zone = g.MakeZone("finaljump");
  auto& jump = zone.AddComponent<jumpCamHandler>();
  jump.camPos = camPos;
  auto& look = camPos.AddComponent<LookATTarget>();
  look.CameraAnim = g.manager().BikeCam->gameObject();
  look.CamPosScript = &jump;
  engine::GameObject& camera = *g.manager().RigCamera();
  g.Enter(zone);
  EXPECT_EQ(camera.parent(), &camPos);
  ExpectNear(camera.transform().position(), {10, 5, 60});
  EXPECT_FLOAT_EQ(camera.GetComponent<engine::Camera>()->fieldOfView, 30);
  EXPECT_FALSE(g.manager().BikeCam->enabled());
  EXPECT_EQ(look.Target, g.manager().Player);
  g.game->Frames(1);
  const engine::Vec3 toBike = (g.bike().transform().position() - camPos.transform().position()).Normalized();
  // A dot product above 0.999 means the view is within about 2.6 degrees of the bike.
  EXPECT_GT(engine::Dot(camPos.transform().forward(), toBike), 0.999f);
  // One frame has already run, so these four seconds end just after the camera is due back.
  g.game->Seconds(4);
  EXPECT_EQ(camera.parent(), &g.manager().BikeCam->gameObject());
  EXPECT_TRUE(g.manager().BikeCam->enabled());
}

// The zones carry the right tags but not the components those tags call for; each must leave its
// own message in the log.
TEST(StuntRider, MisbuiltZonesAreLoggedNotCrashed) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  for (const char* tag : {"force", "finaljump", "Animate"}) g.EnterNew(tag);
  EXPECT_TRUE(g.log.Contains("has no AddForce"));
  EXPECT_TRUE(g.log.Contains("lacks a jumpCamHandler"));
  EXPECT_TRUE(g.log.Contains("has no animationHandler"));
}

// The second bike's script starts while the first is alive, and the static Instance must go on
// pointing to the first.
TEST(StuntRider, ASecondRiderLeavesTheFirstRegistered) {
  StuntGame g("2", CareerLevel(5));
  g.Begin();
  PlayerScript* first = &g.rider();
  g.world().Instantiate("bike2", {0, 0, 0}, {});
  g.game->Frames(1);
  EXPECT_EQ(PlayerScript::Instance.Get(), first);
}

}  // namespace
}  // namespace airtime::test
