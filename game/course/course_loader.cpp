#include "game/course/course_loader.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <string>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "game/course/course_parser.h"

namespace airtime {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFreeRideFile = "freeride.course";

// The error_code overload gives false instead of throwing, so a path that is absent or can't be
// queried counts as not a folder.
bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// "level07.course" -> 7; anything else -> nullopt.
std::optional<int> LevelOfFileName(const std::string& name) {
  constexpr std::string_view prefix = "level", suffix = ".course";
  // The strict size test leaves room for at least one character between prefix and suffix:
  // "level.course" has 5 + 7 = 12 characters and is turned down. It also keeps the suffix position
  // below from wrapping under zero.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Two digits at most keeps std::stoi in range. Both "level7.course" and "level07.course" give 7;
  // "level00.course" gives 0, which ListCourseSet refuses.
  if (digits.empty() || digits.size() > 2 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoi(digits);
}

CourseError FileError(const fs::path& file, std::string reason) {
  return {file.string(), 0, "file", std::move(reason)};
}

}  // namespace

fs::path ContentDir() {
  // A variable set to an empty string counts as unset. Any other value wins even when it is not a
  // folder: the error is logged and the path returned, with no fallback to the places below.
  if (const char* env = std::getenv(kContentDirVariable); env && *env) {
    const fs::path p(env);
    if (!IsDir(p)) engine::LogError("{}={} is not a folder; no courses can be loaded", kContentDirVariable, p.string());
    return p;
  }
  const fs::path baked(AIRTIME_SOURCE_CONTENT_DIR);
  if (IsDir(baked / "courses")) return baked;
  std::error_code ec;
  // On Linux this link leads to the running executable. Where it can't be read, `ec` is set and
  // the upward walk is skipped.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec)
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
      if (IsDir(dir / "content" / "courses")) return dir / "content";
      // The root is its own parent, so without this break the loop would never end.
      if (dir == dir.parent_path()) break;
    }
  engine::LogError("no content folder: not at {} nor above the executable; set {}", baked.string(),
                   kContentDirVariable);
  return {};
}

fs::path CourseSetDir(CourseMode mode, const fs::path& contentDir) {
  return contentDir / "courses" / std::string(ModeName(mode));
}

fs::path CourseFile(CourseMode mode, int level, const fs::path& contentDir) {
  if (mode == CourseMode::kFreeRide) return CourseSetDir(mode, contentDir) / kFreeRideFile;
  return CourseSetDir(mode, contentDir) / fmt::format("level{:02}.course", level);
}

uint64_t CourseTextHash(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : text) {
    // Without the cast, a byte above 0x7f would sign-extend where char is signed and change the
    // upper bits too. The multiplication wraps modulo 2^64, which is defined for unsigned types.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

namespace {

// The build's list is a few hundred short lines.
constexpr size_t kMaxCheckedListBytes = 1 << 20;

// The hashes of the course texts the build checked; empty when its list is missing.
const std::unordered_set<uint64_t>& CheckedAtBuild() {
  static const std::unordered_set<uint64_t> checked = [] {
    engine::TextFileRead read = engine::ReadTextFile(AIRTIME_CHECKED_COURSES, kMaxCheckedListBytes);
    if (!read.text) {
      engine::LogError("The build's list of checked courses {} cannot be read: {}; every course is checked as it loads",
                       AIRTIME_CHECKED_COURSES, read.error);
      return std::unordered_set<uint64_t>();
    }
    return ParseCheckedCourseList(*read.text, AIRTIME_CHECKED_COURSES);
  }();
  return checked;
}

}  // namespace

std::unordered_set<uint64_t> ParseCheckedCourseList(std::string_view text, std::string_view fileName) {
  std::unordered_set<uint64_t> out;
  int number = 0;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    if (line.empty()) continue;
    uint64_t hash = 0;
    const auto [rest, ec] = std::from_chars(line.data(), line.data() + line.size(), hash, 16);
    if (ec != std::errc() || rest != line.data() + line.size()) {
      engine::LogError("{}:{}: '{}' is not a course hash; left out", fileName, number, line.substr(0, 40));
      continue;
    }
    out.insert(hash);
  }
  return out;
}

CourseLoadResult LoadCourseFile(const fs::path& path) {
  engine::TextFileRead read = engine::ReadTextFile(path, kMaxCourseFileBytes);
  if (!read.text) {
    CourseLoadResult result;
    result.errors.push_back(FileError(path, fmt::format("cannot be read: {}", read.error)));
    return result;
  }
  // A listed hash only turns the validator off; the parser still reports its own errors.
  return ParseCourse(*read.text, path.string(), !CheckedAtBuild().contains(CourseTextHash(*read.text)));
}

const CourseData* CourseSetLoad::Level(int number) const {
  // The lower bound is tested before 1 is subtracted, as 0 would wrap to a huge index. The pointer
  // returned leads into `levels` and lasts only as long as that vector is left alone.
  if (number < 1 || number > count()) return nullptr;
  const auto& level = levels[static_cast<size_t>(number - 1)];
  return level ? &*level : nullptr;
}

const CourseData* CourseSetLoad::LevelOrFirst(int number) const {
  if (const CourseData* level = Level(number)) return level;
  engine::LogError("{} level {} is not in the set (levels 1 to {} load); playing level 1", ModeName(mode), number,
                   count());
  return Level(1);
}

namespace {

// The set's files by number, with the naming and numbering errors; `levels`
// sized to the highest number. Reads no file.
std::map<int, fs::path> ListCourseSet(CourseMode mode, const fs::path& contentDir, CourseSetLoad& out) {
  out.mode = mode;
  const fs::path dir = CourseSetDir(mode, contentDir);
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    out.errors.push_back(FileError(dir, fmt::format("the level folder cannot be read: {}", ec.message())));
    return {};
  }
  std::map<int, fs::path> files;
  for (const auto& entry : it) {
    // Whatever is there under a course's name is listed, so a FIFO or a folder is reported as what it is.
    if (entry.path().extension() != ".course") continue;
    const auto number = LevelOfFileName(entry.path().filename().string());
    if (!number || *number < 1) {
      out.errors.push_back(FileError(entry.path(), "not named levelNN.course (01 to 99)"));
      continue;
    }
    if (auto [at, fresh] = files.emplace(*number, entry.path()); !fresh)
      out.errors.push_back(
          FileError(entry.path(), fmt::format("level {} is also {}", *number, at->second.filename().string())));
  }
  if (files.empty()) {
    out.errors.push_back(FileError(dir, "no levelNN.course files"));
    return files;
  }
  out.levels.resize(static_cast<size_t>(files.rbegin()->first));
  return files;
}

// Each level of the set in order: a missing one is an error, `load` says
// which of the others are read.
template <class Load>
void WalkCourseSet(CourseMode mode, const fs::path& contentDir, const std::map<int, fs::path>& files,
                   CourseSetLoad& out, Load load) {
  const int last = out.count();
  for (int n = 1; n <= last; ++n) {
    auto file = files.find(n);
    if (file == files.end())
      out.errors.push_back(
          FileError(CourseFile(mode, n, contentDir), fmt::format("missing: the set runs to level {}", last)));
    else
      load(n, file->second);
  }
}

// Reads and checks level `n` of the set into `out`.
void LoadListedLevel(CourseMode mode, int n, const fs::path& file, CourseSetLoad& out) {
  CourseLoadResult r = LoadCourseFile(file);
  if (r.ok() && r.course->mode != mode)
    r.errors.push_back(
        {file.string(), 1, "mode",
         fmt::format("says {} but the file is in the {} folder", ModeName(r.course->mode), ModeName(mode))});
  if (r.ok() && r.course->level != n)
    r.errors.push_back(
        {file.string(), 1, "level", fmt::format("says {} but the file is level {}", r.course->level, n)});
  // Only a course without errors reaches its slot; otherwise the slot stays empty and Level
  // returns null for it.
  if (r.errors.empty()) out.levels[static_cast<size_t>(n - 1)] = std::move(r.course);
  out.errors.insert(out.errors.end(), r.errors.begin(), r.errors.end());
}

}  // namespace

CourseSetLoad LoadCourseSet(CourseMode mode, const fs::path& contentDir) {
  CourseSetLoad out;
  const std::map<int, fs::path> files = ListCourseSet(mode, contentDir, out);
  WalkCourseSet(mode, contentDir, files, out,
                [&](int n, const fs::path& file) { LoadListedLevel(mode, n, file, out); });
  return out;
}

CourseSetLoad LoadCourseSetLevel(CourseMode mode, const fs::path& contentDir, int number) {
  CourseSetLoad out;
  const std::map<int, fs::path> files = ListCourseSet(mode, contentDir, out);
  WalkCourseSet(mode, contentDir, files, out, [&](int n, const fs::path& file) {
    // ok() looks at the errors and the slot count, not at the slots, so it can be true here while
    // the other levels are empty.
    if (n == number) LoadListedLevel(mode, n, file, out);
  });
  return out;
}

CourseLoadResult LoadFreeRide(const fs::path& contentDir) {
  const fs::path file = CourseFile(CourseMode::kFreeRide, 0, contentDir);
  CourseLoadResult r = LoadCourseFile(file);
  if (r.ok() && r.course->mode != CourseMode::kFreeRide) {
    r.errors.push_back({file.string(), 1, "mode",
                        fmt::format("says {}; the free-ride course says freeride", ModeName(r.course->mode))});
    // Dropped so that a caller who looks only at `course` can't pick up one of the wrong mode.
    r.course.reset();
  }
  return r;
}

void LogCourseErrors(const std::vector<CourseError>& errors) {
  for (const auto& e : errors) engine::LogError("{}", e.ToString());
}

}  // namespace airtime
