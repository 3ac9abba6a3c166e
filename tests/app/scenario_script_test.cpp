#include "app/scenario_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace airtime {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Kind = ScenarioCommandKind;

// Parses one line that must be valid and returns its command.
ScenarioCommand ParseOne(std::string_view line) {
  // The script name is fixed to t.scn because error messages begin with it; the tables below spell
  // out that prefix.
  ScenarioParseResult result = ParseScenario(line, "t.scn");
  EXPECT_THAT(result.errors, ::testing::IsEmpty()) << line;
  EXPECT_EQ(result.commands.size(), 1u) << line;
  // The EXPECT lines above record a failure but do not stop the function, so the list can still be
  // empty here. Calling front() on an empty vector is undefined, so a default command is returned
  // and the caller's own checks go on to fail in the normal way.
  return result.commands.empty() ? ScenarioCommand{} : result.commands.front();
}

// Parses one line that must be invalid and returns its only error.
std::string ErrorOf(std::string_view line) {
  ScenarioParseResult result = ParseScenario(line, "t.scn");
  // An error and a command must not come out of the same one-line script, so both lists are
  // checked.
  EXPECT_TRUE(result.commands.empty()) << line;
  EXPECT_EQ(result.errors.size(), 1u) << line;
  // The empty string stands in when there was no error. The expected texts in the table are not
  // empty, so it cannot match one of them by accident.
  return result.errors.empty() ? "" : result.errors.front();
}

TEST(ScenarioScriptTest, EveryCommandParsesIntoItsFields) {
  const std::vector<std::pair<std::string, std::function<void(const ScenarioCommand&)>>> cases{
      {"wait 1.5",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kWait);
         EXPECT_EQ(c.seconds, 1.5);
       }},
      {"wait 0", [](const ScenarioCommand& c) { EXPECT_EQ(c.seconds, 0); }},
      {"wait .25", [](const ScenarioCommand& c) { EXPECT_EQ(c.seconds, 0.25); }},
      {"frames 600",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kFrames);
         EXPECT_EQ(c.frames, 600);
       }},
      {"frames 0", [](const ScenarioCommand& c) { EXPECT_EQ(c.frames, 0); }},
      {"frames 5184000", [](const ScenarioCommand& c) { EXPECT_EQ(c.frames, 5184000); }},
      {"wait 86400", [](const ScenarioCommand& c) { EXPECT_EQ(c.seconds, 86400); }},
      {"load 2",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kLoad);
         EXPECT_EQ(c.scene, (SceneRef{2, ""}));
       }},
      {"load MainMenu",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.scene, (SceneRef{std::nullopt, "MainMenu"}));
       }},
      {"click \"LevelBTNs 5\"",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kClick);
         EXPECT_EQ(c.name, "LevelBTNs 5");
       }},
      {"press throttle",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kPress);
         EXPECT_EQ(c.input, ScenarioInput::kThrottle);
       }},
      {"press brake", [](const ScenarioCommand& c) { EXPECT_EQ(c.input, ScenarioInput::kBrake); }},
      {"press left", [](const ScenarioCommand& c) { EXPECT_EQ(c.input, ScenarioInput::kLeft); }},
      {"press right", [](const ScenarioCommand& c) { EXPECT_EQ(c.input, ScenarioInput::kRight); }},
      {"release lean-forward",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kRelease);
         EXPECT_EQ(c.input, ScenarioInput::kLeanForward);
       }},
      {"release lean-back", [](const ScenarioCommand& c) { EXPECT_EQ(c.input, ScenarioInput::kLeanBack); }},
      {"autopilot on",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kAutopilot);
         EXPECT_TRUE(c.on);
       }},
      {"autopilot off", [](const ScenarioCommand& c) { EXPECT_FALSE(c.on); }},
      {"pause-app", [](const ScenarioCommand& c) { EXPECT_EQ(c.kind, Kind::kPauseApp); }},
      {"resume-app", [](const ScenarioCommand& c) { EXPECT_EQ(c.kind, Kind::kResumeApp); }},
      {"set TotalPoints 10000",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kSet);
         EXPECT_EQ(c.key, "TotalPoints");
         EXPECT_EQ(c.value, 10000);
       }},
      {"set car1 -1", [](const ScenarioCommand& c) { EXPECT_EQ(c.value, -1); }},
      {"set K 2147483647", [](const ScenarioCommand& c) { EXPECT_EQ(c.value, INT32_MAX); }},
      {"set K -2147483648", [](const ScenarioCommand& c) { EXPECT_EQ(c.value, INT32_MIN); }},
      {"print keys", [](const ScenarioCommand& c) { EXPECT_EQ(c.kind, Kind::kPrintKeys); }},
      {"print key UnlockedLevels",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kPrintKey);
         EXPECT_EQ(c.key, "UnlockedLevels");
       }},
      {"print object \"opponent Car0\"",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kPrintObject);
         EXPECT_EQ(c.name, "opponent Car0");
       }},
      {"print scene", [](const ScenarioCommand& c) { EXPECT_EQ(c.kind, Kind::kPrintScene); }},
      {"expect key CurrentLevel 5",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kExpectKey);
         EXPECT_EQ(c.key, "CurrentLevel");
         EXPECT_EQ(c.value, 5);
       }},
      {"expect active LevelCompletePanel",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kExpectActive);
         EXPECT_EQ(c.name, "LevelCompletePanel");
       }},
      {"expect inactive Loading",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kExpectInactive);
         EXPECT_EQ(c.name, "Loading");
       }},
      {"expect text TimeShow \"01:30\"",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kExpectText);
         EXPECT_EQ(c.name, "TimeShow");
         EXPECT_EQ(c.text, "01:30");
       }},
      {"expect text Status \"\"", [](const ScenarioCommand& c) { EXPECT_EQ(c.text, ""); }},
      {"expect scene DerbyMode",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kExpectScene);
         EXPECT_EQ(c.scene, (SceneRef{std::nullopt, "DerbyMode"}));
       }},
      {"expect scene 1",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.scene, (SceneRef{1, ""}));
       }},
      {"expect log \"Opponent Wins...\"",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kExpectLog);
         EXPECT_EQ(c.text, "Opponent Wins...");
       }},
      {"screenshot \"out/level 5.png\"",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kScreenshot);
         EXPECT_EQ(c.file, "out/level 5.png");
       }},
      {"tap 640 360.5",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kTap);
         EXPECT_EQ(c.x, 640);
         EXPECT_EQ(c.y, 360.5f);
       }},
      {"tap 0 0",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.x, 0);
         EXPECT_EQ(c.y, 0);
       }},
      {"key Escape",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kKey);
         EXPECT_EQ(c.keysym, "Escape");
         EXPECT_EQ(c.keyCode, engine::Key::kEscape);
       }},
      {"key Return", [](const ScenarioCommand& c) { EXPECT_EQ(c.keyCode, engine::Key::kReturn); }},
      {"key space", [](const ScenarioCommand& c) { EXPECT_EQ(c.keyCode, engine::Key::kSpace); }},
      {"key F11", [](const ScenarioCommand& c) { EXPECT_EQ(c.keyCode, engine::Key::kF11); }},
      {"key 7", [](const ScenarioCommand& c) { EXPECT_EQ(c.keyCode, engine::Key{'7'}); }},
      {"hold-key Up",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kHoldKey);
         EXPECT_EQ(c.keyCode, engine::Key::kUp);
       }},
      {"hold-key a", [](const ScenarioCommand& c) { EXPECT_EQ(c.keyCode, engine::Key::kA); }},
      {"hold-key W", [](const ScenarioCommand& c) { EXPECT_EQ(c.keyCode, engine::Key::kW) << "Shift+w is the w key"; }},
      {"release-key Left",
       [](const ScenarioCommand& c) {
         EXPECT_EQ(c.kind, Kind::kReleaseKey);
         EXPECT_EQ(c.keyCode, engine::Key::kLeft);
       }},
  };
  for (const auto& [line, check] : cases) {
    SCOPED_TRACE(line);
    ScenarioCommand command = ParseOne(line);
    EXPECT_EQ(command.line, 1);
    EXPECT_EQ(command.source, line);
    check(command);
  }
}

TEST(ScenarioScriptTest, BadArgumentsAreNamed) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"jump 3", "t.scn:1: unknown command 'jump'"},
      {"Wait 1", "t.scn:1: unknown command 'Wait'"},
      {"wait", "t.scn:1: wait: missing SECONDS (usage: wait SECONDS)"},
      {"wait 1 2", "t.scn:1: wait: unexpected extra argument '2' (usage: wait SECONDS)"},
      {"wait abc", "t.scn:1: wait: 'abc' is not a number of seconds, 0 or more"},
      {"wait -1", "t.scn:1: wait: '-1' is not a number of seconds"},
      {"wait 1s", "wait: '1s' is not"},
      {"wait nan", "wait: 'nan' is not"},
      {"wait 86400.001", "t.scn:1: wait: '86400.001' is more than 86400 seconds (one day)"},
      {"wait 100000000000000000", "wait: '100000000000000000' is more than 86400"},
      {"wait 200000000000000000000000000", "wait: '200000000000000000000000000' is more than 86400"},
      {"frames 1.5", "t.scn:1: frames: '1.5' is not a whole number between 0 and 5184000"},
      {"frames -1", "frames: '-1' is not"},
      {"frames 5184001", "frames: '5184001' is not a whole number between 0 and 5184000 (one day"},
      {"frames 99999999999999999999", "frames: '99999999999999999999' is not"},
      {"load", "load: missing SCENE"},
      {"load -1", "load: '-1' is not a build index (0 or more) or a scene name"},
      {"load \"\"", "load: '' is not a build index"},
      {"load Main Menu", "load: unexpected extra argument 'Menu'"},
      {"click", "click: missing NAME (usage: click NAME)"},
      {"click \"\"", "t.scn:1: click: NAME is empty"},
      {"click opponent Car0", "click: unexpected extra argument 'Car0'"},
      {"press jump", "t.scn:1: press: 'jump' is not one of throttle, brake, left, right, lean-forward, lean-back"},
      {"release Throttle", "release: 'Throttle' is not one of"},
      {"press", "press: missing INPUT"},
      {"autopilot yes", "t.scn:1: autopilot: 'yes' is not one of on, off"},
      {"autopilot", "autopilot: missing on|off"},
      {"pause-app now", "pause-app: unexpected extra argument 'now' (usage: pause-app)"},
      {"resume-app 1", "resume-app: unexpected extra argument '1'"},
      {"set K", "set: missing VALUE (usage: set KEY VALUE)"},
      {"set", "set: missing KEY"},
      {"set K 1 2", "set: unexpected extra argument '2'"},
      {"set K 2147483648", "t.scn:1: set: '2147483648' is not a whole number between -2147483648 and 2147483647"},
      {"set K -2147483649", "set: '-2147483649' is not a whole number between -2147483648 and 2147483647"},
      {"set K 1.0", "set: '1.0' is not a whole number"},
      {"set K +1", "set: '+1' is not a whole number"},
      {"set \"\" 1", "set: KEY is empty"},
      {"print", "t.scn:1: print: missing what to print (one of keys, key, object, scene)"},
      {"print everything", "t.scn:1: unknown command 'print everything' (print takes keys, key, object, scene)"},
      {"print keys all", "print keys: unexpected extra argument 'all' (usage: print keys)"},
      {"print key", "print key: missing KEY (usage: print key KEY)"},
      {"print object", "print object: missing NAME"},
      {"print scene now", "print scene: unexpected extra argument 'now'"},
      {"expect", "expect: missing what to expect (one of key, active, inactive, text, scene, log)"},
      {"expect visible X", "unknown command 'expect visible' (expect takes key, active, inactive, text, scene, log)"},
      {"expect key K", "expect key: missing VALUE (usage: expect key KEY VALUE)"},
      {"expect key K x", "expect key: 'x' is not a whole number between -2147483648 and 2147483647"},
      {"expect active", "expect active: missing NAME"},
      {"expect inactive A B", "expect inactive: unexpected extra argument 'B'"},
      {"expect text Label", "expect text: missing TEXT (usage: expect text NAME TEXT)"},
      {"expect text Label two words", "expect text: unexpected extra argument 'words'"},
      {"expect scene", "expect scene: missing SCENE"},
      {"expect log", "expect log: missing TEXT"},
      {"screenshot", "screenshot: missing FILE"},
      {"screenshot \"\"", "screenshot: FILE is empty"},
      {"tap 10", "tap: missing Y (usage: tap X Y)"},
      {"tap -1 5", "t.scn:1: tap: '-1' is not a number of window pixels from 0 to 16384"},
      {"tap 5 1e3", "tap: '1e3' is not a number of window pixels"},
      {"tap 5 20000", "tap: '20000' is not a number of window pixels"},
      {"tap PlayBTN", "tap: missing Y"},
      {"key", "key: missing NAME (usage: key NAME)"},
      {"key escape", "t.scn:1: key: 'escape' is not a key name (X11 keysym names, case-sensitive"},
      {"key up", "key: 'up' is not a key name"},
      {"key Enter", "key: 'Enter' is not a key name"},
      {"key F0", "key: 'F0' is not a key name"},
      {"key F25", "key: 'F25' is not a key name"},
      {"key !", "key: '!' is not a key name"},
      {"key Escape Return", "key: unexpected extra argument 'Return'"},
      {"hold-key", "hold-key: missing NAME"},
      {"release-key Spacebar", "release-key: 'Spacebar' is not a key name"},
      {"key TotalPoints", "key: 'TotalPoints' is not a key name"},
      {"click \"Level", "t.scn:1: unterminated quote"},
      {"click \"a\\\"", "t.scn:1: unterminated quote"},
      {"click \"a\\n\"", "t.scn:1: unknown escape '\\n' inside quotes"},
  };
  for (const auto& [line, expected] : cases) {
    SCOPED_TRACE(line);
    EXPECT_THAT(ErrorOf(line), HasSubstr(expected));
  }
}

TEST(ScenarioScriptTest, TwoBadArgumentsOnOneLineAreBothReported) {
  // The key is empty and the value is not a number. Checking must go on after the first bad
  // argument, and the messages come in argument order.
  ScenarioParseResult result = ParseScenario("expect key \"\" abc", "t.scn");
  EXPECT_THAT(result.errors, ElementsAre("t.scn:1: expect key: KEY is empty",
                                         "t.scn:1: expect key: 'abc' is not a whole number between -2147483648 and "
                                         "2147483647"));
}

TEST(ScenarioScriptTest, QuotesCommentsAndBlanks) {
  // Nine script lines, of which the first three hold no command. The later ones mix tabs, trailing
  // comments, escapes, a carriage return before the line end, quotes in the middle of a word and a
  // last line without a line break.
  const std::string script =
      "# a comment line\n"
      "\n"
      "   \t  \n"
      "load\tMainMenu   # trailing comment\n"
      "click \"Level # 5\"\n"
      "expect text \"Lbl\" \"say \\\"hi\\\" \\\\ done\"\r\n"
      "click ab\"c d\"e\n"
      "  wait   2  \n"
      "expect log \"\"#nothing";
  ScenarioParseResult result = ParseScenario(script, "demo.scn");
  // This and the size check are ASSERTs because the indexing below would read past the end of a
  // short list.
  ASSERT_TRUE(result.Ok()) << ::testing::PrintToString(result.errors);
  ASSERT_EQ(result.commands.size(), 6u);
  const auto& c = result.commands;
  EXPECT_EQ(c[0].line, 4);
  EXPECT_EQ(c[0].scene, (SceneRef{std::nullopt, "MainMenu"}));
  // The trailing comment and the blanks before it are cut from the source, while the tab between
  // the words stays.
  EXPECT_EQ(c[0].source, "load\tMainMenu");
  EXPECT_EQ(c[1].line, 5);
  // A # inside quotes is ordinary text and does not start a comment.
  EXPECT_EQ(c[1].name, "Level # 5");
  EXPECT_EQ(c[2].line, 6);
  EXPECT_EQ(c[2].name, "Lbl");
  // Inside quotes, backslash-quote gives a quote and a double backslash gives one backslash. The
  // line ends with a carriage return and a line feed, and the carriage return neither joins the
  // text nor counts as an extra argument.
  EXPECT_EQ(c[2].text, "say \"hi\" \\ done");
  // Quotes may open and close within a word: ab"c d"e is one argument, and only the blank inside
  // the quotes is kept as part of it.
  EXPECT_EQ(c[3].name, "abc de");
  EXPECT_EQ(c[4].line, 8);
  // Blanks at both ends are trimmed, but the run of three between the words is left as written.
  EXPECT_EQ(c[4].source, "wait   2");
  EXPECT_EQ(c[5].line, 9);
  EXPECT_EQ(c[5].kind, Kind::kExpectLog);
  // An empty pair of quotes counts as an argument, so this is not a missing TEXT. The # straight
  // after the closing quote starts a comment without a blank before it.
  EXPECT_EQ(c[5].text, "");
  EXPECT_EQ(result.fileName, "demo.scn");
}

TEST(ScenarioScriptTest, EmptyScriptHasNoCommands) {
  // The last text is a UTF-8 byte order mark with nothing after it; it must not be taken for an
  // unknown command.
  for (std::string_view text : {"", "\n\n", "# only comments\n", "\xEF\xBB\xBF"}) {
    ScenarioParseResult result = ParseScenario(text, "t.scn");
    EXPECT_TRUE(result.Ok());
    EXPECT_TRUE(result.commands.empty());
  }
}

TEST(ScenarioScriptTest, ByteOrderMarkDoesNotHideFirstCommand) {
  // A hex escape in a C++ literal takes in as many hex digits as follow. It ends here because w is
  // not one; a command starting with a letter from a to f would need the literal split in two.
  EXPECT_EQ(ParseOne("\xEF\xBB\xBFwait 1").kind, Kind::kWait);
}

TEST(ScenarioScriptTest, ReportsEveryErrorWithItsLineAndRunsNothing) {
  const std::string script =
      "load 1\n"
      "wiat 2\n"
      "# fine\n"
      "press jump\n"
      "set TotalPoints 99999999999\n"
      "click \"LevelBTNs 5\n"
      "expect scene MainMenu\n"
      "frames\n";
  ScenarioParseResult result = ParseScenario(script, "bad.scn");
  EXPECT_FALSE(result.Ok());
  EXPECT_TRUE(result.commands.empty());
  ASSERT_EQ(result.errors.size(), 5u) << ::testing::PrintToString(result.errors);
  EXPECT_THAT(result.errors[0], HasSubstr("bad.scn:2: unknown command 'wiat'"));
  EXPECT_THAT(result.errors[1], HasSubstr("bad.scn:4: press: 'jump'"));
  EXPECT_THAT(result.errors[2], HasSubstr("bad.scn:5: set: '99999999999'"));
  EXPECT_EQ(result.errors[3], "bad.scn:6: unterminated quote");
  EXPECT_THAT(result.errors[4], HasSubstr("bad.scn:8: frames: missing COUNT"));
}

TEST(ScenarioScriptTest, EveryKindHasANameInTheTable) {
  for (int k = 0; k <= static_cast<int>(Kind::kReleaseKey); ++k) {
    auto kind = static_cast<Kind>(k);
    std::string_view name = ScenarioCommandName(kind);
    SCOPED_TRACE(k);
    EXPECT_NE(name, "unknown command");
    EXPECT_THAT(ScenarioCommandsHelp(), HasSubstr(std::string(name)));
  }
  EXPECT_EQ(ScenarioCommandName(Kind::kExpectKey), "expect key");
  EXPECT_EQ(ScenarioInputName(ScenarioInput::kLeanForward), "lean-forward");
}

// Gives each file test an empty folder of its own and removes it afterwards, so a test may create
// files freely and may count on others being absent.
class ScenarioFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the path, so two tests of this fixture do not share a
    // folder even when they run at the same time.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("scenario_file_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that died before TearDown left behind. When there is no such folder,
    // remove_all does nothing and reports no error.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(ScenarioFileTest, ReadsAndParsesAFile) {
  std::filesystem::path file = dir_ / "ok.scn";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is loaded.
  std::ofstream(file) << "load 2\nwait 1\nbogus\n";
  ScenarioParseResult result = LoadScenarioFile(file);
  EXPECT_EQ(result.fileName, file.string());
  // The prefix is the full path as passed in, followed by the line number, and the two good lines
  // before it add no message.
  EXPECT_THAT(result.errors, ElementsAre(file.string() + ":3: unknown command 'bogus'"));
}

TEST_F(ScenarioFileTest, UnreadableFileIsOneClearError) {
  std::filesystem::path missing = dir_ / "missing.scn";
  ScenarioParseResult result = LoadScenarioFile(missing);
  // No line number follows the path, because no line was read. The tail is the system's own
  // wording for a missing file, so this text depends on the platform.
  EXPECT_THAT(result.errors,
              ElementsAre(missing.string() + ": cannot read the scenario script: No such file or directory"));
  // The fixture's folder itself is passed as the script: a path that exists but is not a regular
  // file gets its own message.
  EXPECT_THAT(LoadScenarioFile(dir_).errors,
              ElementsAre(dir_.string() + ": cannot read the scenario script: it is a folder, not a regular file"));
}

}  // namespace
}  // namespace airtime
