// The stunt scenes' levels as built from the shipped course files: each
// record and zone carries what the rider and the manager read, only the
// played level is built, and a missing or broken file costs only its own
// level.

#include "game/scenes/stunt_courses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "game/course/course_loader.h"
#include "game/stunt/add_force.h"
#include "game/stunt/animation_handler.h"
#include "game/stunt/autopilot_pace.h"
#include "game/stunt/finish_ai.h"
#include "game/stunt/ingame_manager.h"
#include "game/stunt/jump_cam_handler.h"
#include "game/stunt/look_at_target.h"
#include "game/stunt/path_follow.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

namespace fs = std::filesystem;

SceneTestOptions Keys(std::vector<std::pair<std::string, int32_t>> keys) {
  SceneTestOptions options;
  options.keys = std::move(keys);
  return options;
}

// Dereferences the search result without a check, so call it only once Load has succeeded for a
// scene that holds a manager.
IngameManager& Manager(SceneTestContext& game) { return *game.world().FindObjectOfType<IngameManager>(true); }

engine::GameObject* Child(const engine::GameObject& parent, std::string_view name) {
  engine::Transform* t = parent.transform().Find(name);
  return t ? &t->gameObject() : nullptr;
}

// Checks one built level against the course it came from.
void ExpectLevel(const LevelDataScript& record, const CourseData& course) {
  // The assertions below return from this function only, so one bad level does not stop the
  // caller's loop over the others. The trace puts the course file's name into each failure.
  SCOPED_TRACE(course.file);
  EXPECT_FALSE(record.gameObject().activeSelf()) << "the scene keeps its levels inactive";
  ASSERT_TRUE(record.checkpoints);
  EXPECT_EQ(record.checkpoints->children().size(), course.path.size());
  // The markers number two fewer than the path points, so 10 points give 8. The subtraction is
  // unsigned: a path of fewer than two points would wrap to a huge count and fail here.
  ASSERT_EQ(record.CheckPointsArea.size(), course.path.size() - 2);
  for (size_t i = 0; i < record.CheckPointsArea.size(); ++i)
    EXPECT_EQ(record.CheckPointsArea[i]->activeSelf(), i == 0) << "marker " << i;
  ASSERT_TRUE(record.spawnPoint);
  EXPECT_LT(engine::Distance(record.spawnPoint->transform().position(), course.spawn.position), 1e-3f);
  EXPECT_TRUE(record.CameraPosition);
  EXPECT_FLOAT_EQ(record.LevelTimer, course.timer);
  ASSERT_TRUE(record.Compparticles);
  EXPECT_FALSE(record.Compparticles->activeSelf());

  const auto* pace = record.GetComponent<LevelPathSpeeds>();
  ASSERT_NE(pace, nullptr);
  ASSERT_EQ(pace->speeds.size(), course.path.size());
  for (size_t i = 0; i < course.path.size(); ++i) EXPECT_FLOAT_EQ(pace->speeds[i], course.path[i].speed);
  // A jump with no speed of its own gets no take-off: jumps with speeds 16, 0 and 18 give two.
  size_t flown = 0;
  for (const CourseJump& j : course.jumps) flown += j.speed > 0 ? 1 : 0;
  EXPECT_EQ(pace->takeOffs.size(), flown);
  for (const TakeOff& t : pace->takeOffs) {
    // Both bounds are checked before the indexing below. The lower one goes first because a
    // negative value would turn huge in the cast to size_t.
    ASSERT_GE(t.pointAfter, 1);
    ASSERT_LT(static_cast<size_t>(t.pointAfter), course.path.size());
    // The first point after a jump carries its speed, and stands past its lip.
    EXPECT_FLOAT_EQ(course.path[static_cast<size_t>(t.pointAfter)].speed, t.speed);
    // The dot product is positive when the point lies ahead in the direction of the kicker. With a
    // start at 0, a lip at 8 and a point at 20 along one axis it is 12 * 8 = 96, while a point at
    // 5 gives -3 * 8 = -24 and fails.
    EXPECT_GT(engine::Dot(course.path[static_cast<size_t>(t.pointAfter)].position - t.lip, t.lip - t.kickerStart), 0);
  }

  engine::GameObject* zones = Child(record.gameObject(), "Zones");
  ASSERT_NE(zones, nullptr);
  std::map<ZoneKind, size_t> seen;
  for (const engine::GameObject* zone : zones->children()) {
    const auto kind = ZoneKindFromTag(zone->tag());
    ASSERT_TRUE(kind) << zone->name();
    ++seen[*kind];
    switch (*kind) {
      case ZoneKind::kForce:
        ASSERT_NE(zone->GetComponent<AddForce>(), nullptr) << zone->name();
        EXPECT_GT(zone->GetComponent<AddForce>()->force.Length(), 0);
        break;
      case ZoneKind::kAnimate: {
        const auto* handler = zone->GetComponent<animationHandler>();
        ASSERT_NE(handler, nullptr) << zone->name();
        ASSERT_TRUE(handler->spineController);
        EXPECT_GE(handler->spineController->children().size(), 2u);
        break;
      }
      case ZoneKind::kFinalJump: {
        const auto* handler = zone->GetComponent<jumpCamHandler>();
        ASSERT_NE(handler, nullptr) << zone->name();
        ASSERT_TRUE(handler->camPos);
        const auto* look = handler->camPos->GetComponent<LookATTarget>();
        ASSERT_NE(look, nullptr);
        // The camera's script has to point back at the handler of this very zone. With two final
        // jumps, a camera wired to the other one's handler would fail.
        EXPECT_EQ(look->CamPosScript.Get(), handler);
        break;
      }
      case ZoneKind::kFinishAI:
        EXPECT_NE(zone->GetComponent<FinishAI>(), nullptr) << zone->name();
        break;
      default:
        break;
    }
  }
  for (const auto& [kind, count] : seen) EXPECT_EQ(count, course.CountZones(kind)) << ZoneTag(kind);
  // The loop above goes only over kinds the level has, so it cannot notice one left out
  // altogether. If the course has force and finish zones and the level only force zones, the
  // counts agree but the sizes are 1 and 2.
  std::map<ZoneKind, int> kinds;
  for (const CourseZone& z : course.zones) kinds[z.kind] = 1;
  EXPECT_EQ(seen.size(), kinds.size());
}

struct SetCase {
  const char* scene;
  CourseMode mode;
};

class BuiltLevels : public ::testing::TestWithParam<SetCase> {};

TEST_P(BuiltLevels, CarryTheCourseFilesRecordsAndZones) {
  const SetCase& c = GetParam();
  const CourseSetLoad files = LoadCourseSet(c.mode, ContentDir());
  ASSERT_TRUE(files.ok());
  const char* key = c.mode == CourseMode::kRacing ? "CurrentLevelRacingNew" : "CurrentLevel";
  for (int level = 1; level <= files.count(); ++level) {
    // Each level needs a game of its own, because a load builds only the level the key names.
    SceneTestContext game(Keys({{key, level}}));
    ASSERT_TRUE(game.Load(c.scene));  // built, not started
    IngameManager& m = Manager(game);
    const auto& records = c.mode == CourseMode::kRacing ? m.LevlesScriptRacingNew : m.LevlesScript;
    // Levels count from 1 and slot 0 stays empty, so a set of 16 levels has 17 slots.
    ASSERT_EQ(static_cast<int>(records.size()), files.count() + 1);
    for (int other = 0; other <= files.count(); ++other)
      EXPECT_EQ(static_cast<bool>(records[static_cast<size_t>(other)]), other == level)
          << "only the level played is built; asked " << level << ", found " << other;
    ASSERT_TRUE(records[static_cast<size_t>(level)]) << "level " << level;
    ExpectLevel(*records[static_cast<size_t>(level)], *files.Level(level));
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, BuiltLevels,
                         ::testing::Values(SetCase{"2", CourseMode::kCareer}, SetCase{"4", CourseMode::kRacing}),
                         [](const ::testing::TestParamInfo<SetCase>& row) {
                           // The mode's name becomes the end of the test's name, where GoogleTest
                           // accepts only letters, digits and underscores and no duplicates.
                           return std::string(ModeName(row.param.mode));
                         });

TEST(BuiltLevels, TheFreeRideCourseFliesItsIntroAlongTheTour) {
  const CourseLoadResult file = LoadFreeRide(ContentDir());
  ASSERT_TRUE(file.ok());
  SceneTestContext game;
  ASSERT_TRUE(game.Load("FreeMode"));
  IngameManager& m = Manager(game);
  ASSERT_EQ(m.LevlesScript.size(), 2u);
  const LevelDataScript& record = *m.LevlesScript[1];
  EXPECT_EQ(record.checkpoints->children().size(), file.course->path.size());
  EXPECT_TRUE(record.CheckPointsArea.empty()) << "no markers in free ride";
  engine::GameObject* flyby = Child(record.gameObject(), "Flyby");
  ASSERT_NE(flyby, nullptr);
  const auto* follow = flyby->GetComponent<pathFollow>();
  ASSERT_NE(follow, nullptr);
  ASSERT_TRUE(follow->PathGroup);
  // The flyby names its spline, and the object's path must have one child for each point of that
  // spline.
  EXPECT_EQ(follow->PathGroup->children().size(), file.course->FindSpline(file.course->flyby->spline)->points.size());
  EXPECT_FLOAT_EQ(follow->movingSpeed, file.course->flyby->speed);
  EXPECT_FLOAT_EQ(follow->DistanceFrompoint, file.course->flyby->reach);
}

TEST(BuiltLevels, OnlyThePlayedLevelIsBuilt) {
  SceneTestContext game(Keys({{"CurrentLevel", 5}, {"SelectedVehicle", 1}, {"car1", 1}}));
  ASSERT_TRUE(game.Load("2"));
  // The frames let the manager take up the stored level and switch its record on; straight after
  // the load the record is still inactive.
  game.Frames(2);
  IngameManager& m = Manager(game);
  ASSERT_EQ(m.currentLevel, 5);
  ASSERT_EQ(m.LevlesScript.size(), 17u) << "the set's size still bounds the level numbers";
  for (size_t level = 1; level < m.LevlesScript.size(); ++level)
    EXPECT_EQ(static_cast<bool>(m.LevlesScript[level]), level == 5) << level;
  EXPECT_TRUE(m.ActiveRecord()->gameObject().activeSelf());
  EXPECT_TRUE(m.ActiveRecord()->checkpoints);
  EXPECT_EQ(game.world().Find("Levels")->children().size(), 1u);
}

TEST(BuiltLevels, ARivalsFinishGoesOnceTheRunIsOver) {
  SceneTestContext game(Keys({{"CurrentLevelRacingNew", 1}}));
  ASSERT_TRUE(game.Load("4"));
  game.Frames(1);
  engine::GameObject* zone = game.world().FindWithTag("FinishAI");
  ASSERT_NE(zone, nullptr) << "racing level 1 has a rival";
  engine::Handle<engine::GameObject> finishAI(zone);
  // Ten frames show that the zone stays while the run goes on, so its going later can be put down
  // to the flag.
  game.Frames(10);
  EXPECT_TRUE(finishAI->activeInHierarchy());
  Manager(game).GameFinished = true;
  game.Frames(1);
  EXPECT_FALSE(finishAI->activeInHierarchy()) << "a rival arriving after the finish would fail a finished level";
}

// A content folder of its own, with copies of the shipped courses.
class CourseFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied before the variable is set, while ContentDir() still names the shipped folder. The
    // tests can then damage the copies freely.
    fs::copy(ContentDir() / "courses", dir_.path() / "courses", fs::copy_options::recursive);
    ::setenv(kContentDirVariable, dir_.path().c_str(), 1);
  }
  void TearDown() override { ::unsetenv(kContentDirVariable); }
  TempDir dir_;
};

TEST_F(CourseFolder, ABrokenLevelFileCostsOnlyThatLevel) {
  std::ofstream(dir_.path() / "courses" / "career" / "level03.course", std::ios::app) << "ramp length 8 rise 90\n";
  {
    engine::LogCapture log;
    SceneTestContext game(Keys({{"CurrentLevel", 3}}));
    ASSERT_TRUE(game.Load("2"));
    IngameManager& m = Manager(game);
    ASSERT_EQ(m.LevlesScript.size(), 17u);
    for (size_t level = 1; level < m.LevlesScript.size(); ++level)
      EXPECT_EQ(static_cast<bool>(m.LevlesScript[level]), level == 3) << level;
    EXPECT_TRUE(log.Contains("level03.course:")) << "the error names the file and line";
    EXPECT_TRUE(log.Contains("career level 3 did not load; riding its stand-in level"));
    EXPECT_FALSE(log.Contains("riding 16 stand-in levels"));
    game.Frames(1);
    EXPECT_EQ(m.currentLevel, 3) << "the level asked for is played, as its stand-in";
  }
  SceneTestContext next(Keys({{"CurrentLevel", 4}}));
  ASSERT_TRUE(next.Load("2"));
  next.Frames(1);
  EXPECT_EQ(Manager(next).currentLevel, 4) << "the other levels still play";
}

TEST_F(CourseFolder, WithoutCourseFilesTheStandInLevelsArePlayed) {
  // With the whole set gone the stored level number 2 is kept, unlike the single broken file
  // above, which sends the player to level 1.
  fs::remove_all(dir_.path() / "courses" / "racing");
  engine::LogCapture log;
  SceneTestContext game(Keys({{"CurrentLevelRacingNew", 2}}));
  ASSERT_TRUE(game.Load("4"));
  game.Frames(1);
  IngameManager& m = Manager(game);
  EXPECT_TRUE(log.Contains("no racing course loaded"));
  ASSERT_EQ(m.LevlesScriptRacingNew.size(), 9u);
  EXPECT_EQ(m.currentLevel, 2);
  ASSERT_NE(m.ActiveRecord(), nullptr);
  EXPECT_TRUE(m.ActiveRecord()->gameObject().activeSelf());
}

}  // namespace
}  // namespace airtime::test
