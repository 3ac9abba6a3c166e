// The courses in content/: every file loads and passes its checks, the sets
// are complete, and the levels are designed as the game needs them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "engine/core/log.h"
#include "game/course/course_loader.h"
#include "game/course/course_validator.h"

namespace airtime {
namespace {

namespace fs = std::filesystem;

// Joins the errors into one indented line per error, so a failed check prints the reasons with it.
// An empty list gives an empty string.
std::string Describe(const std::vector<CourseError>& errors) {
  std::string s;
  for (const auto& e : errors) s += "  " + e.ToString() + "\n";
  return s;
}

// Adds up the zones of six flip kinds. A zone counts as one trick whatever its kind; Difficulty
// adds the extra weight for kFlip3.
size_t Tricks(const CourseData& c) {
  size_t n = 0;
  for (ZoneKind k :
       {ZoneKind::kFlip, ZoneKind::kFlip2, ZoneKind::kFlip3, ZoneKind::kFlip4, ZoneKind::kFlip5, ZoneKind::kFlip6})
    n += c.CountZones(k);
  return n;
}

// Jumps, flips, spline rides, bike checks and rivals: what makes a level hard.
float Difficulty(const CourseData& c) {
  // A kFlip3 zone weighs three in total: one through Tricks and two more here. For example 5
  // jumps, 2 kFlip zones, 1 kFlip3 zone, 1 opponent and a path of 400 give 5 + 3 + 2 + 2 + 2 = 14.
  return static_cast<float>(c.jumps.size() + Tricks(c) + 2 * c.CountZones(ZoneKind::kFlip3) +
                            2 * c.CountZones(ZoneKind::kAnimate) + c.CountZones(ZoneKind::kOldBike) +
                            2 * c.opponents.size()) +
         c.PathLength() / 200.0f;
}

// Loads the content once for the whole suite and shares it through static pointers. The tests must
// leave these objects unchanged, or the result of one would depend on which ran before it.
class ShippedCourses : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Has to come first, because the three loads below dereference content_.
    content_ = new fs::path(ContentDir());
    career_ = new CourseSetLoad(LoadCourseSet(CourseMode::kCareer, *content_));
    racing_ = new CourseSetLoad(LoadCourseSet(CourseMode::kRacing, *content_));
    freeRide_ = new CourseLoadResult(LoadFreeRide(*content_));
  }
  static void TearDownTestSuite() {
    delete content_;
    delete career_;
    delete racing_;
    delete freeRide_;
  }
  static fs::path* content_;
  static CourseSetLoad* career_;
  static CourseSetLoad* racing_;
  static CourseLoadResult* freeRide_;
};
fs::path* ShippedCourses::content_ = nullptr;
CourseSetLoad* ShippedCourses::career_ = nullptr;
CourseSetLoad* ShippedCourses::racing_ = nullptr;
CourseLoadResult* ShippedCourses::freeRide_ = nullptr;

TEST_F(ShippedCourses, EveryFileLoadsAndPassesItsChecks) {
  EXPECT_TRUE(career_->ok()) << Describe(career_->errors);
  EXPECT_TRUE(racing_->ok()) << Describe(racing_->errors);
  EXPECT_TRUE(freeRide_->ok()) << Describe(freeRide_->errors);
  // No stray files the sets would skip.
  for (const char* set : {"career", "racing", "freeride"})
    for (const auto& entry : fs::directory_iterator(*content_ / "courses" / set))
      EXPECT_EQ(entry.path().extension(), ".course") << entry.path();
}

TEST_F(ShippedCourses, TheSetsReachTheLevelsTheGameNeeds) {
  // An assertion that stops the test, since a set that is too small makes the level checks below
  // pointless.
  ASSERT_GE(career_->count(), 16) << "the bonus table, bike upgrades and achievements reach level 16";
  ASSERT_GE(racing_->count(), 8);
  for (const CourseSetLoad* set : {career_, racing_})
    for (int n = 1; n <= set->count(); ++n) {
      const CourseData* c = set->Level(n);
      // Stops here on a gap in the set, because the next lines dereference c.
      ASSERT_NE(c, nullptr) << n;
      EXPECT_EQ(c->level, n);
      EXPECT_FALSE(c->title.empty());
    }
  // Levels count from 1, so 0 and count + 1 are the nearest numbers outside the set on either
  // side. Level answers null for them, unlike LevelOrFirst.
  EXPECT_EQ(career_->Level(0), nullptr);
  EXPECT_EQ(career_->Level(career_->count() + 1), nullptr);
}

TEST_F(ShippedCourses, ALevelOutsideTheSetFallsBackToLevelOne) {
  // Must exist before the lookups below, so that their messages are captured.
  engine::LogCapture log;
  const int past = career_->count() + 1;
  // Compares pointers: the fallback hands out the set's own level 1 object.
  EXPECT_EQ(career_->LevelOrFirst(past), career_->Level(1));
  EXPECT_TRUE(log.Contains("career level " + std::to_string(past) + " is not in the set")) << past;
  EXPECT_EQ(career_->LevelOrFirst(0), career_->Level(1));
  EXPECT_EQ(career_->LevelOrFirst(-3), career_->Level(1));
  EXPECT_EQ(career_->LevelOrFirst(5), career_->Level(5));
  // Three of the lookups were outside the set: past, 0 and -3. Level 5 is in it, so a fourth
  // message would mean that a valid lookup also complains.
  EXPECT_EQ(log.Count("is not in the set"), 3u);
}

TEST_F(ShippedCourses, CareerStartsShortAndEasyAndGetsHarder) {
  // The quarters below dereference levels up to 16, so a shorter set must stop the test here.
  ASSERT_GE(career_->count(), 16);
  for (int n = 1; n <= 3; ++n) {
    const CourseData& c = *career_->Level(n);
    EXPECT_LT(c.PathLength(), 400) << n;
    EXPECT_EQ(c.CountZones(ZoneKind::kFlip) + c.CountZones(ZoneKind::kFlip3), 0u) << "no flips on level " << n;
    EXPECT_TRUE(c.opponents.empty()) << n;
    for (const auto& j : c.jumps) EXPECT_LE(j.speed, 15) << n;
  }
  // Four quarters of the career, each harder than the one before.
  float previous = -1;
  // Quarter 0 covers levels 1 to 4 and quarter 3 covers 13 to 16; later levels are not weighed.
  // Sums are compared, so a single level may be easier than the one before it as long as its group
  // of four is harder. The starting value of -1 lets the first quarter pass.
  for (int quarter = 0; quarter < 4; ++quarter) {
    float sum = 0;
    for (int n = quarter * 4 + 1; n <= quarter * 4 + 4; ++n) sum += Difficulty(*career_->Level(n));
    EXPECT_GT(sum, previous) << "quarter " << quarter + 1;
    previous = sum;
  }
  EXPECT_GT(Difficulty(*career_->Level(16)), Difficulty(*career_->Level(1)) * 4);
}

TEST_F(ShippedCourses, TheZonesAreAllInTheMix) {
  std::set<ZoneKind> career, all;
  bool careerRival = false;
  for (int n = 1; n <= career_->count(); ++n) {
    const CourseData& c = *career_->Level(n);
    for (const auto& z : c.zones) career.insert(z.kind);
    // The opponent and exactly one kFinishAI zone must be in the same level. Finding them in two
    // different levels does not count.
    careerRival = careerRival || (!c.opponents.empty() && c.CountZones(ZoneKind::kFinishAI) == 1);
  }
  all = career;
  for (int n = 1; n <= racing_->count(); ++n)
    for (const auto& z : racing_->Level(n)->zones) all.insert(z.kind);
  for (ZoneKind k : {ZoneKind::kFinish, ZoneKind::kCollider, ZoneKind::kForce, ZoneKind::kFlip, ZoneKind::kFlip2,
                     ZoneKind::kFlip3, ZoneKind::kFlip4, ZoneKind::kFlip5, ZoneKind::kFlip6, ZoneKind::kOldBike,
                     ZoneKind::kFinalJump, ZoneKind::kAnimate, ZoneKind::kFinishAI})
    EXPECT_TRUE(career.count(k)) << "no career level has a " << ZoneTag(k) << " zone";
  EXPECT_TRUE(careerRival) << "a career level races an opponent to a FinishAI zone";
  // The old-bike flag is only ever set from level 8 on: earlier "oldbike" zones would only respawn.
  for (int n = 1; n < 8; ++n) EXPECT_EQ(career_->Level(n)->CountZones(ZoneKind::kOldBike), 0u) << n;
}

TEST_F(ShippedCourses, TakeOffSpeedsSuitTheBikes) {
  for (const CourseSetLoad* set : {career_, racing_})
    for (int n = 1; n <= set->count(); ++n)
      for (const auto& j : set->Level(n)->jumps) {
        // Both bounds are inclusive and hold for career and racing alike. The first three career
        // levels have a tighter upper limit of 15 in their own test.
        EXPECT_GE(j.speed, 12) << set->Level(n)->file;
        EXPECT_LE(j.speed, 22) << set->Level(n)->file;
      }
}

TEST_F(ShippedCourses, TheFreeRideLapFliesThroughItsFlips) {
  // Without a loaded course the dereference below would be invalid, so the test stops here.
  ASSERT_TRUE(freeRide_->ok());
  const CourseData& c = *freeRide_->course;
  EXPECT_EQ(c.mode, CourseMode::kFreeRide);
  EXPECT_GE(c.CountZones(ZoneKind::kFlip), 2u);
  EXPECT_TRUE(c.flyby.has_value());
  EXPECT_GE(c.path.size(), 10u);
}

// A scratch content folder for the loader's own rules.
class CourseFolder : public ::testing::Test {
 protected:
  // The process id in the folder name keeps test runs in parallel apart. The folder is removed
  // first because a run that was cut short may have left files under the same name. No racing
  // folder is made, which the test of missing files relies on.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("airtime_courses_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "courses" / "career");
    fs::create_directories(dir_ / "courses" / "freeride");
  }
  // Also runs when an assertion ends a test early. Without the unset, later tests in this process
  // would look for content in the deleted folder.
  void TearDown() override {
    fs::remove_all(dir_);
    ::unsetenv(kContentDirVariable);
  }
  // A shipped level's text with its level statement changed.
  static std::string LevelText(int from, int to) {
    // Reads through ContentDir, so call this while the environment variable does not point at the
    // scratch folder.
    std::ifstream in(CourseFile(CourseMode::kCareer, from, ContentDir()));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line break is part of the search text, so "level 1" cannot match the start of "level
    // 12".
    const std::string was = "level " + std::to_string(from) + "\n";
    // The statement has to be present: if find fails, replace throws out_of_range.
    text.replace(text.find(was), was.size(), "level " + std::to_string(to) + "\n");
    return text;
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // loader reads it. The parent folder must already exist.
  void Write(const std::string& relative, const std::string& text) { std::ofstream(dir_ / relative) << text; }
  // Matches the end of the file path, since the scratch folder's name varies, and any part of the
  // reason. Both must fit the same error. The size check comes first because the subtraction would
  // wrap around for a shorter path.
  bool HasError(const std::vector<CourseError>& errors, const std::string& fileEnd, const std::string& reason) {
    for (const auto& e : errors)
      if (e.file.size() >= fileEnd.size() &&
          e.file.compare(e.file.size() - fileEnd.size(), fileEnd.size(), fileEnd) == 0 &&
          e.reason.find(reason) != std::string::npos)
        return true;
    return false;
  }
  fs::path dir_;
};

TEST_F(CourseFolder, TheEnvironmentVariableChoosesTheContent) {
  // Taken before the variable is set, as the source for the copy and the value to return to
  // afterwards.
  const fs::path shipped = ContentDir();
  EXPECT_TRUE(fs::is_directory(shipped / "courses" / "career")) << shipped;
  ::setenv(kContentDirVariable, dir_.c_str(), 1);
  EXPECT_EQ(ContentDir(), dir_);
  fs::copy_file(CourseFile(CourseMode::kFreeRide, 0, shipped), dir_ / "courses" / "freeride" / "freeride.course");
  EXPECT_TRUE(LoadFreeRide(ContentDir()).ok());
  ::unsetenv(kContentDirVariable);
  EXPECT_EQ(ContentDir(), shipped);
}

TEST_F(CourseFolder, ASetIsNumberedOneToNWithoutGaps) {
  Write("courses/career/level01.course", LevelText(1, 1));
  Write("courses/career/level03.course", LevelText(3, 3));
  // Level 2's text with its statement changed to 5, in a file numbered 4, so the name and the
  // content disagree.
  Write("courses/career/level04.course", LevelText(2, 5));
  Write("courses/career/extra.course", LevelText(2, 2));
  const CourseSetLoad set = LoadCourseSet(CourseMode::kCareer, dir_);
  EXPECT_FALSE(set.ok());
  // The count follows the highest number in a file name, not how many files loaded: levels 1 and 3
  // load, yet the set runs to 4. Level 2 is null for want of a file, level 4 because its number
  // was refused.
  EXPECT_EQ(set.count(), 4);
  EXPECT_NE(set.Level(1), nullptr);
  EXPECT_EQ(set.Level(2), nullptr);
  EXPECT_NE(set.Level(3), nullptr);
  EXPECT_EQ(set.Level(4), nullptr);
  EXPECT_TRUE(HasError(set.errors, "level02.course", "missing: the set runs to level 4")) << Describe(set.errors);
  EXPECT_TRUE(HasError(set.errors, "level04.course", "says 5 but the file is level 4")) << Describe(set.errors);
  EXPECT_TRUE(HasError(set.errors, "extra.course", "not named levelNN.course")) << Describe(set.errors);
}

TEST_F(CourseFolder, AFileInTheWrongSetOrMissingIsReported) {
  std::string text = LevelText(1, 1);
  // 11 is the length of "mode career", so the whole statement is swapped.
  text.replace(text.find("mode career"), 11, "mode racing");
  Write("courses/career/level01.course", text);
  const CourseSetLoad set = LoadCourseSet(CourseMode::kCareer, dir_);
  EXPECT_TRUE(HasError(set.errors, "level01.course", "says racing but the file is in the career folder"))
      << Describe(set.errors);
  // SetUp made the freeride folder but nothing was written to it, so the file itself is what
  // cannot be read.
  const CourseLoadResult none = LoadFreeRide(dir_);
  EXPECT_FALSE(none.ok());
  EXPECT_TRUE(HasError(none.errors, "freeride.course", "cannot be read")) << Describe(none.errors);
  // Here the folder is absent, so the error names the folder and not a course file.
  EXPECT_TRUE(HasError(LoadCourseSet(CourseMode::kRacing, dir_).errors, "racing", "cannot be read"));
}

// The build's list of checked courses: a line that is not a hash (a list cut short by a stopped build,
// a stray edit) is left out with its line named, and never stops the game.
TEST(CheckedCourseList, ALineThatIsNotAHashIsLeftOutAndNamed) {
  struct Case {
    std::string text;
    std::set<uint64_t> hashes;
    std::string logged;  // "" when nothing may be logged
  };
  const Case cases[] = {
      {"", {}, ""},
      {"1f\n\nabc\n", {0x1f, 0xabc}, ""},
      {"1f\nzz\n2", {0x1f, 0x2}, "list:2: 'zz' is not a course hash"},
      {"ffffffffffffffffff\n", {}, "list:1: 'ffffffffffffffffff' is not a course hash"},
      {"12 34\n-5\n", {}, "list:2: '-5' is not a course hash"},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    const std::unordered_set<uint64_t> got = ParseCheckedCourseList(c.text, "list");
    EXPECT_EQ(std::set<uint64_t>(got.begin(), got.end()), c.hashes) << c.text;
    if (c.logged.empty()) {
      EXPECT_TRUE(log.Lines().empty()) << c.text;
    } else {
      EXPECT_TRUE(log.Contains(c.logged)) << c.text;
    }
  }
}

}  // namespace
}  // namespace airtime
