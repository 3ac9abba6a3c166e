// The airtime executable: command line, game set-up, and the headless loop
// or scenario runner. Exit codes: 0 fine, 1 a scenario expectation failed,
// 2 bad command line or script, 3 progress not saved (or the data directory
// is in use by another Airtime).

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/demo_script.h"
#include "app/live_lines.h"
#include "app/options.h"
#include "app/scenario_runner.h"
#include "app/scenario_script.h"
#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/device/device_profile.h"
#include "engine/render/front_end.h"
#include "engine/render/window_loop.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/event_analytics.h"
#include "engine/store/data_dir.h"
#include "engine/store/open_progress_store.h"
#include "engine/ui/material.h"
#include "game/art/game_art.h"
#include "game/progress/progress_keys.h"
#include "game/progress/world_services.h"
#include "game/replay/replay_file.h"
#include "game/replay/replay_library.h"
#include "game/replay/replay_session.h"
#include "game/replay/run_recorder.h"
#include "game/scenes/game_setup.h"
#include "game/scenes/run_probes.h"
#include "game/scenes/viewer_scene.h"

namespace {

// How much of the latest log a live script's `expect log` can look back on.
constexpr size_t kLiveLogKeptBytes = 1 << 20;

// The signal that asked the game to stop, 0 while none has.
std::atomic<int> gStop{0};

// A second Ctrl-C ends the process at once, should the first not be heard.
void OnSignal(int signal) {
  // The signal number is kept, not just a flag, because main derives a scripted run's exit status
  // from it: Ctrl-C (SIGINT, 2) gives 128 + 2 = 130.
  gStop = signal;
  // The default action is restored only for the signal that arrived. After a Ctrl-C, a first
  // SIGTERM still comes through here and replaces the number in gStop.
  std::signal(signal, SIG_DFL);
}

// Only prints and hands back the exit code; it does not end the process. Callers in main must
// write "return Fail(...)", which also lets the objects already built there be destroyed.
int Fail(const std::string& message) {
  std::cerr << "airtime: " << message << "\n";
  return 2;
}

constexpr int kNotSaved = 3;
constexpr uintmax_t kMaxRecordFileBytes = 4u << 20;

// After a run: "progress not saved: KEY and N more" on stderr when some write never reached the store.
bool ReportUnsaved(engine::ProgressStore& store) {
  store.RetryUnsaved();
  const std::vector<std::string> unsaved = store.UnsavedKeys();
  if (unsaved.empty()) return false;
  std::string line = "progress not saved: " + unsaved.front();
  if (unsaved.size() > 1) line += " and " + std::to_string(unsaved.size() - 1) + " more";
  std::cerr << line << "\n";
  engine::LogError("{}", line);
  return true;
}

// kError has no status of its own: it shares kRequired's result, and main expresses the error
// through consent.failure instead. The switch has no default, so a compiler that warns about
// unhandled enumerators can point here when one is added.
engine::ConsentStatus ConsentStatusOf(airtime::ConsentKind kind) {
  switch (kind) {
    case airtime::ConsentKind::kNotRequired:
      return engine::ConsentStatus::kNotRequired;
    case airtime::ConsentKind::kObtained:
      return engine::ConsentStatus::kObtained;
    case airtime::ConsentKind::kUnknown:
      return engine::ConsentStatus::kUnknown;
    case airtime::ConsentKind::kRequired:
    case airtime::ConsentKind::kError:
      break;
  }
  return engine::ConsentStatus::kRequired;
}

// Used for every consent kind except kError, for which main sets the failure itself. For example
// "--consent required,load-error" arrives as kLoad and becomes kFormLoad.
engine::ConsentFailure ConsentFailureOf(airtime::ConsentFailure failure) {
  switch (failure) {
    case airtime::ConsentFailure::kUpdate:
      return engine::ConsentFailure::kInfoUpdate;
    case airtime::ConsentFailure::kLoad:
      return engine::ConsentFailure::kFormLoad;
    case airtime::ConsentFailure::kShow:
      return engine::ConsentFailure::kFormShow;
    case airtime::ConsentFailure::kNone:
      break;
  }
  return engine::ConsentFailure::kNone;
}

engine::AnalyticsFault AnalyticsFaultOf(airtime::AnalyticsFault fault) {
  switch (fault) {
    case airtime::AnalyticsFault::kInit:
      return engine::AnalyticsFault::kInitialize;
    case airtime::AnalyticsFault::kConsentCheck:
      return engine::AnalyticsFault::kConsentCheck;
    case airtime::AnalyticsFault::kDependencies:
      return engine::AnalyticsFault::kDependencies;
    case airtime::AnalyticsFault::kNone:
      break;
  }
  return engine::AnalyticsFault::kNone;
}

// A replay's script watches the ride; anything that would steer it or change the game is refused.
bool WatchesOnly(airtime::ScenarioCommandKind kind) {
  using K = airtime::ScenarioCommandKind;
  switch (kind) {
    case K::kWait:
    case K::kFrames:
    case K::kPrintKeys:
    case K::kPrintKey:
    case K::kPrintObject:
    case K::kPrintScene:
    case K::kExpectKey:
    case K::kExpectActive:
    case K::kExpectInactive:
    case K::kExpectText:
    case K::kExpectScene:
    case K::kExpectLog:
    case K::kScreenshot:
      return true;
    default:
      return false;
  }
}

// Writes the recording at every exit of a run that asked for one, and logs the pose hash.
struct ReplayOutput {
  airtime::ReplaySession session;
  std::optional<std::filesystem::path> file;
  bool hash = false;
  engine::World* world = nullptr;
  ~ReplayOutput() {
    if (!file && !hash) return;
    airtime::Replay replay = session.Finish();
    if (world && !session.ended()) TakeTheRun(replay);
    if (hash) engine::LogInfo("Replay poses: hash {:016x} over {} steps", session.poseHash(), session.steps());
    if (!file) return;
    if (std::string error = airtime::SaveReplayFile(*file, replay); !error.empty()) {
      std::cerr << "airtime: replay not saved: " << error << "\n";
      engine::LogError("Replay not saved: {}", error);
    } else {
      engine::LogInfo("Replay saved: {} ({} steps, {} input runs, {})", file->string(), replay.Steps(),
                      replay.runs.size(),
                      replay.result == airtime::ReplayResult::kFinished ? "finished"
                      : replay.result == airtime::ReplayResult::kFailed ? "failed"
                                                                        : "unfinished");
    }
  }
  // The game's own record of the level's run: its level, result, level time, checkpoints and poses.
  void TakeTheRun(airtime::Replay& replay) const {
    const airtime::RunRecorder* recorder = airtime::RunRecorder::Of(*world);
    std::optional<airtime::Replay> run = recorder ? recorder->Snapshot() : std::nullopt;
    if (!run || run->scene != replay.scene) return;
    replay.level = run->level;
    replay.result = run->result;
    replay.timeMs = run->timeMs;
    replay.date = run->date;
    replay.splitsMs = run->splitsMs;
    replay.poseHz = run->poseHz;
    replay.poses = run->poses;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write must fail (and be reported unsaved), not end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  airtime::OptionsResult parsed = airtime::ParseOptions(argc, argv);
  if (parsed.helpRequested) {
    std::cout << airtime::HelpText();
    return 0;
  }
  if (parsed.versionRequested) {
    std::cout << airtime::VersionText() << "\n";
    return 0;
  }
  if (!parsed.options) return Fail(parsed.error + " (see airtime --help)");
  const airtime::Options& options = *parsed.options;

  // Everything the command line and the script say is checked before the game starts.
  engine::DeviceProfile device = engine::DeviceProfile::Default();
  for (const auto& d : options.deviceOptions)
    if (auto error = engine::ApplyDeviceOption(device, d.option, d.value)) return Fail(*error);

  // `--run -`: the script comes line by line from standard input, each line checked as it arrives.
  const bool live = options.runFile && *options.runFile == "-";
  if (live) {
    if (std::string problem = airtime::LiveInputProblem(STDIN_FILENO); !problem.empty())
      return Fail("--run -: standard input cannot carry a live script: " + problem);
  }
  if (live && options.replay) return Fail("--run -: a replay's script must be a file, checked before the ride");
  std::optional<airtime::Replay> replay;
  if (options.replay) {
    airtime::ReplayDecode decoded = airtime::LoadReplayFile(*options.replay, airtime::BuildPhysicsIdentity());
    if (!decoded.replay) return Fail(decoded.error);
    replay = std::move(decoded.replay);
  }
  std::optional<airtime::Replay> watched;
  if (options.watch) {
    airtime::ReplayDecode decoded = airtime::LoadReplayFile(*options.watch, airtime::BuildPhysicsIdentity());
    if (!decoded.replay) return Fail(decoded.error);
    watched = std::move(decoded.replay);
  }
  std::optional<airtime::ScenarioParseResult> script;
  if (options.runFile && !live) {
    script = airtime::LoadScenarioFile(*options.runFile);
    if (!script->Ok()) {
      for (const auto& e : script->errors) std::cerr << e << "\n";
      return Fail("the scenario script was refused; nothing ran");
    }
    if (replay) {
      for (const airtime::ScenarioCommand& c : script->commands) {
        if (!WatchesOnly(c.kind))
          return Fail(fmt::format("{}:{}: {}: a replay's script may only wait, frames, print, expect and screenshot",
                                  script->fileName, c.line, c.source));
      }
    }
  }

  // A tap outside the window could never land: refused with the script's other mistakes, before anything runs.
  const int windowWidth = options.window ? options.window->width : engine::WindowSettings{}.width;
  const int windowHeight = options.window ? options.window->height : engine::WindowSettings{}.height;
  if (script) {
    for (const airtime::ScenarioCommand& c : script->commands) {
      if (c.kind != airtime::ScenarioCommandKind::kTap) continue;
      if (std::string problem = airtime::ScenarioRunProblem(c, windowWidth, windowHeight, false, false);
          !problem.empty())
        return Fail(fmt::format("{}:{}: {}", script->fileName, c.line, problem));
    }
  }

  const std::filesystem::path dataDir = options.dataDir ? *options.dataDir : engine::DefaultDataDir();
  // Before anything in the folder is read or written: two games sharing it would undo each other.
  engine::DataDirLock dataLock(dataDir);
  if (dataLock.state() == engine::DataDirLock::State::kBusy) {
    std::cerr << "airtime: another Airtime is using " << dataDir.string() << "\n";
    return kNotSaved;
  }
  // Records grow with every run; at launch (never mid-run, so a run's records stay whole) one over the
  // limit becomes NAME.1.
  std::vector<std::string> rotateErrors;
  for (std::string_view name :
       {std::string_view("airtime.log"), engine::EventAnalytics::kFileName, engine::AdsSdk::kRequestsFileName}) {
    if (std::string error = engine::RotateIfOver(dataDir / name, kMaxRecordFileBytes); !error.empty())
      rotateErrors.push_back(std::string(name) + ": " + error);
  }
  engine::InitLogging({dataDir / "airtime.log", true});
  for (const std::string& error : rotateErrors) engine::LogError("Data directory {}: {}", dataDir.string(), error);
  if (dataLock.state() == engine::DataDirLock::State::kUnlocked) {
    engine::LogError("Data directory {}: {}; starting without a lock on it", dataDir.string(), dataLock.error());
  } else {
    if (!dataLock.error().empty()) engine::LogError("Data directory {}: {}", dataDir.string(), dataLock.error());
    if (int stale = engine::RemoveStaleTempFiles(dataDir); stale > 0)
      engine::LogInfo("Data directory {}: removed {} temporary file(s) an earlier run left", dataDir.string(), stale);
    if (int stale = airtime::ReplayLibrary(dataDir).RemoveStaleTemporaries(); stale > 0)
      engine::LogInfo("Replays: removed {} temporary file(s) a save cut short left", stale);
  }
  // Attached before the game starts so `expect log` sees start-up lines too.
  // A live script names its texts as it goes: the latest lines are kept for them.
  std::unique_ptr<engine::LogWatch> logWatch;
  if (script) logWatch = std::make_unique<engine::LogWatch>(airtime::ScenarioLogTexts(*script));
  if (live) logWatch = std::make_unique<engine::LogWatch>(std::vector<std::string>{}, kLiveLogKeptBytes);

  const uint64_t seed = replay ? replay->seed : options.seed ? *options.seed : std::random_device{}();
  const int fixedHz = replay ? static_cast<int>(replay->fixedHz) : options.fixedHz;
  engine::LogInfo("Airtime starting: data in {}, seed {}", dataDir.string(), seed);

  engine::World world(engine::WorldOptions{1.0f / static_cast<float>(fixedHz), seed});
  airtime::GameConfig config;
  config.device = device;
  config.store = engine::OpenProgressStore(dataDir / engine::kProgressFileName);
  config.dataDir = dataDir;
  // Only a player's windowed run opens a browser; headless and scripted runs log the address.
  if (!options.headless && !options.runFile) config.urlOpener = engine::OpenWithXdgOpen;
  config.ads.outcome = options.ads == airtime::AdsMode::kFill     ? engine::AdsOutcome::kFill
                       : options.ads == airtime::AdsMode::kNoFill ? engine::AdsOutcome::kNoFill
                                                                  : engine::AdsOutcome::kError;
  config.ads.adSeconds = options.adSeconds;
  config.gamesSignedIn = options.signedIn;
  config.consent.status = ConsentStatusOf(options.consent);
  config.consent.failure = options.consent == airtime::ConsentKind::kError ? engine::ConsentFailure::kInfoUpdate
                                                                           : ConsentFailureOf(options.consentFailure);
  config.analytics.region = options.region;
  config.analytics.fault = AnalyticsFaultOf(options.analyticsFault);
  // Headless runs are silent unless they record; a recording is mixed offline, never heard.
  if (options.recordAudio) {
    config.audio = engine::AudioMixerOptions::Loopback(48000, *options.recordAudio);
  } else if (options.mute) {
    config.audio = engine::AudioMixerOptions::Silent("muted (--mute)");
  } else if (options.headless) {
    config.audio = engine::AudioMixerOptions::Silent("headless run");
  } else {
    config.audio = engine::AudioMixerOptions::Device();
  }
  airtime::InstallGame(world, std::move(config));
  world.input().autopilot = options.autopilot;
  engine::ProgressStore& store = airtime::Store(world);
  if (auto* recorder = airtime::RunRecorder::Of(world)) {
    recorder->SetSeed(seed);
    // Riding a replay is watching a run, not a run of the player's.
    recorder->SetRecording(!replay);
  }
  // The replay's vehicle and level ride it; the player's choices are theirs again at exit.
  struct KeyRestore {
    engine::ProgressStore* store = nullptr;
    std::vector<std::pair<std::string, int32_t>> values;
    ~KeyRestore() {
      for (const auto& [key, value] : values) store->SetInt(key, value);
    }
  } keyRestore{&store, {}};
  auto rideWith = [&](std::string_view key, int32_t value) {
    if (key.empty() || store.GetInt(key, 0) == value) return;
    keyRestore.values.emplace_back(std::string(key), store.GetInt(key, 0));
    store.SetInt(key, value);
  };
  if (replay) {
    rideWith(airtime::kSelectedVehicle, replay->vehicle);
    if (replay->level > 0) rideWith(airtime::RunLevelKey(replay->scene), replay->level);
  }
  if (auto* render = world.GetService<engine::RenderSettings>()) render->debugHud = options.debugHud;

  bool started = true;
  if (replay) {
    started = world.LoadSceneNow(replay->scene);
    if (!started) return Fail(options.replay->string() + ": its scene '" + replay->scene + "' is not in this build");
    engine::LogInfo("Replay {}: scene '{}', seed {}, {} steps", options.replay->string(), replay->scene, replay->seed,
                    replay->Steps());
  } else if (watched) {
    airtime::SetReplayToWatch(world, std::move(*watched));
    started = world.LoadSceneNow(airtime::kReplayViewerName);
  } else if (options.scene) {
    started = options.scene->buildIndex ? world.LoadSceneNow(*options.scene->buildIndex)
                                        : world.LoadSceneNow(options.scene->name);
  } else {
    started = world.LoadSceneNow(0);
  }
  if (!started)
    return Fail("--scene " + options.scene->ToString() + ": no such scene in this build: " + world.scenes().Describe());

  ReplayOutput replayOutput;
  replayOutput.hash = options.poseHash;
  replayOutput.session.SetHashPoses(options.poseHash);
  if (replay) {
    replayOutput.session.Play(world, *replay, !options.runFile);
  } else if (options.recordReplay) {
    replayOutput.file = options.recordReplay;
    replayOutput.world = &world;
    airtime::Replay header;
    header.physicsIdentity = airtime::BuildPhysicsIdentity();
    header.scene = world.activeScene().name;
    header.vehicle = store.GetInt(airtime::kSelectedVehicle, 0);
    header.seed = seed;
    header.fixedHz = static_cast<uint32_t>(fixedHz);
    replayOutput.session.Record(world, std::move(header));
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  // Windowed: OGRE when the build has it; --headless never touches it.
  std::unique_ptr<engine::FrontEnd> frontEnd;
  std::vector<engine::ScheduledScreenshot> shots;
  if (!options.headless) {
    std::string planError;
    auto planned = engine::PlanScreenshots(options.screenshots, options.screenshotAt, &planError);
    if (!planned) return Fail(planError);
    shots = std::move(*planned);
    frontEnd = engine::CreateWindowFrontEnd();
    const bool drawsPictures = frontEnd->drawsPictures();
    // A picture asked for and never made is no success.
    if (!drawsPictures && !options.screenshots.empty())
      return Fail("--screenshot " + options.screenshots.front().string() +
                  ": skipped: this build has no renderer (see the log); no picture can be made");
    if (!drawsPictures && options.profileSeconds) return Fail("--profile: this build has no renderer to profile");
    if (script) {
      for (const airtime::ScenarioCommand& c : script->commands) {
        if (std::string problem = airtime::ScenarioRunProblem(c, windowWidth, windowHeight, true, drawsPictures);
            !problem.empty())
          return Fail(fmt::format("{}:{}: {}", script->fileName, c.line, problem));
      }
    }
    if (!drawsPictures) {
      // Waiting in real time on a window nobody can see helps no one: the headless demo, or the script, runs.
      engine::LogInfo("No window: this build has no renderer; {}",
                      options.runFile ? "the script runs headless" : "running the headless demo instead");
      frontEnd.reset();
      if (!options.runFile) {
        script = airtime::ParseScenario(airtime::DemoScript(), airtime::kDemoScriptName);
        logWatch = std::make_unique<engine::LogWatch>(airtime::ScenarioLogTexts(*script));
      }
    }
  }
  if (frontEnd) {
    engine::WindowSettings window;
    if (options.window) {
      window.width = options.window->width;
      window.height = options.window->height;
    }
    window.vsync = !options.profileSeconds;
    window.cacheDir = dataDir / "cache";
    // Mesa maps its shader cache files: on a disk that cannot take writes (a full one) touching them
    // ends the process with SIGBUS, so without a saving store the cache stays off.
    if (!world.GetService<engine::ProgressStore>()->Saving()) setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    frontEnd->SetArt(airtime::CreateGameArt());
    if (!frontEnd->Open(window)) return Fail("cannot open the game window (see the log); --headless runs without one");
    if (!script && !live) {
      engine::WindowLoopOptions loop;
      loop.screenshots = shots;
      loop.profileSeconds = options.profileSeconds;
      // On the autopilot the profile measures the play, not a race's lights or the derby's countdown.
      if (options.autopilot) loop.profileFrom = [&world] { return airtime::PlayUnderway(world); };
      loop.maxSeconds = options.maxSeconds;
      if (options.replaySpeed) loop.speed = *options.replaySpeed;
      loop.stopRequested = [] { return gStop.load() != 0; };
      engine::WindowLoopResult result = engine::RunWindowLoop(world, *frontEnd, loop);
      if (result.profile) {
        std::cout << engine::FormatProfile(*result.profile) << "\n";
        engine::LogInfo("{}", engine::FormatProfile(*result.profile));
      }
      engine::LogInfo("Airtime stopped after {} frames, {:.1f} s of game time", result.frames,
                      world.time().unscaledTime);
      return result.screenshotsSaved ? 0 : Fail("a screenshot could not be written (see the log)");
    }
  }

  if (script || live) {
    airtime::ScenarioRunner runner(world, std::cout, *logWatch);
    runner.SetFrontEnd(frontEnd.get());
    runner.SetWindowSize(windowWidth, windowHeight);
    runner.SetStopRequested([] { return gStop.load() != 0; });
    if (!options.headless && !frontEnd) runner.SetNoRenderer();
    airtime::ScenarioOutcome outcome;
    if (live) {
      airtime::LiveLines lines(STDIN_FILENO, airtime::kMaxScenarioLineBytes, airtime::kMaxScenarioFileBytes);
      outcome = runner.RunLive(lines, "stdin");
    } else {
      outcome = runner.Run(*script);
    }
    const bool unsaved = ReportUnsaved(*world.GetService<engine::ProgressStore>());
    if (!outcome.ok) {
      std::cerr << outcome.error << "\n";
      if (outcome.badInput) return Fail("the live script was refused at that line; what came before it ran");
      // A stopped run exits as the shell reports a process its signal ended: 128 + the signal.
      return outcome.stopped ? 128 + gStop.load() : 1;
    }
    return unsaved ? kNotSaved : 0;
  }

  // Headless: the fixed step as fast as the machine allows, no sleeping.
  const double limit = options.maxSeconds.value_or(-1);
  while (gStop == 0 && !world.quitRequested() && (limit < 0 || world.time().unscaledTime < limit)) world.Step();
  engine::LogInfo("Airtime stopped after {:.1f} s of game time", world.time().unscaledTime);
  return ReportUnsaved(*world.GetService<engine::ProgressStore>()) ? kNotSaved : 0;
}
