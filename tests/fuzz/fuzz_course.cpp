// The course loader: any text is read and checked, never a crash; a course comes only without errors.

#include "game/course/course_parser.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  airtime::CourseLoadResult result = airtime::ParseCourse(airtime::fuzz::AsText(data, size), "fuzz.course");
  if (result.course.has_value() == !result.errors.empty()) airtime::fuzz::Broken("a course and errors together");
  airtime::ParseCourse(airtime::fuzz::AsText(data, size), "fuzz.course", false);
  return 0;
}
