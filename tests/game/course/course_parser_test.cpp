#include "game/course/course_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/course/course_flight.h"
#include "game/course/course_validator.h"

namespace airtime {
namespace {

using engine::Vec3;

// A small valid course; the table below breaks it one way at a time.
constexpr const char* kBase = R"(mode career
level 4
title "Test Track"
timer 120
start at 0 20 0 yaw 0
spawn ahead 2
point ahead 8
road length 40 points 20
road length 32
ramp length 8 rise 2
zone flip ahead 1 size 10 6 3
gap length 10 drop 1 speed 16
ramp length 24 rise -6.4
road length 24 points 24
zone finish ahead 8 size 12 6 2
road length 20 points 16
road length 10
fallzone depth 10
)";

// Splits at newlines and drops them. A newline at the very end adds no empty last line, so kBase
// comes out as 18 lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Replaces whole lines (the first that equals `from`); an empty `from` appends.
std::string Edit(const std::vector<std::pair<std::string, std::string>>& edits) {
  // Edits work on the list of lines, in order. Replacement text holding several lines stays one
  // entry until the end, so a later edit cannot match a line inside it.
  std::vector<std::string> lines = Lines(kBase);
  for (const auto& [from, to] : edits) {
    if (from.empty()) {
      lines.push_back(to);
      continue;
    }
    bool found = false;
    for (auto& l : lines)
      if (l == from) {
        l = to;
        found = true;
        // Only the first match changes; an identical line further down stays as it was.
        break;
      }
    // Catches an edit that no longer fits after kBase has changed. Without this the text would
    // stay valid and the case would fail for a confusing reason.
    EXPECT_TRUE(found) << "no line '" << from << "' in the base course";
  }
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  // An emptied line stays as a blank one; a line with newlines becomes several.
  return text;
}

// Puts each error on an indented line of its own, for the failure messages.
std::string Describe(const std::vector<CourseError>& errors) {
  std::string s;
  for (const auto& e : errors) s += "  " + e.ToString() + "\n";
  return s;
}

// The numbers follow from adding up the statements of kBase. The roads of 40 and 32 and the ramp
// of 8 put the lip at z = 80, and the rise of 2 lifts it from y = 20 to 22.
TEST(CourseParser, ReadsTheBaseCourse) {
  const CourseLoadResult r = ParseCourse(kBase, "base.course");
  ASSERT_TRUE(r.ok()) << Describe(r.errors);
  const CourseData& c = *r.course;
  EXPECT_EQ(c.mode, CourseMode::kCareer);
  EXPECT_EQ(c.level, 4);
  EXPECT_EQ(c.title, "Test Track");
  EXPECT_FLOAT_EQ(c.timer, 120);
  ASSERT_EQ(c.path.size(), 5u);
  // Points sit a point height above the road, along the track.
  EXPECT_NEAR(c.path[0].position.z, 8, 1e-4);
  // Road height 20 plus a point height of 1.
  EXPECT_NEAR(c.path[0].position.y, 21, 1e-4);
  // The first road is 40 long with a point every 20, so the points after the one at z = 8 stand at
  // 20 and 40.
  EXPECT_NEAR(c.path[2].position.z, 40, 1e-4);
  EXPECT_NEAR(c.spawn.position.y, 21, 1e-4);
  // kBase has no camera statement, so this is a default. It lies 10 m behind and 5 m above the
  // spawn, which is at y = 21, z = 2.
  EXPECT_NEAR(c.camera.position.z, -8, 1e-4);
  EXPECT_NEAR(c.camera.position.y, 26, 1e-4);
  ASSERT_EQ(c.jumps.size(), 1u);
  EXPECT_NEAR(c.jumps[0].lip.z, 80, 1e-4);
  EXPECT_NEAR(c.jumps[0].lip.y, 22, 1e-4);
  EXPECT_FLOAT_EQ(c.jumps[0].speed, 16);
  // The point the bike heads for over the take-off carries the jump's speed.
  EXPECT_FLOAT_EQ(c.path[3].speed, 16);
  // The point before the run-up is not the one for the take-off, so it carries no speed.
  EXPECT_FLOAT_EQ(c.path[2].speed, 0);
  // Road, road, kicker, landing, road, road, road.
  EXPECT_EQ(c.solids.size(), 7u);
  ASSERT_EQ(c.CountZones(ZoneKind::kCollider), 1u);
  const CourseZone& fall = *c.ZonesOf(ZoneKind::kCollider).front();
  // Starts far above any solid, so the first one replaces it.
  float lowest = 1e9f;
  for (const auto& s : c.solids) lowest = std::min(lowest, s.center.y - 1.0f);
  // With a depth of 10, the zone's upper face must lie more than 9 m under the lowest road, so
  // that riding there does not touch it.
  EXPECT_LT(fall.center.y + 0.5f * fall.size.y, lowest - 9);
  // The finish stands on the road between the last two points; the effect defaults to it.
  const CourseZone& finish = *c.ZonesOf(ZoneKind::kFinish).front();
  // Point 3 is at z = 138: the lip at 80, the gap of 10, the landing of 24 and a road of 24. The
  // finish is placed 8 further on, at 146.
  EXPECT_NEAR(finish.center.z, c.path[3].position.z + 8, 1e-3);
  EXPECT_EQ(c.effect, finish.center);
}

// Flies the jump at the stated 16 m/s and at 1 m/s to either side, so the landing has some margin
// around the speed in the file.
TEST(CourseParser, LandsTheBaseJumpOnItsSlopeAtEverySpeedChecked) {
  const CourseLoadResult r = ParseCourse(kBase, "base.course");
  ASSERT_TRUE(r.ok());
  const CourseData& c = *r.course;
  float previous = 0;
  for (float v : {15.0f, 16.0f, 17.0f}) {
    const JumpFlight f = FlyJump(c, c.jumps[0], v);
    ASSERT_TRUE(f.landed) << v;
    EXPECT_TRUE(f.onTop) << v;
    EXPECT_EQ(c.solids[static_cast<size_t>(f.solid)].line, 13) << v;
    EXPECT_GT(f.distance, previous) << "faster flies further";
    // This is the speed into the surface, not along it. The falling slope keeps it low, as the
    // bike is descending too.
    EXPECT_LT(f.normalSpeed, kMaxLandingImpact);
    previous = f.distance;
  }
}

TEST(CourseParser, CarriageReturnsAndCommentsChangeNothing) {
  std::string crlf;
  // "level 4" becomes "level 4   # a note" with a carriage return before the newline. The quoted
  // title gets the same ending.
  for (const auto& l : Lines(kBase)) crlf += l + "   # a note\r\n";
  const CourseLoadResult a = ParseCourse(kBase, "a");
  const CourseLoadResult b = ParseCourse(crlf, "b");
  ASSERT_TRUE(a.ok() && b.ok()) << Describe(b.errors);
  EXPECT_EQ(a.course->solids.size(), b.course->solids.size());
  // Exact equality is intended: the same numbers are read in the same order, so no rounding can
  // differ.
  EXPECT_EQ(a.course->path.back().position, b.course->path.back().position);
}

TEST(CourseParser, ErrorsReadFileLineFieldReason) {
  const CourseError e{"career/level03.course", 12, "rise", "7 is out of range"};
  EXPECT_EQ(e.ToString(), "career/level03.course:12: rise: 7 is out of range");
}

TEST(CourseParser, AnEmptyFileNamesWhatIsMissing) {
  const CourseLoadResult r = ParseCourse("", "empty.course");
  EXPECT_FALSE(r.course);
  for (const char* field : {"mode", "title", "spawn", "start"}) {
    bool seen = false;
    for (const auto& e : r.errors) seen = seen || (e.field == field && e.line == 1 && e.file == "empty.course");
    EXPECT_TRUE(seen) << field << "\n" << Describe(r.errors);
  }
}

// One row of the table: how to spoil kBase and the error that must follow. Line and field have to
// match exactly, while the reason needs to contain only the given text.
struct BadCase {
  const char* name;
  // Pairs of old and new line as Edit takes them, applied in order. An empty first string appends.
  std::vector<std::pair<std::string, std::string>> edits;
  int line;
  const char* field;
  const char* reason;  // a part of the reason
};

// Lets the test framework print a case by its name when it fails. It has to be in the same
// namespace as BadCase to be found.
std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.name; }

// 16 characters plus 1100 dashes make 1116. The dashes are in a comment, so the line would read as
// valid if its length were not checked before comments are dropped.
const std::string kLong = "road length 32 #" + std::string(1100, '-');

std::vector<BadCase> BadCases() {
  return {
      // Reading a line.
      {"unknown statement", {{"road length 32", "rood length 32"}}, 9, "statement", "unknown statement 'rood'"},
      {"unknown field", {{"road length 32", "road length 32 lenght 3"}}, 9, "road", "unknown field 'lenght'"},
      {"number missing", {{"ramp length 8 rise 2", "ramp length 8 rise"}}, 10, "rise", "needs 1 number, got 0"},
      {"vector short",
       {{"zone flip ahead 1 size 10 6 3", "zone flip ahead 1 size 10 6"}},
       11,
       "size",
       "needs 3 numbers, got 2"},
      {"not a number", {{"road length 32", "road length forty"}}, 9, "length", "'forty' is not a number"},
      {"stray value", {{"road length 32", "road length 32 5"}}, 9, "road", "unexpected value '5'"},
      {"out of range", {{"road length 32", "road length 5000"}}, 9, "length", "5000 is out of range [1, 1000]"},
      {"infinity", {{"road length 32", "road length inf"}}, 9, "length", "'inf' is not a finite number"},
      {"too large", {{"road length 32", "road length 1e308"}}, 9, "length", "'1e308' is a number out of range"},
      {"field twice", {{"road length 32", "road length 32 length 30"}}, 9, "length", "given twice"},
      {"required field", {{"ramp length 8 rise 2", "ramp length 8"}}, 10, "rise", "missing"},
      {"control character", {{"road length 32", "road length\x01 32"}}, 9, "line", "control character 0x01"},
      {"line too long", {{"road length 32", kLong}}, 9, "line", "characters long"},
      {"open quote", {{"title \"Test Track\"", "title \"Test Track"}}, 3, "line", "not closed"},
      {"title without quotes", {{"title \"Test Track\"", "title Test"}}, 3, "title", "needs quotes"},
      {"bad mode", {{"mode career", "mode carrer"}}, 1, "mode", "'carrer' is not career, racing, freeride or race"},
      {"level not whole", {{"level 4", "level 4.5"}}, 2, "level", "not a whole number"},
      {"level two values", {{"level 4", "level 4 5"}}, 2, "level", "unexpected '5'"},
      {"spawn twice", {{"spawn ahead 2", "spawn ahead 2\nspawn ahead 3"}}, 7, "spawn", "given twice (first on line 6)"},
      {"yaw on the track", {{"spawn ahead 2", "spawn ahead 2 yaw 90"}}, 6, "yaw", "only with at"},
      {"at and ahead", {{"spawn ahead 2", "spawn ahead 2 at 0 21 0"}}, 6, "ahead", "cannot be combined with at"},
      {"piece before start",
       {{"start at 0 20 0 yaw 0", "road length 10\nstart at 0 20 0 yaw 0"}},
       5,
       "road",
       "no track yet"},
      {"unknown zone tag",
       {{"zone flip ahead 1 size 10 6 3", "zone flp ahead 1 size 10 6 3"}},
       11,
       "zone",
       "unknown tag 'flp'"},
      {"field of another tag",
       {{"zone flip ahead 1 size 10 6 3", "zone flip ahead 1 size 10 6 3 force 0 0 5"}},
       11,
       "force",
       "not used by a flip zone"},
      {"force without vector",
       {{"zone flip ahead 1 size 10 6 3", "zone force ahead 1 size 10 6 3"}},
       11,
       "force",
       "missing"},
      {"finaljump without camera",
       {{"zone flip ahead 1 size 10 6 3", "zone finaljump ahead 1 size 10 6 3"}},
       11,
       "cam",
       "missing"},
      {"Animate without spline",
       {{"zone flip ahead 1 size 10 6 3", "zone Animate ahead 1 size 10 6 3"}},
       11,
       "spline",
       "missing"},
      {"flat ramp", {{"ramp length 8 rise 2", "ramp length 8 rise 0"}}, 10, "rise", "0 makes a road"},
      {"steep ramp", {{"ramp length 8 rise 2", "ramp length 8 rise 7"}}, 10, "rise", "degrees at its steepest"},
      {"tight turn", {{"road length 20 points 16", "turn angle 90 radius 5"}}, 16, "radius", "too tight"},
      {"kink",
       {{"ramp length 24 rise -6.4", "ramp length 24 rise -6.4\nramp length 10 rise 5"}},
       14,
       "rise",
       "the slope changes by"},
      {"gap after a turn",
       {{"gap length 10 drop 1 speed 16", "turn angle 10 radius 60\ngap length 10 drop 1 speed 16"}},
       13,
       "gap",
       "must follow a road or a ramp"},
      {"gap with no landing", {{"", "road length 10\ngap length 5 speed 14"}}, 20, "gap", "nothing to land on"},
      {"level on free ride", {{"mode career", "mode freeride"}}, 2, "level", "has no level number"},
      // The whole course.
      {"mode missing", {{"mode career", ""}}, 18, "mode", "missing"},
      {"no finish", {{"zone finish ahead 8 size 12 6 2", ""}}, 18, "zone finish", "missing"},
      {"no fall zone", {{"fallzone depth 10", ""}}, 18, "zone collider", "missing"},
      {"too few path points",
       {{"road length 40 points 20", "road length 40"}, {"road length 24 points 24", "road length 24"}},
       18,
       "point",
       "2 path point(s), at least 3 needed"},
      {"first point far from spawn", {{"point ahead 8", "point ahead 30"}}, 7, "point", "from the spawn"},
      {"point on a slope",
       {{"ramp length 8 rise 2", "ramp length 8 rise 2\npoint ahead -3"}},
       11,
       "point",
       "stands on a slope"},
      {"path off the road",
       {{"road length 20 points 16", "road length 20 points 16\npoint side 12"}},
       17,
       "point",
       "leaves the road"},
      {"timer too short", {{"timer 120", "timer 20"}}, 18, "timer", "too short"},
      {"take-off too slow",
       {{"gap length 10 drop 1 speed 16", "gap length 10 drop 1 speed 8"}},
       12,
       "speed",
       "drops into the gap"},
      {"take-off too fast",
       {{"gap length 10 drop 1 speed 16", "gap length 10 drop 1 speed 24"}},
       12,
       "speed",
       "m/s into the surface"},
      {"landing edge",
       {{"gap length 10 drop 1 speed 16", "gap length 10 drop 1 speed 13.5"}},
       12,
       "speed",
       "past the landing's edge"},
      {"landing too high",
       {{"gap length 10 drop 1 speed 16", "gap length 10 drop -0.5 speed 16"}},
       12,
       "speed",
       "hits the front of the landing"},
      {"gap without speed",
       {{"gap length 10 drop 1 speed 16", "gap length 10 drop 1"}},
       12,
       "speed",
       "missing: give the take-off speed"},
      {"short run-up", {{"road length 32", "road length 8"}}, 12, "gap", "needs 31 m to reach 16 m/s"},
      {"two jumps on one stretch",
       {{"road length 24 points 24",
         "road length 32\nramp length 8 rise 2\ngap length 10 drop 1 speed 16\nramp length 24 rise -6.4\nroad length "
         "24 points 24"}},
       16,
       "gap",
       "no path point between this take-off and the jump on line 12"},
      {"flip off heading 0",
       {{"start at 0 20 0 yaw 0", "start at 0 20 0 yaw 90"}},
       11,
       "zone flip",
       "stands at heading 90"},
      {"flip without a jump",
       {{"road length 40 points 20", "road length 40 points 20\nzone flip ahead -10 size 10 6 3"}},
       9,
       "zone flip",
       "no jump flies through it"},
      {"flip after a bend",
       {{"road length 32", "turn angle 10 radius 60\nturn angle -10 radius 60"}},
       12,
       "zone flip",
       "must run straight along yaw 0"},
      {"flip zone missed",
       {{"zone flip ahead 1 size 10 6 3", "zone flip ahead 6 up 1.72 size 10 1 4"}},
       11,
       "zone flip",
       "misses it"},
      {"twist too short",
       {{"zone flip ahead 1 size 10 6 3", "zone flip3 ahead 1 size 10 6 3"}},
       11,
       "zone flip3",
       "1.6 s needed"},
      {"fall zone on the road",
       {{"", "zone collider at 0 21 20 size 10 3 10"}},
       19,
       "zone collider",
       "covers path point"},
      {"fall zone in the flight",
       {{"", "zone oldbike at 0 24 86 size 10 2 2"}},
       19,
       "zone oldbike",
       "the flight of the jump"},
      {"push before a take-off",
       {{"road length 32", "road length 32\nzone force size 8 4 2 force 0 0 300"}},
       10,
       "zone force",
       "takes off 8 m after it"},
      {"camera inside a solid",
       {{"zone finish ahead 8 size 12 6 2",
         "zone finish ahead 8 size 12 6 2\nzone finaljump size 10 6 3 cam 0 -3.5 10"}},
       16,
       "cam",
       "inside the solid"},
      {"unknown spline",
       {{"zone flip ahead 1 size 10 6 3", "zone Animate ahead 1 size 10 6 3 spline nowhere"}},
       11,
       "spline",
       "no spline named 'nowhere'"},
      {"spline ends in the air",
       {{"zone flip ahead 1 size 10 6 3",
         "zone Animate ahead 1 size 10 6 3 spline s\nspline s ahead 0\nspline s ahead 5"}},
       11,
       "spline",
       "must end over level road"},
      {"finish reached early",
       {{"zone finish ahead 8 size 12 6 2", "zone finish ahead -8 size 12 6 2"}},
       15,
       "zone finish",
       "before point 3"},
      {"two finishes", {{"", "zone finish at 0 16 130 size 12 6 2"}}, 19, "zone finish", "only one finish zone"},
      {"opponent without goal", {{"", "opponent speed 10"}}, 19, "opponent", "no FinishAI zone"},
      {"goal without opponent", {{"", "zone FinishAI at 0 17.6 150 size 12 6 6"}}, 19, "zone FinishAI", "no opponent"},
      {"opponent too fast",
       {{"", "zone FinishAI at 0 17.6 150 size 12 6 6\nopponent speed 30"}},
       20,
       "speed",
       "before a rider at 12 m/s"},
  };
}

// Needs no set-up of its own; it only ties the parameter type to the test below.
class CourseParserBadInput : public ::testing::TestWithParam<BadCase> {};

// Runs once for each row of the table. A course with an error must not be handed out, even in
// part.
TEST_P(CourseParserBadInput, ReportsFileLineFieldAndReason) {
  const BadCase& c = GetParam();
  const std::string text = Edit(c.edits);
  const CourseLoadResult r = ParseCourse(text, "bad.course");
  EXPECT_FALSE(r.course);
  // Searches all the errors instead of taking the first, since one edit may upset several checks.
  bool found = false;
  for (const auto& e : r.errors)
    found = found || (e.file == "bad.course" && e.line == c.line && e.field == c.field &&
                      e.reason.find(c.reason) != std::string::npos);
  EXPECT_TRUE(found) << "wanted bad.course:" << c.line << ": " << c.field << ": ..." << c.reason << "...\ngot:\n"
                     << Describe(r.errors);
}

// Makes a separate test of each row, so one failing case neither stops nor hides the others.
INSTANTIATE_TEST_SUITE_P(Table, CourseParserBadInput, ::testing::ValuesIn(BadCases()),
                         [](const ::testing::TestParamInfo<BadCase>& param) {
                           // Test names may hold only letters, digits and underscores, so
                           // "take-off too slow" becomes "take_off_too_slow".
                           std::string name = param.param.name;
                           // The cast below matters because std::isalnum is undefined for negative
                           // values, which a plain char may have.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Seeded random damage to the base course: never a crash or a throw, and
// every problem names the file and a line of it.
TEST(CourseParser, SurvivesDamagedFiles) {
  // The fixed seed makes the same build produce the same files on every run, so a failure can be
  // repeated.
  std::mt19937 rng(1234);
  const std::string base = kBase;
  // Mixes the characters that courses are written with, such as quotes, the comment sign, digits
  // and letters, with control characters and a byte outside ASCII.
  const std::string alphabet = " \t\n#\"-.0123456789abcdefgilmnoprstuvwxyzA\x01\x7f\xc3";
  const int lines = static_cast<int>(Lines(base).size());
  int broken = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string text = base;
    // One to four separate damages for each file, so that some stay nearly intact and get far into
    // the parser.
    const int damage = 1 + static_cast<int>(rng() % 4);
    // Erasing can use up the text; stopping then keeps the remainder by text.size() below from
    // dividing by zero.
    for (int d = 0; d < damage && !text.empty(); ++d) {
      const size_t at = rng() % text.size();
      switch (rng() % 4) {
        case 0:
          // Removes one to six bytes. Near the end erase takes only what is left.
          text.erase(at, 1 + rng() % 6);
          break;
        case 1:
          text.insert(at, 1, alphabet[rng() % alphabet.size()]);
          break;
        case 2:
          text[at] = alphabet[rng() % alphabet.size()];
          break;
        default:
          // Copies up to 39 characters from one place to another, which can duplicate whole
          // statements. The piece is a copy of its own, so inserting into the same string does not
          // disturb it.
          text.insert(at, text.substr(rng() % text.size(), rng() % 40));
          break;
      }
    }
    CourseLoadResult r;
    // On failure the damaged text itself is printed, since no file exists to look at.
    ASSERT_NO_THROW(r = ParseCourse(text, "damaged.course")) << text;
    // Success and an empty error list must go together: no failure without a reason, and no course
    // returned beside an error.
    EXPECT_EQ(r.ok(), r.errors.empty());
    if (!r.errors.empty()) ++broken;
    for (const auto& e : r.errors) {
      EXPECT_EQ(e.file, "damaged.course");
      EXPECT_GE(e.line, 1);
      // 18 * 3 + 2 = 56. Inserted newlines and copied pieces can add lines, so the limit is loose;
      // it still catches a line number that has run away.
      EXPECT_LE(e.line, lines * 3 + 2);
      EXPECT_FALSE(e.field.empty());
      EXPECT_FALSE(e.reason.empty());
    }
  }
  // Guards the test itself: if the damage rarely broke a file, the checks on the errors would
  // hardly ever run.
  EXPECT_GT(broken, 500) << "the damage should break most files";
}

// A bare "point" is a complete statement, so each added line is one more path point. The 1100 are
// enough to pass the limit of 1000 with lines to spare.
TEST(CourseParser, StopsReadingAFileThatGrowsPastAnyCourse) {
  std::string text = kBase;
  for (int i = 0; i < 1100; ++i) text += "point\n";
  // Lies beyond the place where reading stops, as do the last of the points.
  text += "road length 10\n";
  const CourseLoadResult r = ParseCourse(text, "huge.course");
  // Exactly one error: the checks on the whole course must not add complaints about a file that
  // was only partly read.
  ASSERT_EQ(r.errors.size(), 1u) << Describe(r.errors);
  EXPECT_EQ(r.errors[0].line, 18 + 996) << "the base has 18 lines and 5 points";
  EXPECT_EQ(r.errors[0].reason, "more than 1000 path points: the rest of the file is not read");
}

TEST(CourseParser, RoutesAnOpponentAlongTheTrackIntoItsGoal) {
  // The road at z = 150 is at y = 14.6, so a goal 6 high centred at 17.6 stands right on it. The
  // opponent is given on the line after the goal.
  const std::string text = Edit({{"", "zone FinishAI at 0 17.6 150 size 12 6 6\nopponent speed 10 side 2"}});
  const CourseLoadResult r = ParseCourse(text, "duel.course");
  ASSERT_TRUE(r.ok()) << Describe(r.errors);
  const CourseOpponent& o = r.course->opponents.front();
  // Far more than the five path points: the route follows the track closely instead of joining
  // those points with straight lines.
  ASSERT_GT(o.route.size(), 20u);
  EXPECT_NEAR(o.route.front().x, 2, 1e-4) << "two metres right of the ride line";
  EXPECT_NEAR(o.route.front().y, 21, 1e-4);
  // The route has to end inside the goal, or the opponent would stop short and never set it off.
  EXPECT_TRUE(r.course->ZonesOf(ZoneKind::kFinishAI).front()->Contains(o.route.back()));
  // Over the gap it flies the jump's arc: higher than the lip somewhere.
  float highest = -1e9f;
  // The gap lies between the lip at z = 80 and the landing's edge at 90, so only route points in
  // the air are considered.
  for (const Vec3& p : o.route)
    if (p.z > 80 && p.z < 90) highest = std::max(highest, p.y);
  // Lip height 22 plus the point height of 1 is 23. A straight line down to the lower landing
  // would never rise above that, but a flight off a rising ramp does.
  EXPECT_GT(highest, r.course->jumps[0].lip.y + r.course->pointHeight);
}

}  // namespace
}  // namespace airtime
