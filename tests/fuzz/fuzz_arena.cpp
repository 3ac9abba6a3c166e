// The derby arena loader: any text is read and checked, never a crash; an arena comes only without errors,
// and every error names the file.

#include "game/derby/derby_arena.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  airtime::ArenaLoadResult result = airtime::ParseArena(airtime::fuzz::AsText(data, size), "fuzz.arena");
  if (result.arena.has_value() == !result.errors.empty()) airtime::fuzz::Broken("an arena and errors together");
  for (const airtime::ArenaError& error : result.errors)
    if (error.file != "fuzz.arena") airtime::fuzz::Broken("an error that does not name the file");
  return 0;
}
