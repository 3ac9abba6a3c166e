#pragma once
// Scenario scripts: one command per line, parsed and validated as a whole before anything runs.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "engine/render/input_router.h"

namespace airtime {

enum class ScenarioCommandKind {
  kWait,            // wait SECONDS
  kFrames,          // frames COUNT
  kLoad,            // load SCENE
  kClick,           // click NAME
  kPress,           // press INPUT
  kRelease,         // release INPUT
  kAutopilot,       // autopilot on|off
  kPauseApp,        // pause-app
  kResumeApp,       // resume-app
  kSet,             // set KEY VALUE
  kPrintKeys,       // print keys
  kPrintKey,        // print key KEY
  kPrintObject,     // print object NAME
  kPrintScene,      // print scene
  kExpectKey,       // expect key KEY VALUE
  kExpectActive,    // expect active NAME
  kExpectInactive,  // expect inactive NAME
  kExpectText,      // expect text NAME TEXT
  kExpectScene,     // expect scene SCENE
  kExpectLog,       // expect log TEXT
  kScreenshot,      // screenshot FILE
  kTap,             // tap X Y
  kKey,             // key NAME
  kHoldKey,         // hold-key NAME
  kReleaseKey,      // release-key NAME
};

enum class ScenarioInput { kThrottle, kBrake, kLeft, kRight, kLeanForward, kLeanBack };

// One validated command; only the fields its kind takes are set.
struct ScenarioCommand {
  ScenarioCommandKind kind = ScenarioCommandKind::kWait;
  int line = 0;        // 1-based line in the script
  std::string source;  // the line as written, without comment and surrounding blanks
  double seconds = 0;  // wait
  int64_t frames = 0;  // frames
  SceneRef scene;      // load, expect scene
  std::string name;    // click, print object, expect active / inactive / text: an object name
  std::string key;     // set, print key, expect key: a progress store key
  int32_t value = 0;   // set, expect key
  std::string text;    // expect text, expect log
  std::string file;    // screenshot
  ScenarioInput input = ScenarioInput::kThrottle;  // press, release
  bool on = false;                                 // autopilot
  float x = 0, y = 0;                              // tap: window pixels from the top left
  std::string keysym;                              // key, hold-key, release-key: as written
  engine::Key keyCode = engine::Key::kOther;
};

struct ScenarioParseResult {
  std::string fileName;
  std::vector<ScenarioCommand> commands;  // empty whenever errors is not
  std::vector<std::string> errors;        // each "FILE:LINE: what is wrong", in line order

  bool Ok() const { return errors.empty(); }
};

// The longest `wait` and `frames` a script may ask for: one day (of frames at the default 60 Hz).
inline constexpr double kMaxWaitSeconds = 86400;
inline constexpr int64_t kMaxFrames = 86400 * 60;
// A script beyond this size is refused unread.
inline constexpr size_t kMaxScenarioFileBytes = 4 << 20;
// No window is wider or taller; the run checks a tap against its own window size.
inline constexpr double kMaxPixel = 16384;

// A longer line is refused (in a file and on standard input alike).
inline constexpr size_t kMaxScenarioLineBytes = 4096;

// Parses and validates a whole script, reporting every bad line.
ScenarioParseResult ParseScenario(std::string_view text, std::string_view fileName);
// Checks one line of a script (`lineNumber` from 1; a trailing CR is dropped) and adds its command, or its
// errors naming into.fileName and the line, to `into`. Blank and comment lines add nothing.
void ParseScenarioLine(std::string_view line, int lineNumber, ScenarioParseResult& into);
// Reads and parses a script file; an unreadable file is one error naming it.
ScenarioParseResult LoadScenarioFile(const std::filesystem::path& path);

// The command's name as written in scripts, e.g. "expect key".
std::string_view ScenarioCommandName(ScenarioCommandKind kind);
// The input's name as written in scripts, e.g. "lean-forward".
std::string_view ScenarioInputName(ScenarioInput input);
// Every command with its arguments, one per line, for help and error messages.
std::string ScenarioCommandsHelp();

}  // namespace airtime
