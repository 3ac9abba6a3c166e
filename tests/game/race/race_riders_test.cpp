// The components around the race manager: the rider's checkpoints and
// respawns, the opponents' respawn on their route, the translucent opponent
// volume with its shared materials, and the place shown on the HUD.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/renderer.h"
#include "game/race/ai_data.h"
#include "game/race/opponent_follow.h"
#include "game/race/opponent_pace.h"
#include "game/race/race_place.h"
#include "game/stunt/checkpoint_gate.h"
#include "tests/game/race/race_fixture.h"

namespace airtime::test {
namespace {

// The index is not checked, so i must be from 0 to path.size() - 1.
engine::Vec3 PointAt(const PlayerRaceScript& rider, int i) {
  return rider.path[static_cast<size_t>(i)]->transform().position();
}

// The rider's logic alone: no handling, the body following its transform.
void HoldStill(RaceGame& g) {
  // With the controller off and the body kinematic, a position set by a test stays put over the
  // following frames, and only the checkpoint and respawn logic acts on the bike.
  g.controller().SetEnabled(false);
  g.body().SetIsKinematic(true);
}

TEST(RaceRider, CountsACheckpointCrossedOnTheRoadOrReachedAndEveryOneBeforeIt) {
  RaceGame g;
  PlayerRaceScript& rider = g.rider();
  HoldStill(g);
  ASSERT_GE(rider.path.size(), 4u);
  EXPECT_EQ(rider.counter, 0);
  const engine::Transform& first = rider.path[0]->transform();
  const engine::Vec3 ahead = first.rotation() * engine::Vec3::Forward();
  const engine::Vec3 across = first.rotation() * engine::Vec3::Right();
  const float half = rider.path[0]->GetComponent<CheckpointGate>()->halfWidth;
  // Past checkpoint 0 beside the road: nothing.
  g.bike().transform().SetPosition(PointAt(rider, 0) - ahead * 2.0f + across * (half + 2));
  g.game->Frames(1);
  g.bike().transform().SetPosition(PointAt(rider, 0) + ahead * 2.0f + across * (half + 2));
  g.game->Frames(1);
  EXPECT_EQ(rider.counter, 0);
  // Checkpoint 1 reached: checkpoint 0, missed, counts with it.
  g.bike().transform().SetPosition(PointAt(rider, 1));
  g.game->Frames(1);
  EXPECT_EQ(rider.counter, 2);
  // Every checkpoint within reach at once: the furthest counts, and the last stays the target.
  rider.DstanceFromPoint = 1000;
  g.game->Frames(1);
  EXPECT_EQ(rider.counter, static_cast<int>(rider.path.size()) - 1);
  EXPECT_EQ(rider.Target.Get(), rider.path.back().Get());
}

TEST(RaceRider, ARespawnStandsOnTheLastCheckpointFacingTheNextWithTheCameraThere) {
  RaceGame g;
  PlayerRaceScript& rider = g.rider();
  HoldStill(g);
  // The counter names the checkpoint to reach next, so 3 means that checkpoint 2 was the last one
  // passed. Target has to be set along with it, as the rider would have done.
  rider.counter = 3;
  rider.Target = rider.path[3];
  // Made dynamic again so that the body carries a real velocity, which the respawn has to clear.
  g.body().SetIsKinematic(false);
  g.body().SetVelocity({4, 0, 9});
  g.Enter(g.bike(), g.MakeZone("collider"));
  const engine::Vec3 at = PointAt(rider, 2);
  ExpectNearVec(g.bike().transform().position(), at);
  ExpectNearVec(g.manager().cameraRig->transform().position(), at);
  ExpectNearVec(g.body().velocity(), engine::Vec3::Zero());
  engine::Vec3 toNext = PointAt(rider, 3) - at;
  ExpectNearVec(g.bike().transform().rotation() * engine::Vec3::Forward(), toNext.Normalized(), 1e-3f);
}

TEST(RaceRider, BeforeTheFirstCheckpointARespawnGoesBackToTheStartFacingIt) {
  RaceGame g;
  PlayerRaceScript& rider = g.rider();
  HoldStill(g);
  const engine::Vec3 start = g.manager().ActiveRecord()->spawnPoint[0]->transform().position();
  // Moved off the start so that the return can be seen. With the counter at 0 there is no passed
  // checkpoint to go back to.
  g.bike().transform().SetPosition(start + engine::Vec3{3, 0, 7});
  g.manager().ResetCar();
  EXPECT_EQ(rider.counter, 0);
  ExpectNearVec(g.bike().transform().position(), start);
  const engine::Vec3 toFirst = (PointAt(rider, 0) - start).Normalized();
  ExpectNearVec(g.bike().transform().rotation() * engine::Vec3::Forward(), toFirst, 1e-3f);
}

TEST(RaceRider, OnceTheRaceIsWonNeitherResetNorAFallMovesTheBike) {
  RaceGame g;
  HoldStill(g);
  // With two checkpoints passed, a reset would have somewhere to put the bike, so staying at the
  // chosen point is due to the win alone.
  g.rider().counter = 2;
  g.manager().ShowLevelComplete();
  const engine::Vec3 at{5, 30, 40};
  g.bike().transform().SetPosition(at);
  g.manager().ResetCar();
  g.Enter(g.bike(), g.MakeZone("collider"));
  ExpectNearVec(g.bike().transform().position(), at);
}

TEST(RaceOpponent, AFallPutsItAtStandstillOnTheWaypointItWasHeadingFor) {
  RaceGame g;
  g.game->Seconds(9.0);
  engine::GameObject& car = g.opponent(0);
  auto& driver = *car.GetComponent<engine::AIDriver>();
  // Read before the fall, since the respawn must use the waypoint the driver was heading for at
  // that moment.
  const int heading = driver.currentWaypoint;
  ASSERT_GT(heading, 0);
  const engine::GameObject& waypoint = *driver.waypointsContainer->WaypointAt(heading);
  // Opponents react to "aicollider" zones only. The rider's "collider" zone is tried first and
  // must leave this one where it is.
  g.Enter(car, g.MakeZone("collider"));
  EXPECT_GT(engine::Distance(car.transform().position(), waypoint.transform().position()), 1.0f)
      << "the rider's zone is not the opponents'";
  g.Enter(car, g.MakeZone("aicollider"));
  ExpectNearVec(car.transform().position(), waypoint.transform().position());
  // A dot product of 1 between the two forward directions means the same facing, whichever sign
  // the quaternions have.
  EXPECT_NEAR(engine::Dot(car.transform().rotation() * engine::Vec3::Forward(),
                          waypoint.transform().rotation() * engine::Vec3::Forward()),
              1.0f, 1e-4f);
  ExpectNearVec(car.GetComponent<engine::RigidBody>()->velocity(), engine::Vec3::Zero());
}

TEST(RaceOpponent, RidesOnAfterItsRespawnAndStopsPastTheFinish) {
  RaceGame g;
  g.game->Seconds(10.0);
  engine::GameObject& car = g.opponent(1);
  g.Enter(car, g.MakeZone("aicollider"));
  const engine::Vec3 at = car.transform().position();
  g.game->Seconds(3.0);
  // 15 m in 3 s from a standstill needs an average of 5 m/s, so a bike that merely creeps after
  // its respawn fails.
  EXPECT_GT(engine::Distance(car.transform().position(), at), 15.0f);
  // Long enough for the opponent to finish the course, after which its pace must report stopped
  // and the bike must stand on solid ground.
  g.game->Seconds(60.0);
  EXPECT_TRUE(car.GetComponent<OpponentPace>()->stopped());
  EXPECT_LT(car.GetComponent<engine::BikeController>()->Speed(), 0.5f);
  EXPECT_GT(car.transform().position().y, 15.0f) << "on the run-out, not off its end";
}

TEST(OpponentPaceSpeed, SlowsAheadOfABendFromFarEnoughToBrake) {
  // A straight, then a right-angle bend of radius 10 m.
  std::vector<engine::Vec3> line;
  // Points 0 to 30 lie 2 m apart along z, up to z = 60. The bend adds points 31 to 38.
  for (int i = 0; i <= 30; ++i) line.push_back({0, 0, 2.0f * static_cast<float>(i)});
  for (int i = 1; i <= 8; ++i) {
    const float a = engine::kPi / 2 * static_cast<float>(i) / 8;
    line.push_back({10 - 10 * std::cos(a), 0, 60 + 10 * std::sin(a)});
  }
  // The speed a bend allows is the root of sideways acceleration times radius: sqrt(5 * 10) is
  // about 7.07 m/s.
  const float bend = std::sqrt(5.0f * 10.0f);
  EXPECT_NEAR(OpponentPace::SpeedAt(line, 31, 20, 5, 4, 80), bend, 0.3f);
  // From point 0 the bend is 60 m off and the look-ahead only 20 m, so the top speed of 20 stands.
  EXPECT_FLOAT_EQ(OpponentPace::SpeedAt(line, 0, 20, 5, 4, 20), 20) << "the bend is beyond the look-ahead";
  const float early = OpponentPace::SpeedAt(line, 10, 20, 5, 4, 80);
  // Point 10 is about 42 m short of the first bend point. Braking at 4 m/s² over that distance
  // allows sqrt(50 + 2 * 4 * 42), about 19.6 m/s, just under the top speed.
  EXPECT_NEAR(early, std::sqrt(bend * bend + 2 * 4 * 42), 0.5f);
}

TEST(OpponentFollow, FindsItsTargetAfterThreeSecondsThenTurnsTheSharedMaterialsOnThePlayer) {
  RaceGame g;
  OpponentFollow& follow = *g.world().FindObjectOfType<OpponentFollow>();
  engine::BoxCollider& player = *g.bike().GetComponent<engine::BoxCollider>();
  // The player touches the volume before it has a target, which must do no harm and must not bring
  // the target forward.
  g.world().SendTriggerEnter(follow.gameObject(), player);
  EXPECT_EQ(follow.target(), nullptr);
  g.game->Seconds(2.9);
  EXPECT_EQ(follow.target(), nullptr);
  // Brings the wait to 3.1 s, past the three seconds after which the target is looked up.
  g.game->Seconds(0.2);
  ASSERT_NE(follow.target(), nullptr);
  auto& data = *follow.target()->GetComponent<AiData>();
  ASSERT_FALSE(data.carMaterials.empty());
  EXPECT_EQ(follow.opponentMaterial, data.carMaterials);
  // The volume moves onto its target in a frame update, so one frame is needed before the
  // positions agree.
  g.game->Frames(1);
  ExpectNearVec(follow.transform().position(), follow.target()->transform().position());

  // Another object with the same material changes with it: a shared asset.
  auto& other = g.world().CreateObject("SameMaterial").AddComponent<engine::MeshRenderer>();
  other.material = data.carMaterials.front();
  g.world().SendTriggerEnter(follow.gameObject(), *g.opponent(1).GetComponent<engine::BoxCollider>());
  EXPECT_EQ(other.material->shader(), "Reflective/Bumped Specular") << "only the player turns it";
  g.world().SendTriggerEnter(follow.gameObject(), player);
  EXPECT_EQ(other.material->shader(), "Transparent/Bumped Specular");
  g.world().SendTriggerExit(follow.gameObject(), player);
  EXPECT_EQ(other.material->shader(), "Reflective/Bumped Specular");
}

TEST(RacePlaceShown, OrdinalsAndThePlaceOnTheHudWhileRacing) {
  const std::pair<int, const char*> ordinals[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},  {4, "4th"},
                                                  {11, "11th"}, {12, "12th"}, {21, "21st"}};
  for (const auto& [n, text] : ordinals) EXPECT_EQ(Ordinal(n), text);

  RaceGame g;
  g.game->Seconds(8.0);
  const RacePlace& place = *g.world().FindObjectOfType<RacePlace>();
  EXPECT_EQ(place.riders(), 3);
  EXPECT_EQ(place.place(), 3) << "the grid starts the player behind both opponents";
  EXPECT_EQ(g.game->TextOf("PositionShow"), "3rd / 3");
  // Carried past both opponents along the road, the player leads.
  const engine::Vec3 ahead = g.rider().path[6]->transform().position();
  g.controller().SetEnabled(false);
  g.body().SetIsKinematic(true);
  for (int i = 0; i <= 6; ++i) {
    g.bike().transform().SetPosition(g.rider().path[static_cast<size_t>(i)]->transform().position());
    g.game->Frames(1);
  }
  ExpectNearVec(g.bike().transform().position(), ahead);
  EXPECT_EQ(place.place(), 1);
  EXPECT_EQ(g.game->TextOf("PositionShow"), "1st / 3");
  // The strip carries each rider's marker as far along as the rider is, the player's in front.
  ASSERT_EQ(place.progress().size(), 3u);
  auto along = [&](const char* marker) {
    const engine::GameObject* o = g.world().FindIncludingInactive(marker);
    EXPECT_TRUE(o && o->activeSelf()) << marker;
    return o ? o->GetComponent<engine::RectTransform>()->anchorMin.x : -1.0f;
  };
  EXPECT_FLOAT_EQ(along("ProgressMarker0"), place.progress()[0]);
  EXPECT_GT(along("ProgressMarker0"), along("ProgressMarker1"));
  EXPECT_GT(along("ProgressMarker0"), along("ProgressMarker2"));
  EXPECT_FALSE(g.world().FindIncludingInactive("ProgressMarker3")->activeSelf()) << "a spare marker shows";
  EXPECT_THAT(g.game->TextOf("SpeedShow"), ::testing::MatchesRegex("[0-9]+ km/h"));
}

}  // namespace
}  // namespace airtime::test
