#include "app/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>

#ifndef AIRTIME_VERSION
// A build that defines this must supply a quoted string, because VersionText appends it to a
// std::string.
#define AIRTIME_VERSION "unknown"
#endif

namespace airtime {
namespace {

// False for empty text, which is how ParseWholeNumber refuses "" and a lone "-". Comparing with
// '0' and '9' avoids std::isdigit, whose behaviour is undefined for negative char values such as
// UTF-8 bytes can have.
bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The handler returns what is wrong with the value, or nothing; the caller names the option.
using Handler = std::optional<std::string> (*)(Options&, std::string_view option, std::string_view value);

// One row drives both parsing and help. An empty valueName makes Parse refuse a value and HelpText
// print the bare name. The handler is a plain function pointer, so the lambdas in the table cannot
// capture anything.
struct OptionSpec {
  std::string_view name;
  std::string_view valueName;  // empty: a flag that takes no value
  std::string_view description;
  Handler handler;
};

std::string Quoted(std::string_view value) { return "'" + std::string(value) + "'"; }

// Writes to out only on success, so the default stays in place otherwise. The narrowing cast loses
// nothing, because the parsed number lies between two int bounds.
std::optional<std::string> WholeInto(int& out, std::string_view value, int min, int max) {
  auto parsed = ParseWholeNumber(value, min, max);
  if (!parsed) {
    return Quoted(value) + " is not a whole number between " + std::to_string(min) + " and " + std::to_string(max);
  }
  out = static_cast<int>(*parsed);
  return std::nullopt;
}

// ParseSeconds accepts zero, so the extra test is what refuses "0" and "0.0"; "0.5" passes.
std::optional<std::string> PositiveSecondsInto(double& out, std::string_view value) {
  auto parsed = ParseSeconds(value);
  if (!parsed || *parsed <= 0) return Quoted(value) + " is not a number of seconds greater than 0";
  out = *parsed;
  return std::nullopt;
}

// Splits at the first lower-case 'x': "1280x720" gives 1280 and 720. "1x2x3" fails because "2x3"
// is not all digits, and "1280X720" fails because no 'x' is found.
std::optional<std::string> SizeInto(std::optional<WindowSize>& out, std::string_view value) {
  constexpr int kMaxSide = 16384;
  auto bad = [&] {
    return Quoted(value) + " is not a size WxH with sides from 1 to " + std::to_string(kMaxSide) +
           " (for example 1280x720)";
  };
  size_t x = value.find('x');
  if (x == std::string_view::npos) return bad();
  auto width = ParseWholeNumber(value.substr(0, x), 1, kMaxSide);
  // For "1280x" the substring starts exactly at the end of the text, which is allowed and yields
  // an empty view; ParseWholeNumber then refuses it.
  auto height = ParseWholeNumber(value.substr(x + 1), 1, kMaxSide);
  if (!width || !height) return bad();
  out = WindowSize{static_cast<int>(*width), static_cast<int>(*height)};
  return std::nullopt;
}

// Matching is exact and case-sensitive. On failure out is untouched and the message lists the
// choices in table order, for example "'maybe' is not one of yes, no". T is deduced from both out
// and the table, so the two must agree on the type.
template <class T, size_t N>
std::optional<std::string> ChoiceInto(T& out, std::string_view value,
                                      const std::array<std::pair<std::string_view, T>, N>& choices) {
  for (const auto& [text, choice] : choices) {
    if (value == text) {
      out = choice;
      return std::nullopt;
    }
  }
  std::string allowed;
  for (const auto& [text, choice] : choices) {
    if (!allowed.empty()) allowed += ", ";
    allowed += text;
  }
  return Quoted(value) + " is not one of " + allowed;
}

// Has the Handler signature, so the table can name it directly. It is the one handler that needs
// the option argument, since it serves several options and must record which was given. Repeated
// options are all kept, in order.
std::optional<std::string> DeviceInto(Options& o, std::string_view option, std::string_view value) {
  o.deviceOptions.push_back({std::string(option), std::string(value)});
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, AdsMode>, 3> kAdsModes{
    {{"fill", AdsMode::kFill}, {"nofill", AdsMode::kNoFill}, {"error", AdsMode::kError}}};
constexpr std::array<std::pair<std::string_view, ConsentKind>, 5> kConsentKinds{
    {{"required", ConsentKind::kRequired},
     {"not-required", ConsentKind::kNotRequired},
     {"obtained", ConsentKind::kObtained},
     {"unknown", ConsentKind::kUnknown},
     {"error", ConsentKind::kError}}};
// kNone is left out on purpose of the syntax: no failure is written by omitting the comma part,
// and "required,none" is refused.
constexpr std::array<std::pair<std::string_view, ConsentFailure>, 3> kConsentFailures{
    {{"update-error", ConsentFailure::kUpdate},
     {"load-error", ConsentFailure::kLoad},
     {"show-error", ConsentFailure::kShow}}};
// Here "none" can be written, so a later --analytics-fault none cancels an earlier fault.
constexpr std::array<std::pair<std::string_view, AnalyticsFault>, 4> kAnalyticsFaults{
    {{"none", AnalyticsFault::kNone},
     {"init", AnalyticsFault::kInit},
     {"consent-check", AnalyticsFault::kConsentCheck},
     {"dependencies", AnalyticsFault::kDependencies}}};

// STATUS or STATUS,FAILURE.
std::optional<std::string> ConsentInto(Options& o, std::string_view value) {
  // Without a comma this is npos, and substr(0, npos) below takes the whole value as the status.
  // "required,load-error" splits into kRequired and kLoad.
  const size_t comma = value.find(',');
  if (auto error = ChoiceInto(o.consent, value.substr(0, comma), kConsentKinds)) return error;
  // Clears what an earlier --consent may have set: after "--consent required,load-error --consent
  // obtained" no failure remains.
  o.consentFailure = ConsentFailure::kNone;
  if (comma == std::string_view::npos) return std::nullopt;
  // A trailing comma is an error, because "required," leaves an empty text here and that matches
  // no choice.
  if (auto error = ChoiceInto(o.consentFailure, value.substr(comma + 1), kConsentFailures)) return error;
  return std::nullopt;
}

// Checks only the form: 1 to 16 characters, each a to z or '-'. "EU" and "eu1" are refused, while
// an unfamiliar name such as "abc" passes.
std::optional<std::string> RegionInto(Options& o, std::string_view value) {
  const bool plain = !value.empty() && value.size() <= 16 &&
                     std::all_of(value.begin(), value.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
  if (!plain) return Quoted(value) + " is not a region name (lower-case letters, for example eu, cn, us)";
  o.region = std::string(value);
  return std::nullopt;
}
constexpr std::array<std::pair<std::string_view, bool>, 2> kYesNo{{{"yes", true}, {"no", false}}};

// --help, -h and --version are handled before this table; they appear in the help text separately.
const std::array kOptions{
    OptionSpec{"--headless", "", "run without a window or renderer",
               [](Options& o, std::string_view, std::string_view) -> std::optional<std::string> {
                 o.headless = true;
                 return std::nullopt;
               }},
    OptionSpec{"--scene", "SCENE", "start in this scene (a build index or a scene name)",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 o.scene = ParseSceneRef(v);
                 if (!o.scene) return Quoted(v) + " is not a build index (0 or more) or a scene name";
                 return std::nullopt;
               }},
    OptionSpec{"--run", "FILE", "run this scenario script",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 o.runFile = std::filesystem::path(v);
                 return std::nullopt;
               }},
    OptionSpec{"--data-dir", "DIR", "keep the progress store and logs in this folder",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 o.dataDir = std::filesystem::path(v);
                 return std::nullopt;
               }},
    OptionSpec{"--seed", "N", "seed of the game's random numbers (0 to 4294967295)",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 auto parsed = ParseWholeNumber(v, 0, UINT32_MAX);
                 if (!parsed) return Quoted(v) + " is not a whole number between 0 and " + std::to_string(UINT32_MAX);
                 o.seed = static_cast<uint32_t>(*parsed);
                 return std::nullopt;
               }},
    OptionSpec{"--fixed-hz", "N", "fixed physics steps per second (10 to 1000, default 60)",
               [](Options& o, std::string_view, std::string_view v) { return WholeInto(o.fixedHz, v, 10, 1000); }},
    OptionSpec{"--max-seconds", "S", "stop after S seconds of simulated real time",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 double seconds = 0;
                 if (auto error = PositiveSecondsInto(seconds, v)) return error;
                 o.maxSeconds = seconds;
                 return std::nullopt;
               }},
    OptionSpec{"--ads", "MODE", "ads stand-in answers: fill, nofill or error (default fill)",
               [](Options& o, std::string_view, std::string_view v) { return ChoiceInto(o.ads, v, kAdsModes); }},
    OptionSpec{"--ad-seconds", "S", "how long a full-screen ad stays open (default 5)",
               [](Options& o, std::string_view, std::string_view v) { return PositiveSecondsInto(o.adSeconds, v); }},
    OptionSpec{"--signed-in", "yes|no", "whether the games service signs in (default yes)",
               [](Options& o, std::string_view, std::string_view v) { return ChoiceInto(o.signedIn, v, kYesNo); }},
    OptionSpec{"--consent", "STATUS[,FAILURE]",
               "consent SDK: required, not-required, obtained, unknown or error (default required); "
               "FAILURE update-error, load-error or show-error",
               [](Options& o, std::string_view, std::string_view v) { return ConsentInto(o, v); }},
    OptionSpec{"--region", "NAME", "region the games-service platform reports: eu asks gdpr, cn pipl (default eu)",
               [](Options& o, std::string_view, std::string_view v) { return RegionInto(o, v); }},
    OptionSpec{"--analytics-fault", "KIND", "failing start-up check: none, init, consent-check or dependencies",
               [](Options& o, std::string_view, std::string_view v) {
                 return ChoiceInto(o.analyticsFault, v, kAnalyticsFaults);
               }},
    OptionSpec{"--window", "WxH", "window size in pixels, for example 1280x720",
               [](Options& o, std::string_view, std::string_view v) { return SizeInto(o.window, v); }},
    OptionSpec{"--screenshot", "FILE", "save a screenshot to FILE (repeatable)",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 o.screenshots.emplace_back(v);
                 return std::nullopt;
               }},
    OptionSpec{"--screenshot-at", "SECONDS", "when to take a screenshot (repeatable)",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 auto seconds = ParseSeconds(v);
                 if (!seconds) return Quoted(v) + " is not a number of seconds, 0 or more";
                 o.screenshotAt.push_back(*seconds);
                 return std::nullopt;
               }},
    OptionSpec{"--profile", "SECONDS", "measure frame times for this many seconds",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 double seconds = 0;
                 if (auto error = PositiveSecondsInto(seconds, v)) return error;
                 o.profileSeconds = seconds;
                 return std::nullopt;
               }},
    OptionSpec{"--mute", "", "no sound (a windowed run opens no sound device)",
               [](Options& o, std::string_view, std::string_view) -> std::optional<std::string> {
                 o.mute = true;
                 return std::nullopt;
               }},
    OptionSpec{"--record-audio", "FILE.wav", "mix the run's sound offline into this WAV file (nothing is heard)",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 if (!v.ends_with(".wav")) return Quoted(v) + " does not end in .wav";
                 o.recordAudio = std::filesystem::path(v);
                 return std::nullopt;
               }},
    OptionSpec{"--autopilot", "", "the autopilot rides the player's vehicle (profiling, demos)",
               [](Options& o, std::string_view, std::string_view) -> std::optional<std::string> {
                 o.autopilot = true;
                 return std::nullopt;
               }},
    OptionSpec{"--record-replay", "FILE", "write the run's replay (its vehicle inputs per game step) here at exit",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 o.recordReplay = std::filesystem::path(v);
                 return std::nullopt;
               }},
    OptionSpec{"--replay", "FILE", "ride this replay: its scene, seed and recorded inputs in place of the player's",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 o.replay = std::filesystem::path(v);
                 return std::nullopt;
               }},
    OptionSpec{"--replay-speed", "X", "with --replay in a window: ride it X times as fast (0.25 to 4)",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 auto speed = ParseSeconds(v);
                 if (!speed || *speed < 0.25 || *speed > 4) return Quoted(v) + " is not a speed from 0.25 to 4";
                 o.replaySpeed = *speed;
                 return std::nullopt;
               }},
    OptionSpec{"--watch", "FILE", "open this replay in the replay viewer: pause, speed, step, seek and cameras",
               [](Options& o, std::string_view, std::string_view v) -> std::optional<std::string> {
                 o.watch = std::filesystem::path(v);
                 return std::nullopt;
               }},
    OptionSpec{"--pose-hash", "", "at exit, log a hash of every object's pose at each recorded or replayed step",
               [](Options& o, std::string_view, std::string_view) -> std::optional<std::string> {
                 o.poseHash = true;
                 return std::nullopt;
               }},
    OptionSpec{"--debug-hud", "", "show the HUD's diagnostic label",
               [](Options& o, std::string_view, std::string_view) -> std::optional<std::string> {
                 o.debugHud = true;
                 return std::nullopt;
               }},
    OptionSpec{"--memory-mb", "N", "device: system memory in MB", DeviceInto},
    OptionSpec{"--language", "NAME", "device: system language", DeviceInto},
    OptionSpec{"--platform", "NAME", "device: running platform", DeviceInto},
    OptionSpec{"--os", "TEXT", "device: operating-system description", DeviceInto},
    OptionSpec{"--offline", "", "device: no internet connection", DeviceInto},
    OptionSpec{"--screen", "WxH", "device: screen size", DeviceInto},
    OptionSpec{"--packages", "LIST", "device: apps the package manager can launch", DeviceInto},
};

// Needs the full name; abbreviations such as "--head" are not found. The result points into the
// static table and stays valid, and null means an unknown option.
const OptionSpec* FindOption(std::string_view name) {
  for (const auto& entry : kOptions) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Leaves result.options empty, which is how callers tell a failure from a success.
OptionsResult Fail(std::string error) {
  OptionsResult result;
  result.error = std::move(error);
  return result;
}

OptionsResult Parse(std::span<const std::string_view> args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      OptionsResult result;
      result.helpRequested = true;
      return result;
    }
    if (arg == "--version") {
      OptionsResult result;
      result.versionRequested = true;
      return result;
    }
    if (!arg.starts_with("-") || arg == "-") {
      return Fail("unexpected argument " + Quoted(arg) + " (options start with --)");
    }
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    if (size_t eq = arg.find('='); eq != std::string_view::npos && arg.starts_with("--")) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    if (inlineValue && (name == "--help" || name == "--version")) {
      return Fail(std::string(name) + ": takes no value (got " + Quoted(*inlineValue) + ")");
    }
    const OptionSpec* entry = FindOption(name);
    if (!entry) return Fail("unknown option " + Quoted(name));

    std::string_view value;
    if (entry->valueName.empty()) {
      if (inlineValue) return Fail(std::string(name) + ": takes no value (got " + Quoted(*inlineValue) + ")");
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
      // A value that itself starts with "--" must be written as --opt=value.
      value = args[++i];
    } else {
      return Fail(std::string(name) + ": missing value " + std::string(entry->valueName));
    }
    if (!entry->valueName.empty() && value.empty()) {
      return Fail(std::string(name) + ": missing value " + std::string(entry->valueName));
    }
    if (auto error = entry->handler(options, name, value)) return Fail(std::string(name) + ": " + *error);
  }
  if (options.headless && !options.screenshots.empty()) {
    return Fail("--screenshot: a headless run draws nothing to save; drop --headless to take pictures");
  }
  if (options.replay) {
    // A replay names its own scene and seed and rides its own inputs.
    if (options.recordReplay) return Fail("--record-replay: a replay ridden again is recorded already (drop one)");
    if (options.scene) return Fail("--scene: a replay starts in the scene it names (drop --scene)");
    if (options.seed) return Fail("--seed: a replay rides with the seed it names (drop --seed)");
    if (options.autopilot) return Fail("--autopilot: a replay rides its recorded inputs (drop --autopilot)");
  }
  if (options.watch) {
    // The viewer rides the replay in a world of its own, from the replay's scene and seed.
    if (options.replay) return Fail("--replay: the viewer plays the replay it watches (drop one)");
    if (options.recordReplay) return Fail("--record-replay: watching a replay records nothing (drop one)");
    if (options.scene) return Fail("--scene: the viewer opens in its own scene (drop --scene)");
    if (options.autopilot) return Fail("--autopilot: a watched replay rides its recorded inputs (drop --autopilot)");
  }
  if (options.replaySpeed && !options.replay)
    return Fail("--replay-speed: sets how fast --replay rides; give --replay FILE");
  if (options.poseHash && !options.replay && !options.recordReplay)
    return Fail("--pose-hash: hashes the steps of --record-replay or --replay; give one of them");
  OptionsResult result;
  result.options = std::move(options);
  return result;
}

}  // namespace

// An index is printed from its number, so a scene given as "03" comes back as "3".
std::string SceneRef::ToString() const { return buildIndex ? std::to_string(*buildIndex) : name; }

std::optional<int64_t> ParseWholeNumber(std::string_view text, int64_t min, int64_t max) {
  std::string_view digits = text;
  // The minus sign is skipped only for the digit check; from_chars below still reads the full text
  // with its sign. When min is 0 or more the sign stays, and even "-0" is refused.
  if (min < 0 && digits.starts_with("-")) digits.remove_prefix(1);
  if (!IsDigits(digits)) return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits sets ec, so it is refused instead of wrapping. Leading zeros
  // are fine: "007" gives 7.
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
  return value;
}

// The shape is checked by hand first, because from_chars alone would also take "-1", "1e3", "inf"
// and "nan". Either side of the dot may be empty but not both: "2." and ".5" pass, "." does not,
// and "1.2.3" fails on its fraction "2.3".
std::optional<double> ParseSeconds(std::string_view text) {
  size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  // Without a dot, npos + 1 wraps to 0 and substr would return the whole text as the fraction,
  // hence the separate case.
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  bool wholeOk = whole.empty() || IsDigits(whole);
  bool fractionOk = fraction.empty() || IsDigits(fraction);
  if (!wholeOk || !fractionOk || (whole.empty() && fraction.empty())) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Text made only of digits is always an index, so "3" is build index 3 and "3b" is a name. A
// number above INT32_MAX is refused and does not fall back to being a name.
std::optional<SceneRef> ParseSceneRef(std::string_view text) {
  if (text.empty() || text.starts_with("-")) return std::nullopt;
  if (IsDigits(text)) {
    auto index = ParseWholeNumber(text, 0, INT32_MAX);
    if (!index) return std::nullopt;
    return SceneRef{static_cast<int>(*index), {}};
  }
  return SceneRef{std::nullopt, std::string(text)};
}

// The views point straight into argv without copying. Handlers copy whatever they keep into
// Options, so the result does not depend on the arguments' lifetime.
OptionsResult ParseOptions(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Parse(args);
}

OptionsResult ParseOptions(const std::vector<std::string>& args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  return Parse(views);
}

// Works in two passes: the left column of every line is built first, because the descriptions can
// be aligned only once the widest entry is known.
std::string HelpText() {
  struct Line {
    std::string left;
    std::string_view description;
  };
  std::vector<Line> lines;
  for (const auto& entry : kOptions) {
    std::string left(entry.name);
    if (!entry.valueName.empty()) left += " " + std::string(entry.valueName);
    lines.push_back({std::move(left), entry.description});
  }
  // Added by hand because Parse handles these outside kOptions.
  lines.push_back({"--help, -h", "show this help and exit"});
  lines.push_back({"--version", "show the version and exit"});
  size_t width = 0;
  for (const auto& line : lines) width = std::max(width, line.left.size());

  std::string text =
      "Usage: airtime [options]\n"
      "Values go after a space or an '=' (--fixed-hz 120, --fixed-hz=120).\n\nOptions:\n";
  for (const auto& line : lines) {
    // The widest left part gets two spaces and shorter ones get more. With "--consent
    // STATUS[,FAILURE]" at 26 characters, "--mute" is followed by 26 + 2 - 6 = 22. Since width is
    // the maximum, the unsigned subtraction cannot go below zero.
    text += "  " + line.left + std::string(width + 2 - line.left.size(), ' ') + std::string(line.description) + "\n";
  }
  return text;
}

std::string VersionText() { return std::string("airtime ") + AIRTIME_VERSION; }

}  // namespace airtime
