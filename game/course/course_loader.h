#pragma once
// Course files on disk: the content folder, the file of each level, and
// loading a whole level set with its numbering checked.
//
// Layout: <content>/courses/career/levelNN.course, racing/levelNN.course,
// freeride/freeride.course.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "game/course/course_data.h"

namespace airtime {

inline constexpr const char* kContentDirVariable = "AIRTIME_CONTENT_DIR";
inline constexpr size_t kMaxCourseFileBytes = 1 << 20;

// $AIRTIME_CONTENT_DIR when set; else the source tree's content/ folder baked
// in at build time; else a content/ folder found walking up from the
// executable. Empty (and an error logged) when none exists.
std::filesystem::path ContentDir();

// The folder of a level set: <content>/courses/career, racing or freeride.
std::filesystem::path CourseSetDir(CourseMode mode, const std::filesystem::path& contentDir);
// The file of one level: career/level07.course; the free-ride course ignores `level`.
std::filesystem::path CourseFile(CourseMode mode, int level, const std::filesystem::path& contentDir);

// Reads and checks one course file. A file the build checked (its text's hash
// is in the build's list) is read without its checks running again.
CourseLoadResult LoadCourseFile(const std::filesystem::path& path);

// FNV-1a over the file's bytes: names a course text in the build's list.
uint64_t CourseTextHash(std::string_view text);

// The build's list of checked course hashes (one hexadecimal hash a line). A line that is not one is
// logged with its number and left out, so that course is only checked again.
std::unordered_set<uint64_t> ParseCheckedCourseList(std::string_view text, std::string_view fileName);

struct CourseSetLoad {
  // levels[i] is level i + 1; empty where that level's file has errors.
  std::vector<std::optional<CourseData>> levels;
  std::vector<CourseError> errors;

  bool ok() const { return errors.empty() && !levels.empty(); }
  int count() const { return static_cast<int>(levels.size()); }
  // Level `number` (1 up), or null when it is missing or broken.
  const CourseData* Level(int number) const;
  // Level `number`, or level 1 with an error logged when that level is not in
  // the set; null only when level 1 is missing too.
  const CourseData* LevelOrFirst(int number) const;

  CourseMode mode = CourseMode::kCareer;
};

// Every levelNN.course of the career or racing set: numbered 1 to N without
// gaps, each saying its own mode and number.
CourseSetLoad LoadCourseSet(CourseMode mode, const std::filesystem::path& contentDir);
// The set's numbering checked as LoadCourseSet does, but only level `number`
// read and checked; the other levels stay empty, unread.
CourseSetLoad LoadCourseSetLevel(CourseMode mode, const std::filesystem::path& contentDir, int number);
// The free-ride course.
CourseLoadResult LoadFreeRide(const std::filesystem::path& contentDir);

// One error line per problem.
void LogCourseErrors(const std::vector<CourseError>& errors);

}  // namespace airtime
