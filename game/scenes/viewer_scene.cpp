#include "game/scenes/viewer_scene.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/store/memory_store.h"
#include "engine/ui/button.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/menu/replays_page.h"
#include "game/progress/progress_keys.h"
#include "game/progress/world_services.h"
#include "game/replay/run_recorder.h"
#include "game/scenes/game_setup.h"
#include "game/scenes/scene_objects.h"
#include "game/scenes/scene_table.h"
#include "game/viewer/replay_viewer.h"

namespace airtime {
namespace {

using engine::GameObject;
using engine::UiPoint;
using engine::World;
using scene_objects::Obj;
using namespace engine::anchors;  // NOLINT(google-build-using-namespace)

constexpr engine::Color kBarColor{0.05f, 0.06f, 0.1f, 0.82f};
constexpr engine::Color kButtonColor{0.16f, 0.36f, 0.66f, 0.95f};
constexpr engine::Color kTrackColor{0.25f, 0.27f, 0.32f, 1};
constexpr engine::Color kFillColor{0.95f, 0.62f, 0.12f, 1};

engine::Text& Label(World& world, std::string name, std::string text, GameObject* parent, int fontSize = 24) {
  engine::Text& label = scene_objects::Label(world, std::move(name), std::move(text), parent);
  label.fontSize = fontSize;
  return label;
}

engine::Button& Btn(World& world, std::string name, GameObject* parent, std::string caption, UiPoint anchor,
                    UiPoint size, UiPoint position, engine::Text** captionOut = nullptr) {
  GameObject& o = Obj(world, name, parent);
  engine::RectOf(o).Place(anchor, size, position);
  auto& image = o.AddComponent<engine::Image>();
  image.sprite = "ui/button";
  image.color = kButtonColor;
  auto& button = o.AddComponent<engine::Button>();
  engine::Text& label = Label(world, name + " Label", std::move(caption), &o, 22);
  if (captionOut) *captionOut = &label;
  return button;
}

void BuildViewer(World& world) {
  GameObject& root = Obj(world, "ReplayViewerRoot", nullptr);
  GameObject& page = Obj(world, "ReplayViewerPage", &root);
  engine::RectOf(page).Stretch();
  auto& viewer = page.AddComponent<ReplayViewer>();
  viewer.onExit = [&world] { world.LoadScene(kMainMenuName); };

  Btn(world, "ReplayBackBtn", &page, "Back", kTopLeft, {150, 56}, {95, 48}).AddListener([&viewer] { viewer.Exit(); });
  engine::Text& title = Label(world, "ReplayTitle", "", &page, 26);
  engine::RectOf(title.gameObject()).Place(kTop, {760, 44}, {0, 48});

  GameObject& bar = Obj(world, "ReplayControls", &page);
  engine::RectOf(bar).Place(kBottom, {1280, 150}, {0, -75});
  bar.AddComponent<engine::Image>().color = kBarColor;

  GameObject& track = Obj(world, "ReplayTimeline", &bar);
  engine::RectOf(track).Place(kTop, {1180, 28}, {0, 30});
  track.AddComponent<engine::Image>().color = kTrackColor;
  viewer.timeline = &track.AddComponent<engine::HoldButton>();
  GameObject& fill = Obj(world, "ReplayTimelineFill", &track);
  engine::RectOf(fill).Stretch();
  auto& fillImage = fill.AddComponent<engine::Image>();
  fillImage.color = kFillColor;
  fillImage.catchesPointer = false;
  fillImage.SetFillAmount(0);
  viewer.timelineFill = &fillImage;
  GameObject& head = Obj(world, "ReplayPlayhead", &track);
  engine::RectTransform& headRect = engine::RectOf(head);
  headRect.anchorMin = {0, 0};
  headRect.anchorMax = {0, 1};
  headRect.offsetMin = {-4, -10};
  headRect.offsetMax = {4, 10};
  auto& headImage = head.AddComponent<engine::Image>();
  headImage.catchesPointer = false;
  viewer.playhead = &headImage;

  engine::Text& time = Label(world, "ReplayTime", "", &bar, 24);
  engine::RectOf(time.gameObject()).Place(kBottomLeft, {250, 50}, {165, -45});
  viewer.timeText = &time;
  const float row = -45;
  Btn(world, "ReplayFrameBackBtn", &bar, "< Step", kBottom, {120, 56}, {-300, row}).AddListener([&viewer] {
    viewer.StepBack();
  });
  engine::Text* playCaption = nullptr;
  Btn(world, "ReplayPlayBtn", &bar, "Pause", kBottom, {140, 56}, {-160, row}, &playCaption).AddListener([&viewer] {
    viewer.TogglePlay();
  });
  viewer.playText = playCaption;
  Btn(world, "ReplayFrameForwardBtn", &bar, "Step >", kBottom, {120, 56}, {-20, row}).AddListener([&viewer] {
    viewer.StepForward();
  });
  Btn(world, "ReplaySlowerBtn", &bar, "-", kBottom, {56, 56}, {110, row}).AddListener([&viewer] { viewer.Slower(); });
  engine::Text& speed = Label(world, "ReplaySpeed", "", &bar, 24);
  engine::RectOf(speed.gameObject()).Place(kBottom, {90, 50}, {185, row});
  viewer.speedText = &speed;
  Btn(world, "ReplayFasterBtn", &bar, "+", kBottom, {56, 56}, {260, row}).AddListener([&viewer] { viewer.Faster(); });
  engine::Text* cameraCaption = nullptr;
  Btn(world, "ReplayCameraBtn", &bar, "Chase", kBottom, {170, 56}, {400, row}, &cameraCaption).AddListener([&viewer] {
    viewer.NextCamera();
  });
  viewer.cameraText = cameraCaption;
  // The arrows, space and C belong to the viewer; Escape leaves it.
  scene_objects::AddPageKeys(root, {{"ReplayViewerPage", "ReplayBackBtn", false}});

  ReplayToWatch* pending = world.GetService<ReplayToWatch>();
  if (!pending || !pending->replay) {
    engine::LogError("Replay viewer: opened with no replay to watch");
    title.text = "No replay to watch";
    return;
  }
  Replay replay = std::move(*pending->replay);
  pending->replay.reset();
  title.text = fmt::format("{} - {} {}", ReplayLevelName(replay.scene, replay.level), ReplayResultName(replay.result),
                           ReplayClock(replay.timeMs, 1000));
  if (!viewer.Begin(std::move(replay), [&world](const Replay& r) { return MakeReplayWorld(world, r); }))
    title.text = "This replay cannot be ridden here";
}

}  // namespace

void RegisterViewerScene(World& world) { world.scenes().Register(kReplayViewerIndex, kReplayViewerName, BuildViewer); }

void SetReplayToWatch(World& world, Replay replay) {
  if (!world.GetService<ReplayToWatch>()) world.AddService(std::make_unique<ReplayToWatch>());
  world.GetService<ReplayToWatch>()->replay = std::move(replay);
  world.GetService<ReplayToWatch>()->fromReplaysPage = false;
}

void WatchReplay(World& world, Replay replay, bool fromReplaysPage) {
  SetReplayToWatch(world, std::move(replay));
  world.GetService<ReplayToWatch>()->fromReplaysPage = fromReplaysPage;
  world.LoadScene(kReplayViewerName);
}

bool TakeReturnToReplays(World& world) {
  ReplayToWatch* pending = world.GetService<ReplayToWatch>();
  if (!pending || !pending->fromReplaysPage) return false;
  pending->fromReplaysPage = false;
  return true;
}

void RaceReplayLevel(World& world, const Replay& replay) {
  if (RunRecorder* recorder = RunRecorder::Of(world)) recorder->SetNextGhost(replay);
  engine::ProgressStore& store = Store(world);
  if (replay.level > 0) {
    store.SetInt(kCurrentLevel, replay.level);
    store.SetInt(kCurrentLevelRacingNew, replay.level);
  }
  if (!world.LoadScene(replay.scene)) engine::LogError("Replays: the scene '{}' is not in this build", replay.scene);
}

void RaceLastRunAgain(World& world) {
  RunRecorder* recorder = RunRecorder::Of(world);
  if (!recorder || !recorder->lastRun()) {
    engine::LogError("Replays: no run has ended here to race again");
    return;
  }
  recorder->SetNextGhost(*recorder->lastRun());
}

std::unique_ptr<World> MakeReplayWorld(const World& game, const Replay& replay) {
  auto ride = std::make_unique<World>(
      engine::WorldOptions{1.0f / static_cast<float>(std::max<uint32_t>(replay.fixedHz, 1)), replay.seed});
  GameConfig config;
  if (const engine::Device* device = game.GetService<engine::Device>()) config.device = device->Profile();
  config.store = std::make_unique<engine::MemoryStore>(Store(game).All());
  InstallGame(*ride, std::move(config));
  ride->AddService(std::make_unique<ReplayRide>());
  // Watching a run is no run of the player's.
  if (RunRecorder* recorder = RunRecorder::Of(*ride)) recorder->SetRecording(false);
  engine::ProgressStore& store = Store(*ride);
  store.SetInt(kSelectedVehicle, replay.vehicle);
  if (replay.level > 0) {
    store.SetInt(kCurrentLevel, replay.level);
    store.SetInt(kCurrentLevelRacingNew, replay.level);
  }
  if (!ride->LoadSceneNow(replay.scene)) return nullptr;
  return ride;
}

}  // namespace airtime
