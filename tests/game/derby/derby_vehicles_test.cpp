/*
 * Feeds the derby scripts hand-made contacts and triggers, then reads back health, bars, smoke,
 * wrecks and the manager's car list. FromPlayer builds a touch as an AI car receives it and
 * ToPlayer one as the player's car receives it, each with the strength of the touch. The callbacks
 * are called directly, while simulated time between them decides whether a touch is new, a tick is
 * due or a push still counts. Each test builds its own DerbyGame, so damage and wrecks don't carry
 * over.
 */
#include <gtest/gtest.h>

#include "engine/vehicles/ai_driver.h"
#include "tests/game/derby/derby_fixture.h"

namespace airtime::test {
namespace {

using engine::Vec3;

// Long enough apart for a touch to count as a new contact.
constexpr double kApart = ContactDebounce::kRejoinSeconds + 0.1;

// The limit is strict: 6.0 costs nothing and 6.1 costs one DecreasingValue, which leaves the bar
// at 0.9. Damage and push go together, so the harmless touch must leave the vertical velocity
// exactly as it was.
TEST(AiDerbyScript, NewContactHurtsOnlyAboveSixAndPushes) {
  DerbyGame derby;
  aiDerbyScript& car = derby.aiScript();
  engine::RigidBody& rb = *derby.ai().GetComponent<engine::RigidBody>();
  const Vec3 before = rb.velocity();
  car.OnCollisionEnter(derby.FromPlayer(6.0f));
  EXPECT_EQ(car.Health, 100) << "exactly 6 is not above 6";
  EXPECT_EQ(rb.velocity().y, before.y) << "no push without damage";
  car.OnCollisionExit(derby.FromPlayer(0));
  // The pause after the exit makes the next touch a new contact. Without it the stronger touch
  // could pass for the first one resumed and do no damage.
  derby.game->Seconds(1);
  car.OnCollisionEnter(derby.FromPlayer(6.1f));
  EXPECT_EQ(car.Health, 100 - car.DecreasingValue);
  EXPECT_FLOAT_EQ(car.fillamount(), 0.9f);
  EXPECT_FLOAT_EQ(car.healthImage->fillAmount(), 0.9f) << "the floating bar shows it";
  EXPECT_GT(rb.velocity().y, before.y + 1.5f) << "pushed up by about 2";
}

// Both scripts ignore a contact that parts for only two frames. A strength of 8 is above the
// limits of both, so a second count would show as 80 instead of 90.
TEST(AiDerbyScript, AFlickeringContactIsOneHit) {
  DerbyGame derby;
  aiDerbyScript& car = derby.aiScript();
  car.OnCollisionEnter(derby.FromPlayer(8));
  car.OnCollisionExit(derby.FromPlayer(0));
  derby.game->Frames(2);
  car.OnCollisionEnter(derby.FromPlayer(8));
  EXPECT_EQ(car.Health, 90) << "parted for two steps: the same shove";
  EXPECT_NEAR(car.tickTime(), aiDerbyScript::kTickSeconds, 0.01f) << "and its tick goes on";
  PlayerDerbyScript& me = derby.playerScript();
  me.OnCollisionEnter(derby.ToPlayer(derby.ai(1), 8));
  me.OnCollisionExit(derby.ToPlayer(derby.ai(1), 0));
  derby.game->Frames(2);
  me.OnCollisionEnter(derby.ToPlayer(derby.ai(1), 8));
  EXPECT_EQ(me.Health, 90);
}

// Each hit of strength 8 takes 10, so hit 7 leaves 30 with smoke, hit 8 leaves 20 with fire, and
// hit 10 leaves 0 with the car still in play. Only the eleventh touch wrecks it.
TEST(AiDerbyScript, TenHitsToZeroSmokeThenFireAndOneMoreTouchWrecks) {
  DerbyGame derby;
  aiDerbyScript& car = derby.aiScript();
  engine::GameObject& object = derby.ai();
  // The handle turns false once the car is destroyed. After the last wait, car and object refer to
  // something that is gone, so only the handle may still be asked.
  engine::Handle<engine::GameObject> wreck(&object);
  const size_t carsBefore = derby.manager().AICar.size();
  for (int hit = 1; hit <= 10; ++hit) {
    car.OnCollisionEnter(derby.FromPlayer(8));
    car.OnCollisionExit(derby.FromPlayer(0));
    derby.game->Seconds(kApart);
    EXPECT_EQ(car.Health, 100 - 10 * hit);
    if (car.Health == 30) {
      EXPECT_TRUE(car.Smoke->activeSelf()) << "smoke from 40";
      EXPECT_FALSE(car.fireSmoke->activeSelf());
    }
    if (car.Health == 20) {
      EXPECT_FALSE(car.Smoke->activeSelf()) << "the smoke gives way to fire at 20";
      EXPECT_TRUE(car.fireSmoke->activeSelf());
    }
  }
  EXPECT_FALSE(car.vehicleDestroyed) << "at 0 the car is still in play";
  // At 0.5 the touch is far below the limit of 6, so it is the empty health and not the force that
  // wrecks the car.
  car.OnCollisionEnter(derby.FromPlayer(0.5f));
  EXPECT_TRUE(car.vehicleDestroyed) << "any new touch at 0 wrecks it";
  EXPECT_EQ(object.tag(), "Untagged");
  EXPECT_TRUE(car.SmokeBlast->activeSelf());
  EXPECT_EQ(derby.manager().AICar.size(), carsBefore - 1);
  EXPECT_EQ(derby.game->TextOf("StartRaceText"), "Opponent Destroyed");
  // Variant A: loose wheels stay in the car's hierarchy.
  for (auto& wheel : car.wheelModels) {
    // Three ways of wrecking treat the wheels differently. Here, after a new touch at 0, they get
    // bodies of their own but stay under the car; after a contact tick they leave the car, and
    // after a push over the edge they get no body.
    ASSERT_TRUE(wheel);
    EXPECT_NE(wheel->GetComponent<engine::RigidBody>(), nullptr);
    EXPECT_TRUE(wheel->IsDescendantOf(object));
  }
  // The wreck stays in the world for some seconds and can still be hit, so a strong touch in that
  // time must not take a second car off the list.
  car.OnCollisionEnter(derby.FromPlayer(20));
  EXPECT_EQ(derby.manager().AICar.size(), carsBefore - 1) << "a wreck is counted once";
  derby.game->Seconds(5.2);
  EXPECT_FALSE(wreck) << "the wreck goes 5 s later";
}

TEST(AiDerbyScript, ContactTickWithAnyColliderAndWheelsFlyOffOnTheTickAtZero) {
  DerbyGame derby;
  aiDerbyScript& car = derby.aiScript();
  engine::GameObject& object = derby.ai();
  engine::GameObject* body =
      derby.player().transform().Find("Body") ? &derby.player().transform().Find("Body")->gameObject() : nullptr;
  ASSERT_NE(body, nullptr);
  car.OnCollisionEnter(derby.FromPlayer(20, body));
  EXPECT_EQ(car.Health, 100) << "a collider whose object name lacks \"Player\" does no damage when it begins";
  // 3 s of contact go by before the first tick (it fires once below 0.1).
  int steps = 0;
  // Each call stands for one step of 1/60 s and the world itself does not run. The 3 s tick fires
  // once less than 0.1 s is left, so about 174 calls, or 2.9 s, pass before health drops. The cap
  // of 400 ends the loop if no tick comes.
  while (car.Health == 100 && steps < 400) {
    car.OnCollisionStay(derby.FromPlayer(0.5f, body));
    ++steps;
  }
  EXPECT_EQ(car.Health, 90) << "but the contact still ticks";
  EXPECT_NEAR(steps / 60.0, 2.9, 0.05);
  EXPECT_TRUE(car.playerHitting());
  // Health is set to 0 by hand so that the next tick, not a new touch, does the wrecking. The 200
  // calls last about 3.3 s, which is longer than one tick.
  car.Health = 0;
  for (int i = 0; i < 200 && !car.vehicleDestroyed; ++i) car.OnCollisionStay(derby.FromPlayer(0.5f, body));
  ASSERT_TRUE(car.vehicleDestroyed);
  for (auto& wheel : car.wheelModels) {
    ASSERT_TRUE(wheel);
    EXPECT_FALSE(wheel->IsDescendantOf(object)) << "variant B: the wheels fly off";
  }
}

TEST(AiDerbyScript, PushedOutWithinThreeSecondsIsAKillElseItGoesBackToItsRoute) {
  DerbyGame derby;
  engine::Component& edge = derby.Trigger("collider");
  aiDerbyScript& alone = derby.aiScript(1);
  const int health = alone.Health;
  // Car 1 has had no touch from the player, so the trigger returns it to its current waypoint with
  // its health unchanged instead of wrecking it.
  derby.ai(1).transform().SetPosition({0, 0.2f, 60});
  alone.OnTriggerEnter(edge);
  EXPECT_FALSE(alone.vehicleDestroyed) << "left on its own: back on the route";
  auto* driver = derby.ai(1).GetComponent<engine::AIDriver>();
  const Vec3 waypoint = driver->waypointsContainer->WaypointAt(driver->currentWaypoint)->transform().position();
  EXPECT_LT((derby.ai(1).transform().position() - waypoint).Length(), 0.01f);
  EXPECT_EQ(alone.Health, health);

  aiDerbyScript& pushed = derby.aiScript(0);
  engine::GameObject& pushedCar = derby.ai(0);
  // A touch of strength 1 does no damage, yet it starts the 3 s in which leaving the arena counts
  // as the player's kill. That is why the car is wrecked with its health still at 100.
  pushed.OnCollisionEnter(derby.FromPlayer(1));
  pushed.OnCollisionStay(derby.FromPlayer(1));
  pushed.OnCollisionExit(derby.FromPlayer(1));
  derby.game->Seconds(2.5);
  const Vec3 v = pushedCar.GetComponent<engine::RigidBody>()->velocity();
  pushed.OnTriggerEnter(edge);
  EXPECT_TRUE(pushed.vehicleDestroyed) << "pushed out 2.5 s after the last touch: a kill";
  EXPECT_EQ(pushed.Health, 100) << "at any health";
  EXPECT_EQ(pushedCar.GetComponent<engine::RigidBody>()->velocity().y, v.y) << "variant C has no push";
  for (auto& wheel : pushed.wheelModels) EXPECT_EQ(wheel->GetComponent<engine::RigidBody>(), nullptr);

  // Car 1 can be used again because its first trigger did not wreck it. At 3.1 s the touch is just
  // too old, where 2.5 s was still in time.
  aiDerbyScript& late = alone;
  late.OnCollisionEnter(derby.FromPlayer(1));
  late.OnCollisionStay(derby.FromPlayer(1));
  late.OnCollisionExit(derby.FromPlayer(1));
  derby.game->Seconds(3.1);
  late.OnTriggerEnter(edge);
  EXPECT_FALSE(late.vehicleDestroyed) << "3 s after the touch it no longer counts";
}

TEST(AiDerbyScript, LeavingATriggerHandsTheChaseOnAndSlowsTheCar) {
  DerbyGame derby;
  auto* driver = derby.ai(0).GetComponent<engine::AIDriver>();
  // The car is put into chase mode first, so the change to following waypoints can only come from
  // the trigger exit.
  driver->navigationMode = engine::AIDriver::NavigationMode::ChaseTarget;
  derby.aiScript(0).OnTriggerExit(derby.Trigger("collider"));
  EXPECT_EQ(driver->navigationMode, engine::AIDriver::NavigationMode::FollowWaypoints);
  EXPECT_EQ(driver->maximumSpeed, 20);
  EXPECT_FALSE(derby.aiScript(0).canChasePlayer);
}

TEST(PlayerDerbyScript, HitsByNosesAndHazardsAboveTwoAndTheWreckAtZero) {
  DerbyGame derby;
  PlayerDerbyScript& me = derby.playerScript();
  // Both objects belong to the same AI car. The root stands for its nose and the child named
  // "Body" for its side, so only the collider differs between the harmful and the harmless hit.
  engine::GameObject& nose = derby.ai(0);
  engine::GameObject& side = derby.ai(0).transform().Find("Body")->gameObject();
  me.OnCollisionEnter(derby.ToPlayer(nose, 2.0f));
  EXPECT_EQ(me.Health, 100) << "2 is not above 2";
  me.OnCollisionEnter(derby.ToPlayer(side, 10));
  EXPECT_EQ(me.Health, 100) << "an AI car's collider named otherwise does no harm";
  me.OnCollisionEnter(derby.ToPlayer(nose, 2.1f));
  EXPECT_EQ(me.Health, 90);
  EXPECT_TRUE(derby.game->IsActive("CrackPanel"));
  derby.game->Seconds(1.1);
  EXPECT_FALSE(derby.game->IsActive("CrackPanel")) << "the crack shows for 1 s";

  engine::GameObject& hazard = derby.world().CreateObject("Spikes");
  hazard.SetTag("destructor");
  // Far below the arena the hazard meets no car while time runs, so it does harm only through the
  // contacts made by hand.
  hazard.transform().SetPosition({0, -600, 0});
  hazard.AddComponent<engine::BoxCollider>();
  struct Step {
    int health;
    engine::Color bar;
    bool smoke, fire;
  };
  const engine::Color yellow{1, 0.92f, 0.016f, 1};
  // The nose hit left 90, and nine hazard hits of 10 bring it to 0. The bar turns yellow at 60 and
  // red at 40; smoke shows at 40 and 30, and fire replaces it from 20 down.
  for (const Step& s :
       {Step{80, engine::Color::Green(), false, false}, Step{70, engine::Color::Green(), false, false},
        Step{60, yellow, false, false}, Step{50, yellow, false, false}, Step{40, engine::Color::Red(), true, false},
        Step{30, engine::Color::Red(), true, false}, Step{20, engine::Color::Red(), false, true},
        Step{10, engine::Color::Red(), false, true}, Step{0, engine::Color::Red(), false, true}}) {
    me.OnCollisionExit(derby.ToPlayer(hazard, 0));
    derby.game->Seconds(kApart);
    me.OnCollisionEnter(derby.ToPlayer(hazard, 3));
    EXPECT_EQ(me.Health, s.health);
    EXPECT_EQ(derby.manager().HealthImage->color, s.bar) << s.health;
    EXPECT_EQ(me.Smoke->activeSelf(), s.smoke) << s.health;
    EXPECT_EQ(me.fireSmoke->activeSelf(), s.fire) << s.health;
  }
  EXPECT_FALSE(me.vehicleDestroyed) << "a hit that brings it to 0 does not wreck it";
  me.OnCollisionExit(derby.ToPlayer(hazard, 0));
  derby.game->Seconds(kApart);
  me.OnCollisionEnter(derby.ToPlayer(hazard, 3));
  EXPECT_TRUE(me.vehicleDestroyed);
  EXPECT_EQ(derby.player().tag(), "Untagged");
  EXPECT_TRUE(derby.manager().GameFinished);
  EXPECT_EQ(derby.game->TextOf("StartRaceText"), "Vehicle Destroyed");
  derby.game->Seconds(1.6);
  EXPECT_TRUE(derby.game->IsActive("MissionFailPanel"));
}

TEST(PlayerDerbyScript, PickUpGivesFortyCappedAtAHundred) {
  struct Case {
    int before, after;
    engine::Color bar;
    bool smoke;
  };
  // The cases land in each colour band: 0 + 40 is red with smoke, 10 + 40 yellow, 25 + 40 green,
  // and 90 + 40 stops at 100. Each needs a fresh game because the pick-up is used up.
  for (const Case& c : {Case{0, 40, engine::Color::Red(), true}, Case{90, 100, engine::Color::Green(), false},
                        Case{25, 65, engine::Color::Green(), false}, Case{10, 50, {1, 0.92f, 0.016f, 1}, false}}) {
    DerbyGame derby;
    PlayerDerbyScript& me = derby.playerScript();
    me.Health = c.before;
    engine::Component& life = derby.Trigger("life");
    me.OnTriggerEnter(life);
    EXPECT_EQ(me.Health, c.after) << c.before;
    EXPECT_EQ(derby.manager().HealthImage->color, c.bar) << c.before;
    EXPECT_FLOAT_EQ(derby.manager().HealthImage->fillAmount(), c.after / 100.0f);
    EXPECT_EQ(me.Smoke->activeSelf(), c.smoke) << c.before;
    EXPECT_FALSE(me.fireSmoke->activeSelf());
    EXPECT_FALSE(life.gameObject().activeSelf()) << "the pick-up is spent";
  }
}

TEST(FollowTarget, BarsKeepOverTheirCarsAndGoWithThem) {
  DerbyGame derby;
  engine::GameObject* bar = derby.manager().positionpanel.at(0).Get();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->name(), "PositionPanel 0");
  derby.game->Frames(1);
  EXPECT_LT((bar->transform().position() - (derby.ai(0).transform().position() + Vec3{0, 2.4f, 0})).Length(), 0.01f);
  engine::Handle<engine::GameObject> h(bar);
  // Destroying the car must take its bar along, or the bar would be left hanging with nothing to
  // follow.
  derby.world().Destroy(derby.ai(0));
  derby.game->Frames(2);
  EXPECT_FALSE(h);
}

}  // namespace
}  // namespace airtime::test
