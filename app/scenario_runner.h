#pragma once
// Runs a validated scenario script against a running game, headless.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/scenario_script.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/front_end.h"
#include "engine/render/input_router.h"

namespace airtime {

struct ScenarioOutcome {
  bool ok = true;
  bool stopped = false;   // a stop was requested (a signal) before the script's end
  bool badInput = false;  // a live line was refused (exit code 2, as a refused script)
  std::string error;      // "FILE:LINE: what was expected, what was found", or where it stopped
};

// The texts a script's `expect log` commands look for.
std::vector<std::string> ScenarioLogTexts(const ScenarioParseResult& script);

// What makes a valid command impossible in this run (a tap outside the window, a screenshot that could not be
// written, or asked of a build that draws nothing); empty when it can run. `windowed`: the run has a window
// front end, `drawsPictures`: that front end makes pictures.
std::string ScenarioRunProblem(const ScenarioCommand& c, int width, int height, bool windowed, bool drawsPictures);

class LiveLines;

class ScenarioRunner {
 public:
  // `out` receives the JSON lines of the print commands; `log` watches, since start-up, for the
  // texts of the script's `expect log` commands (ScenarioLogTexts).
  ScenarioRunner(engine::World& world, std::ostream& out, engine::LogWatch& log)
      : world_(world), out_(out), log_(log) {}
  // Windowed runs: every frame is drawn, `screenshot` saves a picture, and taps and keys go through the
  // window's own input router. Null: headless.
  void SetFrontEnd(engine::FrontEnd* frontEnd) { frontEnd_ = frontEnd; }
  // The window size a headless run lays its UI out at for `tap`.
  void SetWindowSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  // A windowed run whose build draws nothing: a `screenshot` line is refused, not skipped.
  void SetNoRenderer() { noRenderer_ = true; }
  // Asked between frames and commands; true ends the run where it is (Ctrl-C, SIGTERM).
  void SetStopRequested(std::function<bool()> stopRequested) { stopRequested_ = std::move(stopRequested); }
  // Runs every command in order; stops at the first failure.
  ScenarioOutcome Run(const ScenarioParseResult& script);
  // Checks and runs each line as it arrives, until the end of input, a refused line or a failure. Between lines
  // the world waits; a window stays drawn.
  ScenarioOutcome RunLive(LiveLines& lines, const std::string& fileName);

 private:
  // Empty when the command succeeded, else what went wrong.
  std::string Execute(const ScenarioCommand& c);
  void RunFrames(int64_t frames);
  engine::InputRouter& Router();
  std::string Tap(float x, float y);
  // The UI as a player sees it now, for the router's hit tests.
  const engine::UiFrame& CurrentUi();
  bool StopRequested() const { return stopRequested_ && stopRequested_(); }

  engine::World& world_;
  std::ostream& out_;
  engine::LogWatch& log_;
  engine::FrontEnd* frontEnd_ = nullptr;
  bool noRenderer_ = false;
  int width_ = 1280;
  int height_ = 720;
  std::unique_ptr<engine::InputRouter> router_;  // headless runs' own
  engine::UiFrame headlessUi_;
  std::function<bool()> stopRequested_;
};

}  // namespace airtime
