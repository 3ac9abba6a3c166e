#include "app/scenario_runner.h"

#include <cmath>
#include <ostream>

#include <fmt/format.h>

#include "app/json_line.h"
#include "app/live_lines.h"
#include "engine/render/window_loop.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/scenes/game_setup.h"

namespace airtime {
namespace {

engine::VehicleInput ToVehicleInput(ScenarioInput i) {
  switch (i) {
    case ScenarioInput::kThrottle:
      return engine::VehicleInput::kThrottle;
    case ScenarioInput::kBrake:
      return engine::VehicleInput::kBrake;
    case ScenarioInput::kLeft:
      return engine::VehicleInput::kLeft;
    case ScenarioInput::kRight:
      return engine::VehicleInput::kRight;
    case ScenarioInput::kLeanForward:
      return engine::VehicleInput::kLeanForward;
    case ScenarioInput::kLeanBack:
      return engine::VehicleInput::kLeanBack;
  }
  return engine::VehicleInput::kThrottle;
}

// A build index, when given, decides alone and the name is not compared; the name counts only
// without an index.
bool SceneMatches(const engine::ActiveScene& active, const SceneRef& ref) {
  return ref.buildIndex ? active.buildIndex == *ref.buildIndex : active.name == ref.name;
}

std::string DescribeScene(const engine::ActiveScene& s) { return fmt::format("{} '{}'", s.buildIndex, s.name); }

}  // namespace

// Texts come in script order and repeats are kept. A script that failed to parse has no commands
// and so yields an empty list.
std::vector<std::string> ScenarioLogTexts(const ScenarioParseResult& script) {
  std::vector<std::string> texts;
  for (const ScenarioCommand& c : script.commands) {
    if (c.kind == ScenarioCommandKind::kExpectLog) texts.push_back(c.text);
  }
  return texts;
}

std::string ScenarioRunProblem(const ScenarioCommand& c, int width, int height, bool windowed, bool drawsPictures) {
  if (c.kind == ScenarioCommandKind::kTap && (c.x >= static_cast<float>(width) || c.y >= static_cast<float>(height)))
    return fmt::format("tap: ({}, {}) is outside the {}x{} window (--window)", c.x, c.y, width, height);
  if (c.kind == ScenarioCommandKind::kScreenshot && windowed) {
    if (!drawsPictures)
      return fmt::format("screenshot: skipped: this build has no renderer; {} cannot be made", c.file);
    if (std::string problem = engine::ScreenshotPathProblem(c.file); !problem.empty())
      return fmt::format("screenshot: cannot write {}: {}", c.file, problem);
  }
  return {};
}

ScenarioOutcome ScenarioRunner::RunLive(LiveLines& lines, const std::string& fileName) {
  // The window keeps being drawn (and its events heard) while the script's author types; the world stands still.
  auto idle = [this] {
    if (!frontEnd_) return;
    if (!frontEnd_->PollEvents(world_)) world_.RequestQuit();
    frontEnd_->Render(world_);
  };
  auto stop = [this] { return StopRequested() || world_.quitRequested(); };
  std::string text;
  for (;;) {
    const LiveLines::Status status = lines.Next(text, stop, idle, frontEnd_ ? 16 : 100);
    if (status == LiveLines::Status::kEnd || world_.quitRequested()) return {};
    if (status == LiveLines::Status::kStopped) {
      return {false, true, false,
              fmt::format("{}:{}: stopped by a signal before the script's end", fileName, lines.lineNumber() + 1)};
    }
    if (status == LiveLines::Status::kError)
      return {false, false, true, fmt::format("{}:{}: {}", fileName, lines.lineNumber() + 1, lines.error())};
    if (lines.lineNumber() == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);

    ScenarioParseResult parsed;
    parsed.fileName = fileName;
    ParseScenarioLine(text, lines.lineNumber(), parsed);
    if (!parsed.Ok()) {
      std::string errors;
      for (const std::string& e : parsed.errors) errors += (errors.empty() ? "" : "\n") + e;
      return {false, false, true, errors};
    }
    if (parsed.commands.empty()) continue;
    const ScenarioCommand& c = parsed.commands.front();
    if (std::string problem =
            ScenarioRunProblem(c, width_, height_, frontEnd_ || noRenderer_, frontEnd_ && frontEnd_->drawsPictures());
        !problem.empty())
      return {false, false, true, fmt::format("{}:{}: {}", fileName, c.line, problem)};
    if (c.kind == ScenarioCommandKind::kExpectLog) log_.Watch(c.text);
    std::string error = Execute(c);
    out_.flush();
    if (StopRequested()) {
      return {false, true, false,
              fmt::format("{}:{}: {}: stopped by a signal before the script's end", fileName, c.line, c.source)};
    }
    if (!error.empty()) return {false, false, false, fmt::format("{}:{}: {}: {}", fileName, c.line, c.source, error)};
    if (world_.quitRequested()) return {};
  }
}

ScenarioOutcome ScenarioRunner::Run(const ScenarioParseResult& script) {
  for (const ScenarioCommand& c : script.commands) {
    std::string error = Execute(c);
    if (StopRequested()) {
      return {false, true, false,
              fmt::format("{}:{}: {}: stopped by a signal before the script's end", script.fileName, c.line, c.source)};
    }
    if (!error.empty())
      return {false, false, false, fmt::format("{}:{}: {}: {}", script.fileName, c.line, c.source, error)};
    if (world_.quitRequested()) break;
  }
  return {};
}

// The conditions are tested before each step, so a count of 0 does nothing and a quit raised in
// one frame prevents the next.
void ScenarioRunner::RunFrames(int64_t frames) {
  for (int64_t i = 0; i < frames && !world_.quitRequested() && !StopRequested(); ++i) {
    world_.Step();
    if (!frontEnd_) continue;
    // When polling answers false the current frame is still drawn; the loop then ends at its next
    // test.
    if (!frontEnd_->PollEvents(world_)) world_.RequestQuit();
    frontEnd_->Render(world_);
  }
}

engine::InputRouter& ScenarioRunner::Router() {
  if (frontEnd_) return frontEnd_->Router(world_);
  if (!router_) {
    router_ = std::make_unique<engine::InputRouter>(world_);
    router_->SetUi(&headlessUi_);
  }
  return *router_;
}

const engine::UiFrame& ScenarioRunner::CurrentUi() {
  if (frontEnd_) {
    // The window hit-tests what it last drew: draw the world as it is now first.
    frontEnd_->Render(world_);
    return frontEnd_->ui();
  }
  headlessUi_ = engine::LayOutUi(world_, width_, height_, nullptr);
  return headlessUi_;
}

std::string ScenarioRunner::Tap(float x, float y) {
  const engine::UiFrame& ui = CurrentUi();
  if (x >= static_cast<float>(ui.width) || y >= static_cast<float>(ui.height))
    return fmt::format("({}, {}) is outside the {}x{} window", x, y, ui.width, ui.height);
  const engine::UiItem* hit = engine::PressableAt(ui, x, y);
  const engine::UiItem* top = engine::TopmostAt(ui, x, y);
  if (hit)
    engine::LogInfo("tap {} {}: on '{}'", x, y, hit->objectName);
  else if (top)
    engine::LogInfo("tap {} {}: nothing to press under '{}'", x, y, top->objectName);
  else
    engine::LogInfo("tap {} {}: nothing there", x, y);
  engine::InputRouter& router = Router();
  router.PointerDown(ui, x, y);
  router.PointerUp(ui, x, y);
  return {};
}

std::string ScenarioRunner::Execute(const ScenarioCommand& c) {
  engine::ProgressStore& store = Store(world_);
  switch (c.kind) {
    case ScenarioCommandKind::kWait:
      RunFrames(std::llround(c.seconds / world_.time().fixedDeltaTime));
      return {};
    case ScenarioCommandKind::kFrames:
      RunFrames(c.frames);
      return {};
    case ScenarioCommandKind::kLoad: {
      bool ok = c.scene.buildIndex ? world_.LoadScene(*c.scene.buildIndex) : world_.LoadScene(c.scene.name);
      if (!ok) return fmt::format("no scene {} in this build: {}", c.scene.ToString(), world_.scenes().Describe());
      world_.Step();  // the load takes effect at the end of a frame
      return {};
    }
    case ScenarioCommandKind::kClick: {
      std::string why;
      if (!engine::PressButton(world_, c.name, &why)) return why;
      return {};
    }
    case ScenarioCommandKind::kTap:
      return Tap(c.x, c.y);
    case ScenarioCommandKind::kKey:
      CurrentUi();
      Router().KeyDown(c.keyCode);
      Router().KeyUp(c.keyCode);
      return {};
    case ScenarioCommandKind::kHoldKey:
      CurrentUi();
      Router().KeyDown(c.keyCode);
      return {};
    case ScenarioCommandKind::kReleaseKey:
      Router().KeyUp(c.keyCode);
      return {};
    case ScenarioCommandKind::kPress:
    case ScenarioCommandKind::kRelease:
      world_.input().Set(ToVehicleInput(c.input), c.kind == ScenarioCommandKind::kPress);
      return {};
    case ScenarioCommandKind::kAutopilot:
      world_.input().autopilot = c.on;
      return {};
    case ScenarioCommandKind::kPauseApp:
      world_.SetApplicationPaused(true);
      return {};
    case ScenarioCommandKind::kResumeApp:
      world_.SetApplicationPaused(false);
      return {};
    case ScenarioCommandKind::kSet:
      store.SetInt(c.key, c.value);
      return {};
    // Print lines are flushed one by one: a tool reading the pipe sees each as it happens.
    case ScenarioCommandKind::kPrintKeys: {
      JsonLine keys;
      for (auto& [k, v] : store.All()) keys.Field(k, static_cast<long long>(v));
      out_ << JsonLine().Raw("keys", keys.Str()).Str() << std::endl;
      return {};
    }
    case ScenarioCommandKind::kPrintKey: {
      JsonLine line;
      line.Field("key", c.key);
      if (store.HasKey(c.key))
        line.Field("value", static_cast<long long>(store.GetInt(c.key)));
      else
        line.Null("value");
      out_ << line.Str() << std::endl;
      return {};
    }
    case ScenarioCommandKind::kPrintObject: {
      JsonLine line;
      line.Field("object", c.name);
      engine::GameObject* o = world_.Find(c.name);
      if (!o) o = world_.FindIncludingInactive(c.name);
      line.Field("found", o != nullptr);
      if (o) {
        line.Field("active", o->activeInHierarchy()).Field("position", o->transform().position());
        if (auto* t = o->GetComponent<engine::Text>()) line.Field("text", t->text).Field("color", t->color);
        if (auto* img = o->GetComponent<engine::Image>()) line.Field("fill", static_cast<double>(img->fillAmount()));
      }
      out_ << line.Str() << std::endl;
      return {};
    }
    case ScenarioCommandKind::kPrintScene: {
      std::string names = "[";
      bool first = true;
      for (engine::GameObject* root : world_.RootObjects()) {
        std::vector<engine::GameObject*> stack{root};
        while (!stack.empty()) {
          engine::GameObject* o = stack.back();
          stack.pop_back();
          if (!o->activeInHierarchy()) continue;
          names += (first ? "" : ",") + JsonLine::Quote(o->name());
          first = false;
          for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
        }
      }
      names += "]";
      out_ << JsonLine()
                  .Field("scene", world_.activeScene().name)
                  .Field("buildIndex", world_.activeScene().buildIndex)
                  .Raw("objects", names)
                  .Str()
           << std::endl;
      return {};
    }
    case ScenarioCommandKind::kExpectKey: {
      if (!store.HasKey(c.key)) return fmt::format("expected {} = {}, found the key absent", c.key, c.value);
      int32_t v = store.GetInt(c.key);
      if (v != c.value) return fmt::format("expected {} = {}, found {}", c.key, c.value, v);
      return {};
    }
    case ScenarioCommandKind::kExpectActive:
      if (world_.Find(c.name)) return {};
      return world_.FindIncludingInactive(c.name) ? fmt::format("expected '{}' active, found it inactive", c.name)
                                                  : fmt::format("expected '{}' active, found no such object", c.name);
    case ScenarioCommandKind::kExpectInactive:
      if (world_.Find(c.name)) return fmt::format("expected '{}' inactive, found it active", c.name);
      if (!world_.FindIncludingInactive(c.name))
        return fmt::format("expected '{}' inactive, found no such object", c.name);
      return {};
    case ScenarioCommandKind::kExpectText: {
      engine::GameObject* o = world_.Find(c.name);
      if (!o) return fmt::format("expected text \"{}\" on '{}', found no active object of that name", c.text, c.name);
      auto* t = o->GetComponent<engine::Text>();
      if (!t) return fmt::format("expected text \"{}\" on '{}', found no text label on it", c.text, c.name);
      if (t->text != c.text) return fmt::format("expected text \"{}\" on '{}', found \"{}\"", c.text, c.name, t->text);
      return {};
    }
    case ScenarioCommandKind::kExpectScene:
      if (SceneMatches(world_.activeScene(), c.scene)) return {};
      return fmt::format("expected scene {}, found {}", c.scene.ToString(), DescribeScene(world_.activeScene()));
    case ScenarioCommandKind::kExpectLog:
      if (log_.Seen(c.text)) return {};
      return fmt::format("expected a log line containing \"{}\", found none", c.text);
    case ScenarioCommandKind::kScreenshot:
      if (!frontEnd_) {
        engine::LogInfo("screenshot {} skipped: headless run", c.file);
        return {};
      }
      frontEnd_->CaptureNextFrame();
      frontEnd_->Render(world_);
      if (!frontEnd_->SaveScreenshot(c.file)) return fmt::format("could not write the screenshot {}", c.file);
      return {};
  }
  return "unknown command";
}

}  // namespace airtime
