// Build step: checks each shipped course file as the loader would and lists
// the ones that pass by the hash of their text, so the game reads those
// without checking them again. A file that fails is left out (the game then
// checks it at load and reports it) and its errors are printed here.
//
// airtime_course_check OUTPUT FILE...

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "engine/core/text_file.h"
#include "game/course/course_loader.h"
#include "game/course/course_parser.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: airtime_course_check OUTPUT FILE...\n";
    return 2;
  }
  std::ostringstream list;
  for (int i = 2; i < argc; ++i) {
    // Read as the game reads it, so a file it would refuse is not listed as checked.
    const engine::TextFileRead read = engine::ReadTextFile(argv[i], airtime::kMaxCourseFileBytes);
    if (!read.text) {
      std::cerr << "warning: " << argv[i] << ": cannot be read: " << read.error << "\n";
      continue;
    }
    const airtime::CourseLoadResult r = airtime::ParseCourse(*read.text, argv[i]);
    for (const auto& e : r.errors) std::cerr << "warning: " << e.ToString() << "\n";
    if (r.ok()) list << std::hex << airtime::CourseTextHash(*read.text) << "\n";
  }
  // Written whole or not at all, so a stopped build leaves no half list.
  const std::string out = argv[1], part = out + ".part";
  std::ofstream(part, std::ios::binary) << list.str();
  return std::rename(part.c_str(), out.c_str()) == 0 ? 0 : 1;
}
