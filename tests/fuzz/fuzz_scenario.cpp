// The scenario parser: any text gives commands or errors naming the file, never both, never a crash.

#include "app/scenario_script.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  airtime::ScenarioParseResult result = airtime::ParseScenario(airtime::fuzz::AsText(data, size), "fuzz.scn");
  if (!result.errors.empty() && !result.commands.empty()) airtime::fuzz::Broken("commands and errors together");
  for (const std::string& error : result.errors) {
    if (error.rfind("fuzz.scn:", 0) != 0) airtime::fuzz::Broken("an error without its file and line");
  }
  for (const airtime::ScenarioCommand& c : result.commands) {
    if (c.seconds < 0 || c.seconds > airtime::kMaxWaitSeconds || c.frames < 0 || c.frames > airtime::kMaxFrames)
      airtime::fuzz::Broken("a wait beyond the limit passed the check");
  }
  return 0;
}
