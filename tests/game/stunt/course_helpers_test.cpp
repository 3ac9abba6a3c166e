#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"

#include "engine/core/contact.h"
#include "game/stunt/coin_movement.h"
#include "game/stunt/finish_ai.h"
#include "game/stunt/head_follow.h"
#include "game/stunt/old_bike_handler.h"
#include "game/stunt/path_follow.h"
#include "tests/game/stunt/stunt_fixture.h"

namespace airtime::test {
namespace {

// The demanded bike depends on the level and the selected bike together, and goes up one step at a
// time: at level 9, bike 0 is asked for bike 1 at 10000, while bike 1 is asked for bike 2 at
// 18000.
TEST(BikeUpgradeRules, TheFirstRuleThatHoldsDecides) {
  struct Row {
    // A bike of -1 means that no rule may hold; the row's price is then not compared.
    int level, selected, bike;
    int32_t price;
  };
  // The rows sit around the points where a demand begins: level 3 asks nothing of bike 0 but level
  // 4 does, bike 1 is left alone at 7 and asked at 9, and bike 3 is left alone at 13 and asked at
  // 14. Bike 4 has no successor, so even level 16 asks nothing of it.
  const std::vector<Row> rows{{3, 0, -1, 0},     {4, 0, 1, 10000},  {9, 0, 1, 10000},  {9, 1, 2, 18000},
                              {7, 1, -1, 0},     {11, 2, 3, 26000}, {11, 1, 2, 18000}, {14, 3, 4, 34000},
                              {16, 0, 1, 10000}, {16, 4, -1, 0},    {13, 3, -1, 0}};
  for (const Row& r : rows) {
    auto rule = BikeUpgradeRuleFor(r.level, r.selected);
    SCOPED_TRACE(::testing::Message() << "level " << r.level << " bike " << r.selected);
    // Presence is asserted before the rule is read, so a rule that is missing or unexpected ends
    // the test with the row named by the trace.
    ASSERT_EQ(rule.has_value(), r.bike >= 0);
    if (rule) {
      EXPECT_EQ(rule->bike, r.bike);
      EXPECT_EQ(rule->price, r.price);
    }
  }
}

// Stored keys going in, and what must hold once the scene has started. As with coins, a selected
// of -1 stands for a key that was never written.
struct UpgradeCase {
  const char* name;
  Keys keys;
  int32_t selected;
  int32_t coins;  // -1: never written
  // The ownership key that must read 1 afterwards, whether the bike was bought, lent or owned
  // before.
  const char* ownedKey;
  bool oldBike;
  // Covers the notice text and its view camera, which must appear and vanish together.
  bool notice;
  bool pointsInfo;
  bool toActivate;
  // Expected state of BikeReadyIcon; in these rows it is the opposite of oldBike.
  bool objects;
  // Can differ from the bike just granted: a lent bike is marked as owned, yet bike0 is still the
  // one ridden on this start.
  const char* spawned;
};

class UpgradeCheck : public ::testing::TestWithParam<UpgradeCase> {};

TEST_P(UpgradeCheck, AtCareerStart) {
  const UpgradeCase& c = GetParam();
  StuntGame g("2", c.keys);
  g.Begin();
  EXPECT_EQ(g.Key(kSelectedVehicle), c.selected);
  EXPECT_EQ(g.Key(kTotalPoints), c.coins);
  if (*c.ownedKey) {
    EXPECT_EQ(g.Key(c.ownedKey), 1);
  }
  EXPECT_EQ(OldBikeFlag::Of(g.world()).showOldBike, c.oldBike);
  EXPECT_EQ(g.game->IsActive("NewBikeInfoTxt"), c.notice);
  EXPECT_EQ(g.game->IsActive("NewBikeViewCam"), c.notice);
  EXPECT_EQ(g.game->IsActive("PointsInfoTxt"), c.pointsInfo);
  EXPECT_EQ(g.game->IsActive("BikeUpgradeNotice"), c.toActivate);
  EXPECT_EQ(g.game->IsActive("BikeReadyIcon"), c.objects);
  EXPECT_EQ(g.bike().name(), c.spawned) << "the check runs before the manager spawns the bike";
}

// Bought pays 12000 - 10000 = 2000 and rides bike1 at once. FirstBikeLent has only 9000, so car1
// is granted without payment and the selection stays unwritten. AlreadyOwned selects bike1 and
// leaves its 3 coins alone. OldBike cannot pay 18000 from 5000: car2 is granted, but the ride goes
// on with bike1 and the flag set. OneStepAtATime could afford more, yet pays for one bike only,
// 50000 - 10000 = 40000, although level 9 would next ask for bike 2.
INSTANTIATE_TEST_SUITE_P(Rules, UpgradeCheck,
                         ::testing::Values(UpgradeCase{"Bought",
                                                       {{"CurrentLevel", 5}, {"TotalPoints", 12000}},
                                                       1,
                                                       2000,
                                                       "car1",
                                                       false,
                                                       true,
                                                       false,
                                                       false,
                                                       true,
                                                       "bike1"},
                                           UpgradeCase{"FirstBikeLent",
                                                       {{"CurrentLevel", 5}, {"TotalPoints", 9000}},
                                                       -1,
                                                       9000,
                                                       "car1",
                                                       false,
                                                       false,
                                                       true,
                                                       true,
                                                       true,
                                                       "bike0"},
                                           UpgradeCase{"AlreadyOwned",
                                                       {{"CurrentLevel", 5}, {"car1", 1}, {"TotalPoints", 3}},
                                                       1,
                                                       3,
                                                       "car1",
                                                       false,
                                                       false,
                                                       false,
                                                       false,
                                                       true,
                                                       "bike1"},
                                           UpgradeCase{
                                               "OldBike",
                                               {{"CurrentLevel", 9}, {"SelectedVehicle", 1}, {"TotalPoints", 5000}},
                                               1,
                                               5000,
                                               "car2",
                                               true,
                                               false,
                                               true,
                                               true,
                                               false,
                                               "bike1"},
                                           UpgradeCase{"OneStepAtATime",
                                                       {{"CurrentLevel", 9}, {"TotalPoints", 50000}},
                                                       1,
                                                       40000,
                                                       "car1",
                                                       false,
                                                       true,
                                                       false,
                                                       false,
                                                       true,
                                                       "bike1"},
                                           UpgradeCase{"NoRule",
                                                       {{"CurrentLevel", 3}, {"SelectedVehicle", 0}},
                                                       0,
                                                       -1,
                                                       "",
                                                       false,
                                                       false,
                                                       false,
                                                       false,
                                                       true,
                                                       "bike0"},
                                           // Level 40 has no record: level 1 is played, and its rules apply.
                                           UpgradeCase{"StoredLevelWithoutARecord",
                                                       {{"CurrentLevel", 40}, {"TotalPoints", 50000}},
                                                       -1,
                                                       50000,
                                                       "",
                                                       false,
                                                       false,
                                                       false,
                                                       false,
                                                       true,
                                                       "bike0"}),
                         [](const ::testing::TestParamInfo<UpgradeCase>& row) { return std::string(row.param.name); });

// Uses the purchase of the Bought row. The notice spans StopTimer at 3 s and StartTimer at 4 s,
// and the checks fall just before and after those moments.
TEST(UpgradeCheck, ABoughtBikeHoldsTheTimerThroughTheWholeNotice) {
  StuntGame g("2", {{"CurrentLevel", 5}, {"TotalPoints", 12000}});
  g.Begin();
  IngameManager& m = g.manager();
  // Timer and label are both kept, so the test also notices a label that moves while the timer
  // stands still.
  const float start = m.timer;
  const std::string shown = g.game->TextOf("TimeShow");
  g.game->Seconds(1);
  // A flyby's end calls SkipBtn again while the notice is up.
  m.SkipBtn();
  // 1 + 1.9 = 2.9 s is just short of StopTimer, so a still timer here must come from the hold set
  // at the start. It also shows that the extra SkipBtn call did not start the clock.
  g.game->Seconds(1.9);
  EXPECT_TRUE(g.game->IsActive("NewBikeInfoTxt"));
  EXPECT_FALSE(m.useTimer);
  EXPECT_FLOAT_EQ(m.timer, start) << "frozen from the start, not only after StopTimer at 3 s";
  // 3.9 s: past StopTimer, still short of StartTimer.
  g.game->Seconds(1.0);
  EXPECT_FLOAT_EQ(m.timer, start);
  EXPECT_EQ(g.game->TextOf("TimeShow"), shown);
  // 4.1 s: StartTimer has run, and the notice and its camera must be gone.
  g.game->Seconds(0.2);
  EXPECT_TRUE(m.useTimer) << "StartTimer at 4 s";
  EXPECT_LT(m.timer, start);
  EXPECT_FALSE(g.game->IsActive("NewBikeInfoTxt"));
  EXPECT_FALSE(g.game->IsActive("NewBikeViewCam"));
}

// The first start only marks the bike as owned; the selection changes on the next start, which
// takes the same path as the AlreadyOwned row, so the 9000 coins stay.
TEST(UpgradeCheck, ALentBikeIsSelectedFreeAtTheNextStart) {
  SceneTestOptions options;
  options.keys = {{"CurrentLevel", 5}, {"TotalPoints", 9000}};
  SceneTestContext game(options);
  ASSERT_TRUE(game.Load("2"));
  // The first start has to run before the reload, since it is what writes the ownership the second
  // one finds.
  game.Frames(1);
  // Loading the same scene again keeps the store but builds a new manager and bike, so the last
  // check must go through IngameManager::instance.
  ASSERT_TRUE(game.Load("2"));
  game.Frames(1);
  EXPECT_EQ(game.store().GetInt(kSelectedVehicle), 1);
  EXPECT_EQ(game.store().GetInt(kTotalPoints), 9000);
  EXPECT_EQ(IngameManager::instance->Player->name(), "bike1");
}

TEST(UpgradeCheck, TheOldBikeFlagOutlivesTheSceneIntoScenesWithoutACheck) {
  StuntGame g("2", {{"CurrentLevel", 9}, {"SelectedVehicle", 1}});
  g.Begin();
  ASSERT_TRUE(OldBikeFlag::Of(g.world()).showOldBike);
  ASSERT_TRUE(g.game->Load("FreeMode"));
  g.game->Frames(1);
  EXPECT_TRUE(OldBikeFlag::Of(g.world()).showOldBike);
  g.EnterNew("flip");
  g.game->Seconds(1.6);
  EXPECT_FALSE(g.rider().Startfliping) << "flips do nothing while the flag is set";
  // A new launch is a new game: the flag does not come with it.
  StuntGame relaunched("FreeMode");
  relaunched.Begin();
  EXPECT_FALSE(OldBikeFlag::Of(relaunched.world()).showOldBike);
}

// For bike 2 the expected value is 1 and not 3, so the key is a request for the menu and not a
// bike number; -1 means the key was not written.
struct OldBikeBuyCase {
  int32_t selected;
  int32_t nextbikeshow;
};

class OldBikePanelBuy : public ::testing::TestWithParam<OldBikeBuyCase> {};

TEST_P(OldBikePanelBuy, GoesToTheMenuAskingForTheNextBikeWhileThereIsOne) {
  StuntGame g("FreeMode", {{"SelectedVehicle", GetParam().selected}});
  g.Begin();
  OldBikeFlag::Of(g.world()).showOldBike = true;
  g.EnterNew("oldbike");
  g.game->Frames(1);
  ASSERT_TRUE(g.game->Click("buyBtnClick"));
  g.game->Frames(1);
  EXPECT_EQ(g.Key(kNextbikeshow), GetParam().nextbikeshow);
  EXPECT_EQ(g.world().activeScene().buildIndex, 1);
}

// Bike 4 is the last one, so the button still leads to the menu but leaves no request behind.
INSTANTIATE_TEST_SUITE_P(Bikes, OldBikePanelBuy, ::testing::Values(OldBikeBuyCase{2, 1}, OldBikeBuyCase{4, -1}));

// Stopping time belongs to the first showing only. A respawn sets the time scale back to 1, and a
// later showing must leave it there although the panel is open.
TEST(OldBikePanel, RespawnRunsTimeAgainAndOnlyTheFirstShowingStopsIt) {
  StuntGame g("2", {{"CurrentLevel", 9}, {"SelectedVehicle", 1}});
  g.Begin();
  // Without this the bike could drift between the moves, and the position check would measure the
  // ride instead of the respawn.
  g.HoldStill();
  PlayerScript& rider = g.rider();
  // Reaching the first path point and running a frame records it as the place a respawn returns
  // to.
  g.bike().transform().SetPosition(rider.path[0]->transform().position());
  g.game->Frames(1);
  // Moving far from that point makes the return visible; otherwise the position check would pass
  // without a respawn.
  g.bike().transform().SetPosition({0, -10, 100});
  g.EnterNew("oldbike");
  g.game->Frames(1);
  ASSERT_EQ(g.world().timeScale(), 0);
  ASSERT_TRUE(g.game->Click("rewspawnClick"));
  EXPECT_EQ(g.world().timeScale(), 1);
  EXPECT_FALSE(g.game->IsActive("oldBikePanel"));
  ExpectNear(g.bike().transform().position(), rider.path[0]->transform().position());
  g.EnterNew("oldbike");
  g.game->Frames(2);
  EXPECT_TRUE(g.game->IsActive("oldBikePanel"));
  EXPECT_EQ(g.world().timeScale(), 1) << "a later showing does not stop time again";
}

// Each listener is tied to an owner by a handle, so an event may outlive the objects that
// subscribed to it.
TEST(RespawnEvent, SkipsListenersWhoseOwnerIsGone) {
  engine::World world;
  RespawnEvent event;
  int calls = 0;
  // Raising with no listeners must simply do nothing.
  event.Raise();
  auto& a = world.CreateObject("a").AddComponent<ZoneCollider>();
  auto& b = world.CreateObject("b").AddComponent<ZoneCollider>();
  // The listeners add 1 and 10, so the total tells which of them ran: 11 means both, once each.
  event.Subscribe(engine::Handle<engine::Object>(&a), [&] { ++calls; });
  const uint64_t second = event.Subscribe(engine::Handle<engine::Object>(&b), [&] { calls += 10; });
  event.Raise();
  EXPECT_EQ(calls, 11);
  event.Unsubscribe(second);
  world.Destroy(a.gameObject());
  // The step lets the destruction take effect before the event is raised again. A call to the
  // first listener would now give 12, one to the second 21.
  world.Step();
  event.Raise();
  EXPECT_EQ(calls, 11);
  // The entry of the destroyed owner has been dropped too, not just passed over, so dead listeners
  // do not pile up.
  EXPECT_EQ(event.ListenerCount(), 0u);
}

// Arrival is judged by x and z alone, so a point 50 units up still counts as reached. The
// hand-over comes one frame after LastPoint is set, which the two sets of checks pin down.
TEST(PathFollow, ReachesItsOnlyPointInThePlaneThenHandsOverAndStops) {
  StuntGame g("2", {{"CurrentLevel", 5}, {"SelectedVehicle", 4}});
  g.Begin();
  engine::GameObject& group = g.world().CreateObject("IntroPath");
  g.world().CreateObject("P0", &group).transform().SetPosition({0, 50, 10});
  engine::GameObject& mover = g.world().CreateObject("IntroCamera");
  auto& follow = mover.AddComponent<pathFollow>();
  follow.PathGroup = group;
  follow.movingSpeed = 6;
  follow.DistanceFrompoint = 1;
  // Begin leaves the button hidden; showing it again makes its later hiding proof that SkipBtn
  // ran.
  g.manager().SkipButton->SetActive(true);
  int frames = 0;
  // The frame cap turns a path that is never finished into a failed assertion instead of an
  // endless loop.
  while (!follow.LastPoint && frames < 600) {
    g.game->Frames(1);
    ++frames;
  }
  ASSERT_TRUE(follow.LastPoint);
  const engine::Vec3 at = mover.transform().position();
  EXPECT_LE(std::hypot(at.x, at.z - 10), 1.0f) << "within the radius in the horizontal plane";
  EXPECT_GT(std::abs(at.y - 50), 1.0f) << "height does not count";
  EXPECT_TRUE(mover.activeSelf());
  EXPECT_TRUE(g.game->IsActive("SkipButton"));
  g.game->Frames(1);
  EXPECT_FALSE(mover.activeSelf());
  EXPECT_FALSE(g.game->IsActive("SkipButton")) << "SkipBtn ran";
}

// P0 lies straight ahead on the ground and P1 lies to the side and higher, so one run covers
// stopping on a point, moving on to the next, and turning without pitch.
TEST(PathFollow, MovesAtItsSpeedWithoutPassingAPointAndTurnsAboutTheVertical) {
  StuntGame g("2", {{"CurrentLevel", 5}, {"SelectedVehicle", 4}});
  g.Begin();
  engine::GameObject& group = g.world().CreateObject("IntroPath");
  g.world().CreateObject("P0", &group).transform().SetPosition({0, 0, 3});
  g.world().CreateObject("P1", &group).transform().SetPosition({30, 10, 3});
  engine::GameObject& mover = g.world().CreateObject("IntroCamera");
  auto& follow = mover.AddComponent<pathFollow>();
  follow.PathGroup = group;
  // The speed is high for a first leg of 3 units, so that a step not cut off at the point would
  // show as an overshoot.
  follow.movingSpeed = 60;
  follow.DistanceFrompoint = 0.5f;
  follow.damping = 30;
  g.game->Frames(3);
  ExpectNear(mover.transform().position(), {0, 0, 3});  // on the point, not past it
  // The index lags behind the position: the mover stands on P0 for this check and takes up P1 only
  // on the following frame.
  EXPECT_EQ(follow.currentPathObject, 0);
  g.game->Frames(1);
  EXPECT_EQ(follow.currentPathObject, 1);
  // The turn is damped, so it needs several frames; a heading.x above 0.99 still allows about 8
  // degrees of remaining error.
  g.game->Frames(12);
  const engine::Vec3 heading = mover.transform().forward();
  EXPECT_NEAR(heading.y, 0, 1e-4) << "no pitch toward the higher point";
  EXPECT_GT(heading.x, 0.99f) << "heading toward +x";
}

// The head target appears only after 1.5 s, so the checks at 1.4 s and 1.6 s bracket it. After
// that, only contact with something tagged Street may set the controller's crash flag.
TEST(HeadFollow, FollowsTheHeadAfterASecondAndAHalfAndCrashesOnTheStreet) {
  StuntGame g("2", {{"CurrentLevel", 5}, {"SelectedVehicle", 4}});
  g.Begin();
  engine::GameObject& collider = *g.world().FindWithTag("head");
  auto& head = *collider.GetComponent<HeadFollow>();
  EXPECT_EQ(head.GM.Get(), &g.manager());
  g.game->Seconds(1.4);
  EXPECT_FALSE(head.target);
  g.game->Seconds(0.2);
  ASSERT_TRUE(head.target);
  EXPECT_TRUE(head.target->CompareTag("head"));
  EXPECT_EQ(head.bike.Get(), &g.controller());
  // The harmless contact comes first: crash stays set once raised, so the reverse order could not
  // show that the kerb is ignored.
  engine::Collision kerb;
  kerb.tag = "Untagged";
  g.world().SendCollisionEnter(collider, kerb);
  EXPECT_FALSE(g.controller().crash);
  engine::Collision street;
  street.tag = "Street";
  g.world().SendCollisionEnter(collider, street);
  EXPECT_TRUE(g.controller().crash);

  // The head's sphere is a trigger on the bike: the street reaches it as a trigger entry.
  g.controller().crash = false;
  // A collision carries its own tag, but a trigger entry brings only a collider, so here the tag
  // has to be on the object that owns it.
  engine::GameObject& road = g.world().CreateObject("Road");
  road.SetTag("Street");
  auto& roadCollider = road.AddComponent<engine::BoxCollider>();
  engine::GameObject& rail = g.world().CreateObject("Rail");
  auto& railCollider = rail.AddComponent<engine::BoxCollider>();
  g.world().SendTriggerEnter(collider, railCollider);
  EXPECT_FALSE(g.controller().crash);
  g.world().SendTriggerEnter(collider, roadCollider);
  EXPECT_TRUE(g.controller().crash);
}

// The coin starts at the origin, so its position divided by the counter's gives the share of the
// flight done.
TEST(CoinMovement, FliesToTheCounterInASecondAndDisappears) {
  StuntGame g("FreeMode");
  g.Begin();
  engine::GameObject* coin = g.world().Instantiate("CoinIcon", {}, {}, g.world().Find("CoinsParent"));
  ASSERT_NE(coin, nullptr);
  // The coin destroys itself on arrival; the handle then reads as empty, where the raw pointer
  // would dangle.
  engine::Handle<engine::GameObject> h(coin);
  const engine::Vec3 counter = g.world().Find("Coins")->transform().position();
  g.game->Seconds(0.5);
  ASSERT_TRUE(h);
  // Taken from x alone, then applied to the whole vector below: a match on every axis means the
  // coin flies in a straight line. About half is expected after 0.5 s, with 0.1 of slack for frame
  // steps.
  const float share = h->transform().position().x / counter.x;
  EXPECT_GT(share, 0.4f);
  EXPECT_LT(share, 0.6f);
  ExpectNear(h->transform().position(), counter * share, 1e-2f);
  // 0.5 + 0.6 = 1.1 s, just past the one-second flight.
  g.game->Seconds(0.6);
  EXPECT_FALSE(h) << "gone at the counter";
}

// The zone tells riders apart by what enters it. The player goes first, because once the fail
// panel is open it could no longer show that the player was ignored.
TEST(FinishAI, AnOpponentAtTheFinishFailsTheLevel) {
  StuntGame g("2", {{"CurrentLevel", 5}, {"SelectedVehicle", 4}});
  g.Begin();
  engine::GameObject& zone = g.world().CreateObject("OpponentFinish");
  zone.AddComponent<FinishAI>();
  g.game->Frames(1);
  engine::GameObject& rival = g.world().CreateObject("Rival");
  auto& rivalCollider = rival.AddComponent<ZoneCollider>();
  g.world().SendTriggerEnter(zone, *g.bike().GetComponent<PlayerScript>());
  EXPECT_FALSE(g.game->IsActive("MissionFailPanel")) << "the player's own bike does not fail it";
  rival.SetTag("opponent");
  g.world().SendTriggerEnter(zone, rivalCollider);
  EXPECT_TRUE(g.game->IsActive("MissionFailPanel"));
  EXPECT_EQ(g.world().timeScale(), 0);
}

}  // namespace
}  // namespace airtime::test
