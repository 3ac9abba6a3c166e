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

#include "game/course/course_loader.h"
#include "game/course/course_parser.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: airtime_course_check OUTPUT FILE...\n";
    return 2;
  }
  std::ostringstream list;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const airtime::CourseLoadResult r = airtime::ParseCourse(text.str(), argv[i]);
    for (const auto& e : r.errors) std::cerr << "warning: " << e.ToString() << "\n";
    if (r.ok()) list << std::hex << airtime::CourseTextHash(text.str()) << "\n";
  }
  // Written whole or not at all, so a stopped build leaves no half list.
  const std::string out = argv[1], part = out + ".part";
  std::ofstream(part, std::ios::binary) << list.str();
  return std::rename(part.c_str(), out.c_str()) == 0 ? 0 : 1;
}
