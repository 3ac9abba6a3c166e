#include "app/scenario_script.h"

#include <array>
#include <optional>
#include <utility>

#include "engine/core/keys.h"
#include "engine/core/text_file.h"

namespace airtime {
namespace {

using Kind = ScenarioCommandKind;

// What an argument means; each kind fills exactly one field of ScenarioCommand.
enum class Arg { kSeconds, kCount, kScene, kName, kKey, kValue, kText, kFile, kInput, kOnOff, kX, kY, kKeysym };

// One row of the command table. Arguments are listed in script order and all are required. Rows
// that share a name must all have a subcommand, because ParseCommand looks at the first of them to
// decide whether one is expected.
struct CommandSpec {
  std::string_view name;
  std::string_view sub;  // empty: the command has no subcommand
  Kind kind;
  std::vector<Arg> args;
};

// Adding a command is one entry here (and its enum value).
const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> commands{
      {"wait", "", Kind::kWait, {Arg::kSeconds}},
      {"frames", "", Kind::kFrames, {Arg::kCount}},
      {"load", "", Kind::kLoad, {Arg::kScene}},
      {"click", "", Kind::kClick, {Arg::kName}},
      {"press", "", Kind::kPress, {Arg::kInput}},
      {"release", "", Kind::kRelease, {Arg::kInput}},
      {"autopilot", "", Kind::kAutopilot, {Arg::kOnOff}},
      {"pause-app", "", Kind::kPauseApp, {}},
      {"resume-app", "", Kind::kResumeApp, {}},
      {"set", "", Kind::kSet, {Arg::kKey, Arg::kValue}},
      {"print", "keys", Kind::kPrintKeys, {}},
      {"print", "key", Kind::kPrintKey, {Arg::kKey}},
      {"print", "object", Kind::kPrintObject, {Arg::kName}},
      {"print", "scene", Kind::kPrintScene, {}},
      {"expect", "key", Kind::kExpectKey, {Arg::kKey, Arg::kValue}},
      {"expect", "active", Kind::kExpectActive, {Arg::kName}},
      {"expect", "inactive", Kind::kExpectInactive, {Arg::kName}},
      {"expect", "text", Kind::kExpectText, {Arg::kName, Arg::kText}},
      {"expect", "scene", Kind::kExpectScene, {Arg::kScene}},
      {"expect", "log", Kind::kExpectLog, {Arg::kText}},
      {"screenshot", "", Kind::kScreenshot, {Arg::kFile}},
      {"tap", "", Kind::kTap, {Arg::kX, Arg::kY}},
      {"key", "", Kind::kKey, {Arg::kKeysym}},
      {"hold-key", "", Kind::kHoldKey, {Arg::kKeysym}},
      {"release-key", "", Kind::kReleaseKey, {Arg::kKeysym}},
  };
  return commands;
}

// Read in both directions: Fill goes from name to input, ScenarioInputName from input to name. The
// order here is also the order in the error and help texts.
constexpr std::array<std::pair<std::string_view, ScenarioInput>, 6> kInputs{{
    {"throttle", ScenarioInput::kThrottle},
    {"brake", ScenarioInput::kBrake},
    {"left", ScenarioInput::kLeft},
    {"right", ScenarioInput::kRight},
    {"lean-forward", ScenarioInput::kLeanForward},
    {"lean-back", ScenarioInput::kLeanBack},
}};

std::string_view ArgName(Arg arg) {
  switch (arg) {
    case Arg::kSeconds:
      return "SECONDS";
    case Arg::kCount:
      return "COUNT";
    case Arg::kScene:
      return "SCENE";
    case Arg::kName:
      return "NAME";
    case Arg::kKey:
      return "KEY";
    case Arg::kValue:
      return "VALUE";
    case Arg::kText:
      return "TEXT";
    case Arg::kFile:
      return "FILE";
    case Arg::kInput:
      return "INPUT";
    case Arg::kOnOff:
      return "on|off";
    case Arg::kX:
      return "X";
    case Arg::kY:
      return "Y";
    case Arg::kKeysym:
      return "NAME";
  }
  return "?";
}

std::string Quoted(std::string_view value) { return "'" + std::string(value) + "'"; }

std::string FullName(const CommandSpec& entry) {
  std::string name(entry.name);
  if (!entry.sub.empty()) name += " " + std::string(entry.sub);
  return name;
}

// Builds the form shown to users from the row itself, e.g. "set KEY VALUE" or "expect key KEY
// VALUE".
std::string Usage(const CommandSpec& entry) {
  std::string usage = FullName(entry);
  for (Arg arg : entry.args) usage += " " + std::string(ArgName(arg));
  return usage;
}

// Stores one argument into its field, or says what is wrong with it.
std::optional<std::string> Fill(ScenarioCommand& command, Arg arg, const std::string& token) {
  auto nonEmpty = [&](std::string& field) -> std::optional<std::string> {
    if (token.empty()) return std::string(ArgName(arg)) + " is empty";
    field = token;
    return std::nullopt;
  };
  switch (arg) {
    case Arg::kSeconds: {
      auto seconds = ParseSeconds(token);
      if (!seconds) return Quoted(token) + " is not a number of seconds, 0 or more";
      if (*seconds > kMaxWaitSeconds) {
        return Quoted(token) + " is more than " + std::to_string(static_cast<int>(kMaxWaitSeconds)) +
               " seconds (one day), the longest wait a script may ask for";
      }
      command.seconds = *seconds;
      return std::nullopt;
    }
    case Arg::kCount: {
      auto count = ParseWholeNumber(token, 0, kMaxFrames);
      if (!count) {
        return Quoted(token) + " is not a whole number between 0 and " + std::to_string(kMaxFrames) +
               " (one day of frames at 60 Hz)";
      }
      command.frames = *count;
      return std::nullopt;
    }
    case Arg::kScene: {
      auto scene = ParseSceneRef(token);
      if (!scene) return Quoted(token) + " is not a build index (0 or more) or a scene name";
      command.scene = *scene;
      return std::nullopt;
    }
    case Arg::kValue: {
      auto value = ParseWholeNumber(token, INT32_MIN, INT32_MAX);
      if (!value) {
        return Quoted(token) + " is not a whole number between " + std::to_string(INT32_MIN) + " and " +
               std::to_string(INT32_MAX);
      }
      command.value = static_cast<int32_t>(*value);
      return std::nullopt;
    }
    case Arg::kInput: {
      for (const auto& [name, input] : kInputs) {
        if (token == name) {
          command.input = input;
          return std::nullopt;
        }
      }
      std::string allowed;
      for (const auto& [name, input] : kInputs) allowed += (allowed.empty() ? "" : ", ") + std::string(name);
      return Quoted(token) + " is not one of " + allowed;
    }
    case Arg::kOnOff:
      if (token == "on" || token == "off") {
        command.on = token == "on";
        return std::nullopt;
      }
      return Quoted(token) + " is not one of on, off";
    case Arg::kX:
    case Arg::kY: {
      auto pixels = ParseSeconds(token);
      if (!pixels || *pixels > kMaxPixel) {
        return Quoted(token) + " is not a number of window pixels from 0 to " +
               std::to_string(static_cast<int>(kMaxPixel));
      }
      (arg == Arg::kX ? command.x : command.y) = static_cast<float>(*pixels);
      return std::nullopt;
    }
    case Arg::kKeysym: {
      auto key = engine::KeyFromKeysym(token);
      if (!key) return Quoted(token) + " is not a key name (" + engine::KeysymExamples() + ")";
      command.keysym = token;
      command.keyCode = *key;
      return std::nullopt;
    }
    case Arg::kName:
      return nonEmpty(command.name);
    case Arg::kKey:
      return nonEmpty(command.key);
    case Arg::kFile:
      return nonEmpty(command.file);
    case Arg::kText:
      command.text = token;
      return std::nullopt;
  }
  return "unhandled argument kind";
}

// The source is a view into the line given to Tokenize and must not outlive it; ParseScenario
// copies it into the command. When error is set, source is unset and words may be incomplete.
struct Tokens {
  std::vector<std::string> words;
  std::string_view source;  // the line without its comment, trimmed
  std::optional<std::string> error;
};

// Other whitespace counts as part of a word, which is why ParseScenario removes a trailing
// carriage return first.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Splits on blanks; double quotes group (with \" and \\ escapes); '#' outside quotes ends the line.
Tokens Tokenize(std::string_view line) {
  Tokens result;
  std::string word;
  // Kept apart from the word's content because an empty pair of quotes is a word too: it sets this
  // flag while the word stays empty, and the flag decides whether a word is stored.
  bool inWord = false;
  bool inQuote = false;
  size_t end = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (inQuote) {
      if (c == '"') {
        inQuote = false;
      } else if (c == '\\' && i + 1 < line.size()) {
        // The extra increment consumes the escaped character, so an escaped quote does not close
        // the group. A backslash at the very end of the line has nothing to escape, is kept as it
        // is, and the line then fails as an unterminated quote.
        char next = line[++i];
        if (next != '"' && next != '\\') {
          result.error = "unknown escape '\\" + std::string(1, next) + "' inside quotes (only \\\" and \\\\)";
          return result;
        }
        word += next;
      } else {
        word += c;
      }
      continue;
    }
    // Also ends a word in progress: `load 3#x` gives the words load and 3, the second stored after
    // the loop.
    if (c == '#') {
      end = i;
      break;
    }
    if (IsBlank(c)) {
      if (inWord) result.words.push_back(std::move(word));
      // The word may just have been moved from, which leaves its content unspecified, so it must
      // be cleared before reuse.
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    // Quotes may open and close inside a word: a"b c"d becomes the single word ab cd.
    if (c == '"') {
      inQuote = true;
    } else {
      word += c;
    }
  }
  // A quote cannot continue on the next line, as each line is tokenized on its own.
  if (inQuote) {
    result.error = "unterminated quote";
    return result;
  }
  if (inWord) result.words.push_back(std::move(word));
  result.source = Trim(line.substr(0, end));
  return result;
}

// Validates one tokenized line into a command, or returns its errors.
std::vector<std::string> ParseCommand(const std::vector<std::string>& words, ScenarioCommand& command) {
  const auto& commands = Commands();
  // Needs at least one word; ParseScenario skips lines without any.
  const std::string& name = words[0];
  std::vector<const CommandSpec*> sameName;
  for (const auto& entry : commands) {
    if (entry.name == name) sameName.push_back(&entry);
  }
  if (sameName.empty()) return {"unknown command " + Quoted(name)};

  const CommandSpec* entry = sameName.front();
  // Index of the first argument word: 1 after a plain command, 2 after a command with a
  // subcommand.
  size_t firstArg = 1;
  if (!entry->sub.empty()) {
    std::string subs;
    for (const CommandSpec* s : sameName) subs += (subs.empty() ? "" : ", ") + std::string(s->sub);
    // For a lone `print` this reads "print: missing what to print (one of keys, key, object,
    // scene)".
    if (words.size() < 2) return {name + ": missing what to " + name + " (one of " + subs + ")"};
    entry = nullptr;
    for (const CommandSpec* s : sameName) {
      if (s->sub == words[1]) entry = s;
    }
    if (!entry) return {"unknown command " + Quoted(name + " " + words[1]) + " (" + name + " takes " + subs + ")"};
    firstArg = 2;
  }

  std::string fullName = FullName(*entry);
  // Cannot wrap below zero: there is at least one word, and the subcommand branch has returned
  // already if there were fewer than two.
  size_t given = words.size() - firstArg;
  if (given < entry->args.size()) {
    // The number given is also the index of the first missing argument. `set car1` has one, so
    // args[1] is named: VALUE.
    return {fullName + ": missing " + std::string(ArgName(entry->args[given])) + " (usage: " + Usage(*entry) + ")"};
  }
  if (given > entry->args.size()) {
    // Names the first surplus word. In `wait 5 6` one argument is expected, so it is words[1 + 1],
    // the 6.
    return {fullName + ": unexpected extra argument " + Quoted(words[firstArg + entry->args.size()]) +
            " (usage: " + Usage(*entry) + ")"};
  }

  command.kind = entry->kind;
  std::vector<std::string> errors;
  // Goes on after a bad argument, so a line with two bad ones reports both. The command may then
  // be partly filled, and the caller drops it.
  for (size_t i = 0; i < entry->args.size(); ++i) {
    if (auto error = Fill(command, entry->args[i], words[firstArg + i])) errors.push_back(fullName + ": " + *error);
  }
  return errors;
}

}  // namespace

void ParseScenarioLine(std::string_view line, int lineNumber, ScenarioParseResult& into) {
  auto report = [&](const std::string& message) {
    into.errors.push_back(into.fileName + ":" + std::to_string(lineNumber) + ": " + message);
  };
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.size() > kMaxScenarioLineBytes) {
    report("the line is " + std::to_string(line.size()) + " bytes long (at most " +
           std::to_string(kMaxScenarioLineBytes) + ")");
    return;
  }
  Tokens tokens = Tokenize(line);
  if (tokens.error) {
    report(*tokens.error);
    return;
  }
  if (tokens.words.empty()) return;

  ScenarioCommand command;
  command.line = lineNumber;
  command.source = std::string(tokens.source);
  std::vector<std::string> errors = ParseCommand(tokens.words, command);
  for (const auto& error : errors) report(error);
  if (errors.empty()) into.commands.push_back(std::move(command));
}

ScenarioParseResult ParseScenario(std::string_view text, std::string_view fileName) {
  ScenarioParseResult result;
  result.fileName = std::string(fileName);
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  int lineNumber = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t newline = text.find('\n', start);
    std::string_view line =
        text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
    start = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
    ParseScenarioLine(line, ++lineNumber, result);
  }
  if (!result.errors.empty()) result.commands.clear();
  return result;
}

ScenarioParseResult LoadScenarioFile(const std::filesystem::path& path) {
  engine::TextFileRead read = engine::ReadTextFile(path, kMaxScenarioFileBytes);
  if (!read.text) {
    ScenarioParseResult result;
    result.fileName = path.string();
    // There is no line to point at, so this error carries only the file name.
    result.errors.push_back(result.fileName + ": cannot read the scenario script: " + read.error);
    return result;
  }
  return ParseScenario(*read.text, path.string());
}

std::string_view ScenarioCommandName(ScenarioCommandKind kind) {
  // The names live in the command table; a static copy keeps the views stable.
  static const std::vector<std::pair<Kind, std::string>> names = [] {
    std::vector<std::pair<Kind, std::string>> list;
    for (const auto& entry : Commands()) list.emplace_back(entry.kind, FullName(entry));
    return list;
  }();
  // Bound by reference, so the returned view points into the static list; a copy of the name would
  // be gone on return.
  for (const auto& [k, name] : names) {
    if (k == kind) return name;
  }
  return "unknown command";
}

// The views refer to string literals in the table and stay valid for the whole run.
std::string_view ScenarioInputName(ScenarioInput input) {
  for (const auto& [name, value] : kInputs) {
    if (value == input) return name;
  }
  return "unknown input";
}

std::string ScenarioCommandsHelp() {
  std::string text;
  for (const auto& entry : Commands()) text += "  " + Usage(entry) + "\n";
  text += "INPUT is one of";
  for (const auto& [name, input] : kInputs) text += " " + std::string(name);
  text += ". X Y are window pixels from the top left. NAME after key, hold-key and release-key is an X11 keysym";
  text += " (Escape, Return, Up, space, a)";
  text += ". Quote an argument with spaces: click \"LevelBTNs 5\". '#' starts a comment.\n";
  return text;
}

}  // namespace airtime
