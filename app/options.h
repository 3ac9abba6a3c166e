#pragma once
// The command line of the airtime executable, parsed into plain values.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace airtime {

// A scene named either by its build index or by its name.
struct SceneRef {
  std::optional<int> buildIndex;  // set: load by index; empty: load by name
  std::string name;

  // The scene as a user wrote it: the index in digits, or the name.
  std::string ToString() const;
  bool operator==(const SceneRef&) const = default;
};

enum class AdsMode { kFill, kNoFill, kError };
// The consent SDK's status for the player's region; kError is kRequired with a failing info update.
enum class ConsentKind { kRequired, kNotRequired, kObtained, kUnknown, kError };
// Which step of the consent flow fails.
enum class ConsentFailure { kNone, kUpdate, kLoad, kShow };
// Which games-service platform or analytics call fails.
enum class AnalyticsFault { kNone, kInit, kConsentCheck, kDependencies };

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize&) const = default;
};

// A device option kept as written, for the device module to interpret.
struct DeviceOption {
  std::string option;  // with its dashes, e.g. "--memory-mb"
  std::string value;   // empty for flags (--offline)
  bool operator==(const DeviceOption&) const = default;
};

struct Options {
  bool headless = false;
  std::optional<SceneRef> scene;
  std::optional<std::filesystem::path> runFile;
  std::optional<std::filesystem::path> dataDir;
  std::optional<uint32_t> seed;
  int fixedHz = 60;
  std::optional<double> maxSeconds;
  AdsMode ads = AdsMode::kFill;
  double adSeconds = 5;
  bool signedIn = true;
  ConsentKind consent = ConsentKind::kRequired;
  ConsentFailure consentFailure = ConsentFailure::kNone;
  std::string region = "eu";
  AnalyticsFault analyticsFault = AnalyticsFault::kNone;
  std::optional<WindowSize> window;
  std::vector<std::filesystem::path> screenshots;
  std::vector<double> screenshotAt;
  std::optional<double> profileSeconds;
  bool mute = false;
  std::optional<std::filesystem::path> recordAudio;
  bool autopilot = false;                             // the autopilot rides the player's vehicle from the start
  std::optional<std::filesystem::path> recordReplay;  // the run's replay is written here at exit
  std::optional<std::filesystem::path> replay;        // this replay is ridden
  std::optional<std::filesystem::path> watch;         // this replay is opened in the viewer
  std::optional<double> replaySpeed;                  // game time per real second while a replay rides (windowed)
  bool poseHash = false;                              // logs the hash of the poses at each replay step
  bool debugHud = false;                              // shows the HUD's diagnostic label
  std::vector<DeviceOption> deviceOptions;            // in command-line order
};

struct OptionsResult {
  std::optional<Options> options;  // set when parsing succeeded and nothing asked to exit early
  std::string error;               // one line naming the option and value; empty on success
  bool helpRequested = false;      // --help or -h: print HelpText() and exit 0
  bool versionRequested = false;   // --version: print VersionText() and exit 0
};

// Parses argv in order (argv[0] is skipped); stops at the first error, --help or --version.
OptionsResult ParseOptions(int argc, const char* const* argv);
// Parses a list of arguments without the program name.
OptionsResult ParseOptions(const std::vector<std::string>& args);

// Usage text listing every option with a one-line description.
std::string HelpText();
// "airtime " followed by the version.
std::string VersionText();

// Value parsers shared by the command line and the scenario scripts; empty on bad text.
// A whole number in [min, max]: digits only, a leading '-' where min is negative.
std::optional<int64_t> ParseWholeNumber(std::string_view text, int64_t min, int64_t max);
// A non-negative decimal number of seconds: digits with an optional fraction ("2", "0.5", ".5").
std::optional<double> ParseSeconds(std::string_view text);
// A build index (digits) or a scene name (anything else not starting with '-'); never empty.
std::optional<SceneRef> ParseSceneRef(std::string_view text);

}  // namespace airtime
