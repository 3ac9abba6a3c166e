// Race courses in the course file format: the grid and the opponents'
// routes the loader works out, the checks that only a race needs, and the
// shipped set of ten.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/course/course_loader.h"
#include "game/course/course_parser.h"
#include "game/scenes/race_scene.h"

namespace airtime {
namespace {

// A small valid course that the tests below alter by replacing pieces of its text, so a changed
// line here must be changed in their edits too. The road runs 40 + 60 = 100 along z, bends right
// with radius 35 and goes straight on.
const std::string kRace = R"(mode race
level 1
title "Test Race"
timer 120
start at 0 20 0 yaw 0 width 14
spawn ahead 14
opponent speed 15 side -4 back -6
opponent speed 16 side 4 back -6 cut 0.5
road length 40 points 20
road length 60 points 20
turn angle 90 radius 35 points 10
road length 60 points 20
zone finishline ahead 10 size 16 6 2
point ahead 20
road length 110
fallzone depth 10
)";

// Replaces the first occurrence only. Text that is not found fails the test and comes back
// unchanged, so an edit that no longer matches cannot pass unnoticed.
std::string Edit(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(RaceCourse, GridPlacesAndRoutesRunFromAheadOfEachRiderToTheTracksEnd) {
  const CourseLoadResult r = ParseCourse(kRace, "race.course");
  ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front().ToString());
  const CourseData& c = *r.course;
  ASSERT_EQ(c.opponents.size(), 2u);
  EXPECT_EQ(c.CountZones(ZoneKind::kAiCollider), 1u) << "the fall zone catches opponents too";
  const CourseOpponent& left = c.opponents[0];
  // A negative `back` puts the rider ahead of the spawn: 14 + 6 = 20 along z, 4 to the left.
  EXPECT_NEAR(left.spawn.position.x, -4, 1e-4f);
  EXPECT_NEAR(left.spawn.position.z, 20, 1e-4f);
  EXPECT_NEAR(left.spawn.position.y, 21, 1e-4f);
  for (const CourseOpponent& o : c.opponents) {
    EXPECT_GE(o.route.front().z - o.spawn.position.z, 4.0f) << "no turning back for a first waypoint";
    EXPECT_NEAR(engine::Distance(o.route.back() - engine::Vec3{0, c.pointHeight, 0}, c.track.back().end), 4, 0.01f)
        << "the end of its lane";
  }
  // Through the right-hand bend the cutting rider moves toward its inside, the other keeps its lane.
  const engine::Vec3 centre{35, 21, 100};
  float leftMin = 1e9f, rightMin = 1e9f;
  for (const engine::Vec3& p : c.opponents[0].route) leftMin = std::min(leftMin, engine::Distance(p, centre));
  for (const engine::Vec3& p : c.opponents[1].route) rightMin = std::min(rightMin, engine::Distance(p, centre));
  // The left rider is on the outside of the bend: 35 + 4 = 39.
  EXPECT_NEAR(leftMin, 39, 0.1f);
  // The right rider's lane is at 35 - 4 = 31 from the centre. A cut of 0.5 moves it half of the
  // way from 4 to 5.5, another 0.75, which gives 30.25.
  EXPECT_NEAR(rightMin, 35 - 4 - 0.5f * (5.5f - 4), 0.1f);
}

struct RaceBadCase {
  const char* name;
  std::string from, to;
  const char* field;
  const char* reason;
};

class RaceCourseBadInput : public ::testing::TestWithParam<RaceBadCase> {};

TEST_P(RaceCourseBadInput, NamesTheFieldAndWhatIsWrong) {
  const RaceBadCase& c = GetParam();
  const CourseLoadResult r = ParseCourse(Edit(kRace, c.from, c.to), "race.course");
  // Any of these errors must leave the result without a course.
  EXPECT_FALSE(r.course);
  bool found = false;
  std::string got;
  for (const CourseError& e : r.errors) {
    // The field has to match exactly, the reason only in part. The whole list is searched because
    // one edit may cause several errors.
    found = found || (e.field == c.field && e.reason.find(c.reason) != std::string::npos);
    got += e.ToString() + "\n";
  }
  EXPECT_TRUE(found) << "wanted " << c.field << ": ..." << c.reason << "...\ngot:\n" << got;
}

// Each row breaks one thing, and an empty replacement deletes the line. With a road 14 wide a side
// of -9 is beyond the edge at 7, and a width of 6 leaves 3 on each side, too little for a lane at
// 4. The last row keeps a fall zone for the player but none for the opponents. Row names become
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RaceCourseBadInput,
    ::testing::Values(
        RaceBadCase{"one_opponent", "opponent speed 15 side -4 back -6\n", "", "opponent", "a race has 2 to 5"},
        RaceBadCase{"no_finish_line", "zone finishline ahead 10 size 16 6 2\n", "", "zone finishline",
                    "needs a finish line"},
        RaceBadCase{"grid_on_the_spawn", "side -4 back -6", "side 0 back 1", "opponent", "of the spawn"},
        RaceBadCase{"grid_off_the_road", "side -4 back -6", "side -9 back -6", "opponent", "its grid place"},
        RaceBadCase{"route_off_the_road", "road length 60 points 20\nturn", "road length 60 points 20 width 6\nturn",
                    "side", "its route leaves the road"},
        RaceBadCase{"stunt_goal_in_a_race", "fallzone depth 10",
                    "fallzone depth 10\nzone FinishAI at 0 21 40 size 12 6 6", "zone FinishAI", "not on a race course"},
        RaceBadCase{"no_opponent_fall_zone", "fallzone depth 10", "zone collider at 0 0 100 size 400 6 400",
                    "zone aicollider", "missing"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RaceCourse, RaceZonesBelongToRaceCoursesOnly) {
  // Changing the mode is not enough: the finish line zone is also swapped for a `finish` zone, and
  // the zone under test is added in the same edit.
  std::string career = Edit(kRace, "mode race", "mode career");
  career = Edit(career, "zone finishline ahead 10 size 16 6 2",
                "zone finish ahead 10 size 16 6 2\nzone aicollider at 0 0 100 size 10 2 10");
  const CourseLoadResult r = ParseCourse(career, "career.course");
  bool found = false;
  for (const CourseError& e : r.errors)
    found = found || (e.field == "zone aicollider" && e.reason.find("only on a race") != std::string::npos);
  EXPECT_TRUE(found);
}

TEST(ShippedRaceLevels, TenLevelsLoadEachWithMoreOrFasterRivalsThanTheLast) {
  const CourseSetLoad set = LoadCourseSet(CourseMode::kRace, ContentDir());
  // Reports each load error as a failure of its own without stopping, so all of them are seen
  // before the count check ends the test.
  for (const CourseError& e : set.errors) ADD_FAILURE() << e.ToString();
  ASSERT_EQ(set.count(), kRaceLevelCount);
  size_t rivals = 0;
  float fastest = 0;
  for (int level = 1; level <= set.count(); ++level) {
    const CourseData* c = set.Level(level);
    ASSERT_NE(c, nullptr) << level;
    float top = 0;
    for (const CourseOpponent& o : c->opponents) top = std::max(top, o.speed);
    // Neither the number of rivals nor the top speed may fall from one level to the next; equal
    // values pass. Both start at 0, so level 1 has nothing to beat.
    EXPECT_GE(c->opponents.size(), rivals) << "level " << level;
    EXPECT_GE(top, fastest) << "level " << level;
    rivals = c->opponents.size();
    fastest = top;
  }
}

}  // namespace
}  // namespace airtime
