#include "app/options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace airtime {
namespace {

using ::testing::HasSubstr;

// One accepted command line, without the program name, and the check to run on its result. The
// check receives plain Options, so the loop has to prove that parsing succeeded before calling it.
struct GoodCase {
  std::vector<std::string> args;
  std::function<void(const Options&)> check;
};

TEST(ParseOptionsTest, DefaultsWithNoArguments) {
  OptionsResult result = ParseOptions(std::vector<std::string>{});
  // ASSERT rather than EXPECT, because the next line dereferences the result and a failed parse
  // has no options to read.
  ASSERT_TRUE(result.options) << result.error;
  const Options& o = *result.options;
  EXPECT_FALSE(o.headless);
  // Leaving out --scene has to stay distinct from asking for build index 0: this reads as false,
  // while "--scene 0" in the next test yields a SceneRef holding 0.
  EXPECT_FALSE(o.scene);
  EXPECT_FALSE(o.runFile);
  EXPECT_FALSE(o.seed);
  EXPECT_EQ(o.fixedHz, 60);
  EXPECT_EQ(o.ads, AdsMode::kFill);
  EXPECT_EQ(o.adSeconds, 5);
  EXPECT_TRUE(o.signedIn);
  EXPECT_EQ(o.consent, ConsentKind::kRequired);
  EXPECT_FALSE(o.window);
  EXPECT_TRUE(o.deviceOptions.empty());
}

TEST(ParseOptionsTest, GoodCommandLines) {
  const std::vector<GoodCase> cases{
      {{"--headless"}, [](const Options& o) { EXPECT_TRUE(o.headless); }},
      {{"--scene", "2"},
       [](const Options& o) {
         EXPECT_EQ(o.scene, (SceneRef{2, ""}));
       }},
      {{"--scene=MainMenu"},
       [](const Options& o) {
         EXPECT_EQ(o.scene, (SceneRef{std::nullopt, "MainMenu"}));
       }},
      {{"--scene", "0"},
       [](const Options& o) {
         EXPECT_EQ(o.scene, (SceneRef{0, ""}));
       }},
      {{"--run", "a b.scn"}, [](const Options& o) { EXPECT_EQ(o.runFile, "a b.scn"); }},
      {{"--data-dir=/tmp/x"}, [](const Options& o) { EXPECT_EQ(o.dataDir, "/tmp/x"); }},
      {{"--seed", "0"}, [](const Options& o) { EXPECT_EQ(o.seed, 0u); }},
      {{"--seed=4294967295"}, [](const Options& o) { EXPECT_EQ(o.seed, 4294967295u); }},
      {{"--fixed-hz", "10"}, [](const Options& o) { EXPECT_EQ(o.fixedHz, 10); }},
      {{"--fixed-hz=1000"}, [](const Options& o) { EXPECT_EQ(o.fixedHz, 1000); }},
      {{"--max-seconds", "2.5"}, [](const Options& o) { EXPECT_EQ(o.maxSeconds, 2.5); }},
      {{"--ads", "nofill"}, [](const Options& o) { EXPECT_EQ(o.ads, AdsMode::kNoFill); }},
      {{"--ads=error"}, [](const Options& o) { EXPECT_EQ(o.ads, AdsMode::kError); }},
      {{"--ad-seconds", ".5"}, [](const Options& o) { EXPECT_EQ(o.adSeconds, 0.5); }},
      {{"--signed-in=no"}, [](const Options& o) { EXPECT_FALSE(o.signedIn); }},
      {{"--consent", "not-required"}, [](const Options& o) { EXPECT_EQ(o.consent, ConsentKind::kNotRequired); }},
      {{"--consent", "error"}, [](const Options& o) { EXPECT_EQ(o.consent, ConsentKind::kError); }},
      {{"--consent", "unknown,show-error"},
       [](const Options& o) {
         EXPECT_EQ(o.consent, ConsentKind::kUnknown);
         EXPECT_EQ(o.consentFailure, ConsentFailure::kShow);
       }},
      {{"--region", "cn"}, [](const Options& o) { EXPECT_EQ(o.region, "cn"); }},
      {{"--analytics-fault", "consent-check"},
       [](const Options& o) { EXPECT_EQ(o.analyticsFault, AnalyticsFault::kConsentCheck); }},
      {{"--window", "1280x720"},
       [](const Options& o) {
         EXPECT_EQ(o.window, (WindowSize{1280, 720}));
       }},
      {{"--profile=3"}, [](const Options& o) { EXPECT_EQ(o.profileSeconds, 3.0); }},
      {{"--mute", "--record-audio", "ride.wav"},
       [](const Options& o) {
         EXPECT_TRUE(o.mute);
         EXPECT_EQ(o.recordAudio, "ride.wav");
       }},
      {{"--fixed-hz", "30", "--fixed-hz", "120"}, [](const Options& o) { EXPECT_EQ(o.fixedHz, 120); }},
      {{"--screenshot", "a.png", "--screenshot-at", "0", "--screenshot=b.png", "--screenshot-at=1.5"},
       [](const Options& o) {
         EXPECT_EQ(o.screenshots, (std::vector<std::filesystem::path>{"a.png", "b.png"}));
         EXPECT_EQ(o.screenshotAt, (std::vector<double>{0, 1.5}));
       }},
      // Device options are kept raw and in order; --os=--x is how a value starting with "--" is written.
      {{"--memory-mb", "512", "--offline", "--language=French", "--os=--x", "--memory-mb", "-3", "--screen", "bad",
        "--platform", "Android", "--packages", "a,b"},
       [](const Options& o) {
         EXPECT_EQ(o.deviceOptions, (std::vector<DeviceOption>{{"--memory-mb", "512"},
                                                               {"--offline", ""},
                                                               {"--language", "French"},
                                                               {"--os", "--x"},
                                                               {"--memory-mb", "-3"},
                                                               {"--screen", "bad"},
                                                               {"--platform", "Android"},
                                                               {"--packages", "a,b"}}));
       }},
      {{"--os", "Android OS 13 / API-33"},
       [](const Options& o) {
         EXPECT_EQ(o.deviceOptions, (std::vector<DeviceOption>{{"--os", "Android OS 13 / API-33"}}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    OptionsResult result = ParseOptions(c.args);
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_TRUE(result.error.empty());
    c.check(*result.options);
  }
}

TEST(ParseOptionsTest, BadCommandLinesNameOptionAndValue) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=3"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"scene.scn"}, "unexpected argument 'scene.scn'"},
      {{"--headless", "-"}, "unexpected argument '-'"},
      {{"--scene"}, "--scene: missing value SCENE"},
      {{"--scene", "--headless"}, "--scene: missing value SCENE"},
      {{"--scene="}, "--scene: missing value SCENE"},
      {{"--scene", "-1"}, "--scene: '-1' is not a build index (0 or more) or a scene name"},
      {{"--scene", "99999999999"}, "--scene: '99999999999' is not a build index"},
      {{"--run"}, "--run: missing value FILE"},
      {{"--memory-mb"}, "--memory-mb: missing value N"},
      {{"--os="}, "--os: missing value TEXT"},
      {{"--fixed-hz", "abc"}, "--fixed-hz: 'abc' is not a whole number between 10 and 1000"},
      {{"--fixed-hz=9"}, "--fixed-hz: '9' is not a whole number between 10 and 1000"},
      {{"--fixed-hz=1001"}, "--fixed-hz: '1001' is not"},
      {{"--fixed-hz=60.5"}, "--fixed-hz: '60.5' is not"},
      {{"--fixed-hz=+60"}, "--fixed-hz: '+60' is not"},
      {{"--fixed-hz", "-60"}, "--fixed-hz: '-60' is not"},
      {{"--fixed-hz= 60"}, "--fixed-hz: ' 60' is not"},
      {{"--seed", "4294967296"}, "--seed: '4294967296' is not a whole number between 0 and 4294967295"},
      {{"--seed", "-1"}, "--seed: '-1' is not"},
      {{"--max-seconds", "0"}, "--max-seconds: '0' is not a number of seconds greater than 0"},
      {{"--max-seconds", "1e3"}, "--max-seconds: '1e3' is not"},
      {{"--max-seconds", "inf"}, "--max-seconds: 'inf' is not"},
      {{"--max-seconds", "."}, "--max-seconds: '.' is not"},
      {{"--max-seconds", "1.2.3"}, "--max-seconds: '1.2.3' is not"},
      {{"--ad-seconds=0.0"}, "--ad-seconds: '0.0' is not a number of seconds greater than 0"},
      {{"--profile", "0"}, "--profile: '0' is not"},
      {{"--record-audio", "ride.mp3"}, "--record-audio: 'ride.mp3' does not end in .wav"},
      {{"--screenshot-at", "-1"}, "--screenshot-at: '-1' is not a number of seconds, 0 or more"},
      {{"--screenshot", "a.png", "--headless"}, "--screenshot: a headless run draws nothing to save"},
      {{"--headless", "--screenshot=a.png", "--screenshot-at", "2"}, "--screenshot: a headless run"},
      {{"--ads", "maybe"}, "--ads: 'maybe' is not one of fill, nofill, error"},
      {{"--ads", "Fill"}, "--ads: 'Fill' is not one of"},
      {{"--signed-in", "true"}, "--signed-in: 'true' is not one of yes, no"},
      {{"--consent", "none"}, "--consent: 'none' is not one of required, not-required, obtained, unknown, error"},
      {{"--consent", "required,sideways"}, "--consent: 'sideways' is not one of update-error, load-error, show-error"},
      {{"--consent", "required,"}, "--consent: '' is not one of update-error"},
      {{"--region", "EU"}, "--region: 'EU' is not a region name"},
      {{"--analytics-fault", "all"}, "--analytics-fault: 'all' is not one of none, init, consent-check, dependencies"},
      {{"--window", "800"}, "--window: '800' is not a size WxH"},
      {{"--window", "800x"}, "--window: '800x' is not a size WxH"},
      {{"--window", "x600"}, "--window: 'x600' is not"},
      {{"--window", "0x600"}, "--window: '0x600' is not"},
      {{"--window", "800x600x2"}, "--window: '800x600x2' is not"},
      {{"--window", "800X600"}, "--window: '800X600' is not"},
      {{"--window", "99999x600"}, "--window: '99999x600' is not"},
      {{"--headless=yes"}, "--headless: takes no value (got 'yes')"},
      {{"--offline=1"}, "--offline: takes no value (got '1')"},
      // A replay brings its own scene, seed and inputs.
      {{"--replay", "r.rpl", "--scene", "2"}, "--scene: a replay starts in the scene it names"},
      {{"--replay", "r.rpl", "--seed", "3"}, "--seed: a replay rides with the seed it names"},
      {{"--autopilot", "--replay", "r.rpl"}, "--autopilot: a replay rides its recorded inputs"},
      {{"--replay", "r.rpl", "--record-replay", "s.rpl"}, "--record-replay: a replay ridden again"},
      {{"--pose-hash"}, "--pose-hash: hashes the steps of --record-replay or --replay"},
      {{"--replay-speed", "2"}, "--replay-speed: sets how fast --replay rides; give --replay FILE"},
      {{"--replay", "r.rpl", "--replay-speed", "0.2"}, "--replay-speed: '0.2' is not a speed from 0.25 to 4"},
      {{"--replay", "r.rpl", "--replay-speed", "4.5"}, "--replay-speed: '4.5' is not a speed from 0.25 to 4"},
      {{"--replay", "r.rpl", "--replay-speed", "-1"}, "--replay-speed: '-1' is not a speed"},
      {{"--replay", "r.rpl", "--replay-speed", "fast"}, "--replay-speed: 'fast' is not a speed"},
      {{"--replay", "r.rpl", "--replay-speed", "nan"}, "--replay-speed: 'nan' is not a speed"},
      // The viewer brings its own scene and rides the replay's inputs.
      {{"--watch", "r.rpl", "--replay", "r.rpl"}, "--replay: the viewer plays the replay it watches"},
      {{"--watch", "r.rpl", "--record-replay", "s.rpl"}, "--record-replay: watching a replay records nothing"},
      {{"--watch", "r.rpl", "--scene", "2"}, "--scene: the viewer opens in its own scene"},
      {{"--watch", "r.rpl", "--autopilot"}, "--autopilot: a watched replay rides its recorded inputs"},
      // The first error wins, even when a later argument is also wrong.
      {{"--fixed-hz", "5", "--bogus"}, "--fixed-hz: '5' is not"},
  };
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    OptionsResult result = ParseOptions(args);
    EXPECT_FALSE(result.options);
    EXPECT_FALSE(result.helpRequested);
    EXPECT_THAT(result.error, HasSubstr(expected));
  }
}

TEST(ParseOptionsTest, HelpAndVersionStopParsing) {
  // The first element spells out its type because the loop deduces the list's element type from
  // it; the bare braces after it only convert to that type. In the last list -h ends parsing
  // before --bogus is reached, so no error appears, and the earlier --headless does not produce
  // options either.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--headless", "-h", "--bogus"}}) {
    OptionsResult result = ParseOptions(args);
    EXPECT_TRUE(result.helpRequested);
    EXPECT_FALSE(result.options);
    EXPECT_TRUE(result.error.empty());
  }
  OptionsResult version = ParseOptions(std::vector<std::string>{"--version"});
  EXPECT_TRUE(version.versionRequested);
  EXPECT_FALSE(version.options);
  // Only the prefix is fixed, so the rest of the version text can change without breaking this
  // test.
  EXPECT_THAT(VersionText(), ::testing::StartsWith("airtime "));
  // With a value attached, --help is an error like any other flag, not a help request.
  EXPECT_EQ(ParseOptions(std::vector<std::string>{"--help=1"}).error, "--help: takes no value (got '1')");
}

TEST(ParseOptionsTest, ArgvSkipsProgramName) {
  // The count passed below includes the program name. If it were not skipped, "airtime" would be
  // refused as an unexpected argument, as "scene.scn" is above.
  const char* argv[] = {"airtime", "--headless", "--fixed-hz", "120"};
  OptionsResult result = ParseOptions(4, argv);
  ASSERT_TRUE(result.options) << result.error;
  EXPECT_TRUE(result.options->headless);
  EXPECT_EQ(result.options->fixedHz, 120);
}

TEST(ParseOptionsTest, EveryOptionIsAcceptedAndInTheHelp) {
  const std::vector<std::pair<std::string, std::string>> options{
      {"--headless", ""},
      {"--scene", "1"},
      {"--run", "f"},
      {"--data-dir", "d"},
      {"--seed", "1"},
      {"--fixed-hz", "60"},
      {"--max-seconds", "1"},
      {"--ads", "fill"},
      {"--ad-seconds", "1"},
      {"--signed-in", "yes"},
      {"--consent", "required"},
      {"--region", "cn"},
      {"--analytics-fault", "init"},
      {"--window", "640x480"},
      {"--screenshot", "s.png"},
      {"--screenshot-at", "1"},
      {"--profile", "1"},
      {"--memory-mb", "512"},
      {"--language", "French"},
      {"--platform", "Android"},
      {"--os", "x"},
      {"--offline", ""},
      {"--screen", "640x480"},
      {"--packages", "a"},
      {"--record-replay", "r.rpl"},
      {"--replay", "r.rpl"},
      {"--watch", "r.rpl"},
      {"--help", ""},
      {"-h", ""},
      {"--version", ""},
  };
  std::string help = HelpText();
  for (const auto& [name, value] : options) {
    SCOPED_TRACE(name);
    EXPECT_THAT(help, HasSubstr(name));
    std::vector<std::string> args{name};
    if (!value.empty()) args.push_back(value);
    EXPECT_EQ(ParseOptions(args).error, "");
  }
}

TEST(ParseOptionsTest, AReplayRidesFromAQuarterToFourTimesAsFast) {
  for (const auto& [text, speed] : std::vector<std::pair<std::string, double>>{{"0.25", 0.25}, {"1", 1}, {"4", 4}}) {
    OptionsResult parsed = ParseOptions({"--replay", "r.rpl", "--replay-speed", text});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->replaySpeed, speed) << text;
  }
}

TEST(ParseSceneRefTest, IndexOrName) {
  EXPECT_EQ(ParseSceneRef("4"), (SceneRef{4, ""}));
  EXPECT_EQ(ParseSceneRef("DerbyMode"), (SceneRef{std::nullopt, "DerbyMode"}));
  // A leading digit is not enough to make an index: the whole text has to be a number, otherwise
  // it is taken as a name.
  EXPECT_EQ(ParseSceneRef("2nd level"), (SceneRef{std::nullopt, "2nd level"}));
  EXPECT_FALSE(ParseSceneRef(""));
  // A negative number is refused outright and does not fall back to being a scene name.
  EXPECT_FALSE(ParseSceneRef("-2"));
  // ToString gives back the text that was parsed, for an index as well as for a name.
  EXPECT_EQ(ParseSceneRef("3")->ToString(), "3");
  EXPECT_EQ(ParseSceneRef("FreeMode")->ToString(), "FreeMode");
}

}  // namespace
}  // namespace airtime
