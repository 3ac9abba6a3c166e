/*
 * Builds courses from the game's content and checks that the objects in the world agree with the
 * course data they came from. Career and Racing load a whole set on first use and hand out
 * read-only records, while each test builds into a World of its own, so the loaded data is all the
 * tests share. Some tests compare positions, tags, sizes and active states right after
 * BuildCourse. Others go through physics: rays are cast down from the path, or the world is
 * stepped until a moving body reaches a zone, where a TriggerSpy notes what came in.
 */
#include "game/course/course_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/tween/spline.h"
#include "engine/tween/spline_mover.h"
#include "game/course/course_loader.h"

namespace airtime {
namespace {

using engine::GameObject;
using engine::Vec3;

// Added to a zone's object before the world is stepped, it keeps the tags of arrivals in order.
// Tests use the list both as the result and as the signal to stop stepping.
class TriggerSpy : public engine::Component {
 public:
  std::vector<std::string> entered;  // tags of what came in
  void OnTriggerEnter(engine::Component& other) override { entered.push_back(other.gameObject().tag()); }
};

// Compares axis by axis, so a failure shows which coordinate is off. The default tolerance is a
// thousandth of a unit.
void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// The set is loaded once and kept until the program ends, so the returned reference stays valid
// across tests. A level that did not load throws with its number, which fails the calling test
// instead of passing on a null pointer.
const CourseData& Career(int level) {
  static const CourseSetLoad set = LoadCourseSet(CourseMode::kCareer, ContentDir());
  const CourseData* c = set.Level(level);
  if (!c) throw std::runtime_error("career level " + std::to_string(level) + " did not load");
  return *c;
}

// Works as Career does, with a separate cached set for the racing levels.
const CourseData& Racing(int level) {
  static const CourseSetLoad set = LoadCourseSet(CourseMode::kRacing, ContentDir());
  const CourseData* c = set.Level(level);
  if (!c) throw std::runtime_error("racing level " + std::to_string(level) + " did not load");
  return *c;
}

TEST(CourseBuilder, BuildsTheLevelRecordsObjects) {
  // Level 13 is used because the checks below need exactly one "Animate" and one "finaljump" zone,
  // and no opponents. Changing that level's zones can break this test.
  const CourseData& c = Career(13);
  engine::World world;
  const CourseObjects o = BuildCourse(world, c);
  ASSERT_TRUE(o.root);
  EXPECT_EQ(o.root->name(), "Level_career_13");
  EXPECT_TRUE(o.root->activeInHierarchy());
  EXPECT_FLOAT_EQ(o.LevelTimer, c.timer);
  EXPECT_EQ(o.level, 13);

  ASSERT_TRUE(o.checkpoints);
  const auto& points = o.checkpoints->children();
  ASSERT_EQ(points.size(), c.path.size());
  for (size_t i = 0; i < points.size(); ++i) {
    ExpectNear(points[i]->transform().position(), c.path[i].position);
    // The stored yaw is wrapped first, since the transform may report the same heading as a
    // different number of degrees.
    EXPECT_NEAR(points[i]->transform().eulerAngles().y, engine::WrapDegrees(c.path[i].yaw), 1e-2) << i;
    EXPECT_TRUE(points[i]->children().empty()) << "every descendant of the group is a path point";
  }

  // The first and last path points get no marker. Five points would give three markers, marker i
  // standing at point i + 1.
  ASSERT_EQ(o.CheckPointsArea.size(), c.path.size() - 2);
  for (size_t i = 0; i < o.CheckPointsArea.size(); ++i) {
    const GameObject& marker = *o.CheckPointsArea[i];
    // Only the first marker is showing when the level starts.
    EXPECT_EQ(marker.activeSelf(), i == 0) << i;
    const Vec3 at = marker.transform().position();
    EXPECT_NEAR(at.x, c.path[i + 1].position.x, 1e-3) << "marker " << i << " stands at the point it leads to";
    EXPECT_NEAR(at.z, c.path[i + 1].position.z, 1e-3);
  }

  ExpectNear(o.spawnPoint->transform().position(), c.spawn.position);
  ExpectNear(o.CameraPosition->transform().position(), c.camera.position);
  EXPECT_FALSE(o.Compparticles->activeSelf());
  ExpectNear(o.Compparticles->transform().position(), c.effect);

  const auto& pieces = o.geometry->children();
  ASSERT_EQ(pieces.size(), c.solids.size());
  // Pieces and solids are matched by index, so the builder must keep the order of the course data.
  // The same holds for the zones further down.
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i]->tag(), kStreetTag);
    EXPECT_EQ(pieces[i]->layer(), kCourseLayer);
    const auto* box = pieces[i]->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isTrigger());
    EXPECT_EQ(box->size(), c.solids[i].size);
  }

  ASSERT_EQ(o.zones.size(), c.zones.size());
  for (size_t i = 0; i < o.zones.size(); ++i) {
    const CourseZoneObject& z = o.zones[i];
    EXPECT_EQ(z.object->tag(), ZoneTag(c.zones[i].kind));
    const auto* box = z.object->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->size(), c.zones[i].size);
    ExpectNear(z.object->transform().position(), c.zones[i].center);
  }
  // Tags are matched whole: "flip" must not pick up the "flip3" zones, or the two counts would
  // differ from the data.
  EXPECT_EQ(o.ZonesTagged("flip").size(), c.CountZones(ZoneKind::kFlip));
  EXPECT_EQ(o.ZonesTagged("flip3").size(), c.CountZones(ZoneKind::kFlip3));

  const auto rides = o.ZonesTagged("Animate");
  ASSERT_EQ(rides.size(), 1u);
  ASSERT_TRUE(rides[0]->spline);
  const CourseSpline& spline = *c.FindSpline(c.ZonesOf(ZoneKind::kAnimate).front()->spline);
  // The ride is rebuilt from the child objects, so their order has to be the order of the spline's
  // points.
  const engine::Spline ride = engine::Spline::FromChildren(rides[0]->spline->transform());
  ASSERT_EQ(ride.points().size(), spline.points.size());
  ExpectNear(ride.points().back(), spline.points.back());
  EXPECT_TRUE(rides[0]->freeze);

  const auto cams = o.ZonesTagged("finaljump");
  ASSERT_EQ(cams.size(), 1u);
  ASSERT_TRUE(cams[0]->camPos);
  // The expected place comes from the zone's own CameraPosition(), not from the level's general
  // camera.
  ExpectNear(cams[0]->camPos->transform().position(), c.ZonesOf(ZoneKind::kFinalJump).front()->CameraPosition());
  EXPECT_FALSE(o.FinishAI);
  EXPECT_TRUE(o.opponents.empty());
}

TEST(CourseBuilder, AnInactiveLevelRegistersNoCollidersUntilItIsActivated) {
  const CourseData& c = Career(2);
  engine::World world;
  GameObject& scene = world.CreateObject("Levels");
  // Builds under an existing parent, with the root switched off.
  const CourseObjects o = BuildCourse(world, c, &scene, false);
  EXPECT_EQ(o.root->parent(), &scene);
  EXPECT_FALSE(o.root->activeSelf());
  engine::PhysicsWorld& physics = *engine::PhysicsWorld::Of(world);
  EXPECT_EQ(physics.colliderCount(), 0u);
  o.root->SetActive(true);
  // Activation registers one collider for each solid and each zone, and nothing else: markers,
  // spawn and camera objects add none.
  EXPECT_EQ(physics.colliderCount(), c.solids.size() + c.zones.size());
}

// The colliders are where the checks think the road is: straight down from
// every path point and spawn, the road is a point height below.
TEST(CourseBuilder, EveryShippedPathPointStandsOnItsRoad) {
  // 16 career levels, 8 racing levels and the free ride: 25 courses. The pointers stay good
  // because the first two sets are static and `freeRide` outlives the loop.
  std::vector<const CourseData*> courses;
  for (int n = 1; n <= 16; ++n) courses.push_back(&Career(n));
  for (int n = 1; n <= 8; ++n) courses.push_back(&Racing(n));
  const CourseLoadResult freeRide = LoadFreeRide(ContentDir());
  ASSERT_TRUE(freeRide.ok());
  courses.push_back(&*freeRide.course);
  for (const CourseData* c : courses) {
    engine::World world;
    BuildCourse(world, *c);
    world.Step();
    engine::PhysicsWorld& physics = *engine::PhysicsWorld::Of(world);
    std::vector<Vec3> probes{c->spawn.position};
    for (const auto& p : c->path) probes.push_back(p.position);
    for (size_t i = 0; i < probes.size(); ++i) {
      // The ray ends after 5 m, so a point hanging over a gap or beside the road finds nothing and
      // fails here, before `hit` is read.
      const auto hit = physics.Raycast(probes[i], {0, -1, 0}, 5);
      ASSERT_TRUE(hit) << c->file << " probe " << i;
      EXPECT_NEAR(hit->distance, c->pointHeight, 0.05) << c->file << " probe " << i;
      EXPECT_EQ(hit->collider->gameObject().tag(), kStreetTag);
    }
  }
}

TEST(CourseBuilder, AFallingBodyEntersTheFallZone) {
  const CourseData& c = Career(1);
  engine::World world;
  const CourseObjects o = BuildCourse(world, c);
  const auto falls = o.ZonesTagged("collider");
  ASSERT_FALSE(falls.empty());
  // The last zone with this tag is the one tested; the career level must have at least one.
  GameObject& zone = *falls.back()->object;
  auto& spy = zone.AddComponent<TriggerSpy>();
  // Starts 3 m above the zone's upper face: with a box 4 m high that is 2 + 3 = 5 m over its
  // centre. The 20 m sideways must still lie within the box's width.
  const Vec3 top =
      zone.transform().position() + Vec3{20, 0.5f * zone.GetComponent<engine::BoxCollider>()->size().y + 3, 0};
  GameObject& ball = world.CreateObject("Ball");
  ball.SetTag("Player");
  ball.transform().SetPosition(top);
  ball.AddComponent<engine::SphereCollider>();
  ball.AddComponent<engine::RigidBody>();
  // A free fall of 3 m takes about 0.8 s, or 47 steps of 1/60 s, so 120 steps leave ample room.
  // The loop ends at the first arrival.
  for (int i = 0; i < 120 && spy.entered.empty(); ++i) world.Step();
  ASSERT_EQ(spy.entered.size(), 1u);
  EXPECT_EQ(spy.entered[0], "Player");
}

TEST(CourseBuilder, AnOpponentRidesIntoTheFinishAIZone) {
  const CourseData& c = Racing(1);
  ASSERT_FALSE(c.opponents.empty());
  engine::World world;
  const CourseObjects o = BuildCourse(world, c);
  ASSERT_TRUE(o.FinishAI);
  ASSERT_EQ(o.opponents.size(), c.opponents.size());
  GameObject& rival = *o.opponents[0];
  EXPECT_EQ(rival.tag(), kOpponentTag);
  EXPECT_EQ(rival.layer(), kOpponentLayer);
  ASSERT_NE(rival.GetComponent<engine::RigidBody>(), nullptr);
  // The opponent is moved along its route by the SplineMover, not by forces.
  EXPECT_TRUE(rival.GetComponent<engine::RigidBody>()->isKinematic());
  const auto* mover = rival.GetComponent<engine::SplineMover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_FLOAT_EQ(mover->speed, c.opponents[0].speed);
  ExpectNear(rival.transform().position(), c.opponents[0].route.front());

  auto& spy = o.FinishAI->AddComponent<TriggerSpy>();
  // Time to ride the whole route, plus 2 s to spare. A route of 300 m at 10 m/s gives 32 s, or
  // 1920 steps.
  const float seconds = mover->spline().length() / mover->speed + 2;
  const Vec3 start = rival.transform().position();
  for (int i = 0; i < static_cast<int>(seconds * 60) && spy.entered.empty(); ++i) world.Step();
  // Proves that the rival really travelled, and did not simply start inside the zone.
  EXPECT_GT(engine::Distance(start, rival.transform().position()), 100);
  ASSERT_FALSE(spy.entered.empty()) << "the rival stopped at " << engine::ToString(rival.transform().position());
  EXPECT_EQ(spy.entered[0], kOpponentTag);
}

}  // namespace
}  // namespace airtime
