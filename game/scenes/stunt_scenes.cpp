#include "game/scenes/stunt_scenes.h"

#include "game/level/keys_hint.h"
#include "game/level/on_screen_pads.h"
#include "game/scenes/scene_objects.h"
#include "game/scenes/stunt_hud_layout.h"
#include "game/scenes/viewer_scene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/physics/physics_world.h"
#include "engine/tween/spline_mover.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/renderer.h"
#include "engine/ui/text.h"
#include "engine/vehicles/bike_animation_rig.h"
#include "engine/vehicles/bike_autopilot.h"
#include "engine/vehicles/bike_camera_rig.h"
#include "engine/vehicles/bike_controller.h"
#include "engine/vehicles/vehicle_builder.h"
#include "game/art/sound_bike_effects.h"
#include "game/art/sound_cues.h"
#include "game/scenes/menu_scene.h"
#include "game/scenes/second_cues.h"
#include "game/scenes/stunt_courses.h"
#include "game/stunt/autopilot_pace.h"
#include "game/stunt/coin_movement.h"
#include "game/stunt/head_follow.h"
#include "game/stunt/ingame_manager.h"
#include "game/stunt/jump_speed_sign.h"
#include "game/stunt/level_course.h"
#include "game/stunt/levels_handler_new.h"
#include "game/stunt/old_bike_handler.h"
#include "game/stunt/player_script.h"

namespace airtime {

namespace {

using engine::GameObject;
using engine::Handle;

constexpr const char* kMainMenu = "MainMenu";
// Serves both as the registered template name and as PlayerScript's moveCoin, so the two can't
// drift apart.
constexpr const char* kCoinIconTemplate = "CoinIcon";
constexpr float kPathPointReach = 3.0f;

enum class StuntScene { kCareer, kFreeRide, kRacing };

// The time-up panel goes once the rewarded ad has given the time back.
class TimeUpPanelCloser : public engine::Component {
 public:
  Handle<IngameManager> manager;
  void Update() override {
    // Watches the manager's state instead of waiting for a callback, so whatever turns the timer
    // on during an unfinished run closes the panel. An empty handle leaves it open.
    if (manager && manager->useTimer && !manager->GameFinished) gameObject().SetActive(false);
  }
};

// Course files give only the played level; the stand-in levels are all
// built and the manager plays one. Once it has chosen, the others keep their
// roots and records but lose their courses: every object costs, shown or not.
class UnplayedLevelsPruner : public engine::Component {
 public:
  Handle<IngameManager> manager;
  Handle<GameObject> levels;

  void Start() override {
    const LevelDataScript* played = manager ? manager->ActiveRecord() : nullptr;
    // Without a played record there is no telling which course to keep, so nothing is destroyed.
    if (!played || !levels) return;
    for (GameObject* root : levels->children()) {
      if (root == &played->gameObject()) continue;
      // A copy, because destroying a part can change the list of children being walked.
      const std::vector<GameObject*> parts = root->children();
      for (GameObject* part : parts) world().Destroy(*part);
    }
  }
};

using scene_objects::Label;
using scene_objects::Obj;
using scene_objects::SetLayerInChildren;
using scene_objects::Sound;

GameObject& Btn(engine::World& world, std::string name, GameObject* parent, std::function<void()> onClick) {
  GameObject& o = Obj(world, std::move(name), parent);
  o.AddComponent<engine::Button>().AddListener(std::move(onClick));
  return o;
}

// A button that calls an operation of the scene's manager, if the manager is still there.
template <class F>
GameObject& ManagerBtn(engine::World& world, std::string name, GameObject* parent, Handle<IngameManager> manager,
                       F call) {
  return Btn(world, std::move(name), parent, [manager, call] {
    // Resolved at the click, not when the button is made: the lambda holds a handle, so a click
    // after the manager has gone does nothing.
    if (IngameManager* m = manager.Get()) call(*m);
  });
}

// The vehicles layer's bike with the stunt rider on top: rider logic, spline
// mover, speed and completion effects, autopilot and the head's crash test.
GameObject& BuildStuntBike(engine::World& world, int index) {
  engine::PhysicsWorld::Install(world);
  GameObject& bike = engine::BuildBike(world, "bike" + std::to_string(index), {}, {}, StuntBikeSettings(index));
  bike.SetTag("Player");
  auto& look = bike.AddComponent<engine::MeshRenderer>();
  look.size = {0.4f, 1.0f, 2.0f};
  // The tint shifts from blue towards red as the index grows: bike 0 gets 0.2, 0.3, 0.8 and bike 2
  // gets 0.5, 0.3, 0.6.
  look.color = {0.2f + 0.15f * static_cast<float>(index), 0.3f, 0.8f - 0.1f * static_cast<float>(index), 1};
  look.material = BikePaint(world, index);
  auto& mover = bike.AddComponent<engine::SplineMover>();
  // Off from the start, so that it doesn't compete with the controller for the bike's position.
  // PlayerScript gets it as splinee below.
  mover.SetEnabled(false);
  // Asked before the autopilot, which it drives.
  bike.AddComponent<AutopilotPace>();
  bike.AddComponent<engine::BikeAutopilot>();

  // The Character child is optional here: without it rider is null, no HeadFollow is added and
  // PlayerScript gets a null Character.
  GameObject* rider = bike.transform().Find("Character") ? &bike.transform().Find("Character")->gameObject() : nullptr;
  if (rider)
    if (engine::Transform* head = rider->transform().Find("Head")) head->gameObject().AddComponent<HeadFollow>();
  GameObject& boost = Obj(world, "BoostParticles", &bike, false);
  GameObject& effect = Obj(world, "Compparticles", &bike, false);

  auto& riderScript = bike.AddComponent<PlayerScript>();
  riderScript.BikeScript = bike.GetComponent<engine::BikeController>();
  riderScript.Character = rider;
  riderScript.BoostParticles = boost;
  riderScript.Compparticles = effect;
  riderScript.splinee = &mover;
  // A template name, not an object; RegisterStuntScenes has to register it for a coin to be
  // spawned.
  riderScript.moveCoin = kCoinIconTemplate;
  // Path points stand 1 m above the road and the bike's origin is on it: a
  // radius of 1 would only count a point passed dead centre.
  riderScript.DstanceFromPoint = kPathPointReach;
  art::AddBikeSounds(world, bike);
  // Comes last so that the children added above, such as the two effect objects, get the player
  // layer too.
  SetLayerInChildren(bike, StuntManagerBase::kPlayerLayer);
  return bike;
}

GameObject& BuildCoinIcon(engine::World& world) {
  GameObject& coin = world.CreateObject(kCoinIconTemplate);
  coin.AddComponent<engine::Image>().sprite = "coin";
  coin.AddComponent<CoinMovement>();
  auto& chime = coin.AddComponent<engine::AudioSource>();
  chime.clip = "coin";
  // Each spawned coin brings its own chime, so the code that spawns it has no sound to start.
  chime.playOnAwake = true;
  return coin;
}

void BuildStuntScene(engine::World& world, StuntScene kind) {
  engine::PhysicsWorld::Install(world);
  GameObject& rigObject = world.CreateObject("BikeCam");
  auto& rig = rigObject.AddComponent<engine::BikeCameraRig>();
  // Behind and above, so that the bike, the road ahead and the jumps read.
  rig.distance = 7.5f;
  rig.height = 2.6f;
  rig.lookHeight = 1.4f;
  GameObject& camera = Obj(world, "BikeCamera", &rigObject);
  camera.SetTag("MainCamera");
  // A longer lens than the default: the bike reads at a fair size while the camera (the listener) stays back.
  camera.AddComponent<engine::Camera>().fieldOfView = 40;
  GameObject& newBikeCam = Obj(world, "NewBikeViewCam", nullptr, false);
  newBikeCam.AddComponent<engine::Camera>();

  GameObject& levels = world.CreateObject("Levels");
  std::vector<Handle<LevelDataScript>> career;
  std::vector<Handle<LevelDataScript>> racing;
  switch (kind) {
    case StuntScene::kCareer:
      career = BuildStuntLevels(world, LevelSet::kCareer, levels, kCareerStuntLevelCount);
      break;
    case StuntScene::kFreeRide:
      career = BuildStuntLevels(world, LevelSet::kFreeRide, levels, 1);
      break;
    case StuntScene::kRacing:
      racing = BuildStuntLevels(world, LevelSet::kRacing, levels, kRacingStuntLevelCount);
      break;
  }

  // Made before the manager so that its check runs first and the manager spawns the bike it chose.
  LevelsHandlerNew* upgrade = nullptr;
  if (kind == StuntScene::kCareer) upgrade = &world.CreateObject("LevelsHandlerNew").AddComponent<LevelsHandlerNew>();

  GameObject& managerObject = world.CreateObject("IngameManager");
  auto& manager = managerObject.AddComponent<IngameManager>();
  Handle<IngameManager> m(&manager);
  manager.FreeMode = kind == StuntScene::kFreeRide;
  manager.BikeCam = &rig;
  manager.LevlesScript = std::move(career);
  manager.LevlesScriptRacingNew = std::move(racing);
  for (int i = 0; i < kBikeCount; ++i) manager.PlayerVehicles.push_back("bike" + std::to_string(i));
  manager.Rotateskybox = true;
  if (auto* materials = world.GetService<engine::MaterialLibrary>())
    for (const char* sky : {"SkyboxDay", "SkyboxDusk", "SkyboxCloudy"})
      manager.Skyboxes.push_back(materials->Get(sky, "Skybox/Procedural"));
  manager.BackGroundMusic = Sound(world, "BackGroundMusic", &managerObject, "music_stunt", true);
  manager.ButtonClickSound = Sound(world, "ButtonClickSound", &managerObject, "click");
  manager.ButtonBackSound = Sound(world, "ButtonBackSound", &managerObject, "back");

  GameObject& canvas = world.CreateObject("Canvas");
  GameObject& hud = Obj(world, "HUD", &canvas);
  manager.TimeShow = &Label(world, "TimeShow", "00:00", &hud);
  manager.TimeShow->gameObject().AddComponent<ClockPulse>();
  manager.Testing = &Label(world, "Testing", "", &hud);
  if (kind != StuntScene::kFreeRide) {
    engine::Text& sign = Label(world, "JumpSign", "", &hud);
    sign.gameObject().SetActive(false);
    hud.AddComponent<JumpSpeedSign>().label = &sign;
  }
  // A diagnostic: only a debug run shows it.
  const auto* render = world.GetService<engine::RenderSettings>();
  manager.Testing->gameObject().SetActive(render && render->debugHud);

  GameObject& pausePanel = Obj(world, "PausePanel", &canvas, false);
  Handle<GameObject> pause(&pausePanel);
  GameObject& pauseBtn =
      ManagerBtn(world, "PauseBtn", &hud, m, [pause](IngameManager& g) { g.PauseButton(pause.Get()); });
  manager.PauseBtn = pauseBtn;
  GameObject& resetBtn = ManagerBtn(world, "ResetCar", &hud, m, [](IngameManager& g) {
    ++g.world().input().resets;
    g.ResetCar();
  });
  GameObject& controls = Obj(world, "Controls", &hud);
  controls.AddComponent<OnScreenPads>();
  manager.OptionalItems = {pauseBtn, resetBtn, controls};
  manager.SkipButton = ManagerBtn(world, "SkipButton", &hud, m, [](IngameManager& g) { g.SkipBtn(); });
  if (kind == StuntScene::kFreeRide) {
    // The flying coins start at CoinsParent and land on the counter.
    GameObject& coins = Label(world, "Coins", "0", &hud).gameObject();
    coins.transform().SetLocalPosition({-560, 320, 0});
    Obj(world, "CoinsIcon", &coins).AddComponent<engine::Image>().sprite = "coin";
    Label(world, "CoinsCaption", "Coins", &coins);
    Obj(world, "CoinsParent", &hud);
  }
  if (kind == StuntScene::kCareer) {
    GameObject& keysHint = Label(world, "KeysHint", "", &hud).gameObject();
    keysHint.AddComponent<engine::Image>().color = {0.02f, 0.03f, 0.06f, 0.6f};  // legible on a light road
    keysHint.AddComponent<KeysHint>();
  }

  ManagerBtn(world, "ResumeButton", &pausePanel, m, [pause](IngameManager& g) { g.ResumeButton(pause.Get()); });
  ManagerBtn(world, "Pause_RestartLevel", &pausePanel, m, [](IngameManager& g) { g.Pause_RestartLevel(); });
  ManagerBtn(world, "Pause_LoadScene", &pausePanel, m, [](IngameManager& g) { g.Pause_LoadScene(kMainMenu); });

  auto restartAndMenu = [&](GameObject& panel) {
    ManagerBtn(world, "RestartLevel", &panel, m, [](IngameManager& g) { g.RestartLevel(); });
    ManagerBtn(world, "LoadScene", &panel, m, [](IngameManager& g) { g.LoadScene(kMainMenu); });
  };

  GameObject& complete = Obj(world, "MissionCompletePanel", &canvas, false);
  manager.MissionCompletePanel = complete;
  art::AddShowSound(complete, "fanfare");
  GameObject& next = Obj(world, "NextBTN", &complete);
  next.AddComponent<engine::Animator>();
  manager.NextBTN = next;
  ManagerBtn(world, "NextLevel", &next, m, [](IngameManager& g) {
    g.NextLevel();
    g.LoadScene(g.world().activeScene().name);
  });
  restartAndMenu(complete);
  ManagerBtn(world, "RaceGhostBtn", &complete, m, [](IngameManager& g) {
    RaceLastRunAgain(g.world());
    g.RestartLevel();
  });
  Label(world, "CompleteText", "Level complete!", &complete);
  manager.currentPoints = &Label(world, "currentPoints", "0", &complete);
  manager.TotalPoints = &Label(world, "TotalPoints", "0", &complete);
  manager.myad = ManagerBtn(world, "myad", &complete, m, [](IngameManager& g) { g.myAdFunc(); });

  GameObject& fail = Obj(world, "MissionFailPanel", &canvas, false);
  manager.MissionFailPanel = fail;
  art::AddShowSound(fail, "fail");
  Label(world, "FailText", "Level failed", &fail);
  restartAndMenu(fail);

  GameObject& timeUp = Obj(world, "timeFinishedPanel", &canvas, false);
  manager.timeFinishedPanel = timeUp;
  art::AddShowSound(timeUp, "fail");
  timeUp.AddComponent<TimeUpPanelCloser>().manager = m;
  Label(world, "TimeUpText", "Time is up! Watch a video for 40 more seconds?", &timeUp);
  ManagerBtn(world, "ExtraTimeBTN", &timeUp, m, [](IngameManager& g) { g.ExtraTimeBTN(); });
  restartAndMenu(timeUp);

  GameObject& rateUs = Obj(world, "dialogueRateUs", &canvas, false);
  manager.dialogueRateUs = rateUs;
  Label(world, "RateUsText", "Enjoying the ride? Rate us!", &rateUs);
  ManagerBtn(world, "rateUsClick", &rateUs, m, [](IngameManager& g) { g.rateUsClick(); });
  ManagerBtn(world, "notNowClick", &rateUs, m, [](IngameManager& g) { g.notNowClick(); });

  GameObject& oldBike = Obj(world, "oldBikePanel", &canvas, false);
  manager.oldBikePanel = oldBike;
  auto& oldBikeHandler = oldBike.AddComponent<OldBikeHandler>();
  oldBikeHandler.numberOfBikes = kBikeCount - 1;  // the last bike has no next one to show
  Handle<OldBikeHandler> ob(&oldBikeHandler);
  Label(world, "OldBikeText", "Your bike is too old for this level", &oldBike);
  Btn(world, "buyBtnClick", &oldBike, [ob] {
    if (ob) ob->buyBtnClick();
  });
  Btn(world, "rewspawnClick", &oldBike, [ob] {
    if (ob) ob->rewspawnClick();
  });

  GameObject& noReward = Obj(world, "noRewardPanel", &canvas, false);
  manager.noRewardPanel = noReward;
  Handle<GameObject> noRewardHandle(&noReward);
  Label(world, "NoRewardText", "No video available on this device", &noReward);
  ManagerBtn(world, "DeactivatePanel", &noReward, m,
             [noRewardHandle](IngameManager& g) { g.DeactivatePanel(noRewardHandle.Get()); });

  GameObject& loading = Obj(world, "loadingScreen", &canvas, false);
  manager.loadingScreen = loading;
  Label(world, "LoadingText", "Loading...", &loading);

  if (upgrade) {
    upgrade->InGMScript = m;
    upgrade->NewBikeInfoTxt = Label(world, "NewBikeInfoTxt", "New bike unlocked!", &canvas).gameObject();
    upgrade->NewBikeInfoTxt->SetActive(false);
    upgrade->NewBikeViewCam = newBikeCam;
    upgrade->PointsInfoTxt =
        Label(world, "PointsInfoTxt", "Not enough coins for the bike this level needs", &canvas).gameObject();
    upgrade->PointsInfoTxt->SetActive(false);
    GameObject& notice = Obj(world, "BikeUpgradeNotice", &canvas, false);
    ManagerBtn(world, "UnlockNewBikeNow_Click", &notice, m, [](IngameManager& g) { g.UnlockNewBikeNow_Click(); });
    upgrade->toActivate = {notice};
    GameObject& ready = Obj(world, "BikeReadyIcon", &hud);
    ready.AddComponent<engine::Image>().sprite = "ui/bike_ready";
    Label(world, "BikeReadyCaption", "Bike ready", &ready);
    upgrade->objects = {ready};
  }

  // Made after the manager, so it starts once the level is chosen.
  auto& pruner = world.CreateObject("UnplayedLevels").AddComponent<UnplayedLevelsPruner>();
  pruner.manager = m;
  pruner.levels = levels;
}

}  // namespace

engine::BikeSettings StuntBikeSettings(int index) {
  engine::BikeSettings s;
  // An index below 0 counts as the first bike and one past the end as the last. Each step adds 0.3
  // acceleration and 1.0 top speed, so with at least three bikes index 2 gains 0.6 and 2.0 over
  // the defaults.
  const float step = static_cast<float>(std::clamp(index, 0, kBikeCount - 1));
  s.engineAcceleration += 0.3f * step;
  s.maxSpeed += 1.0f * step;
  return s;
}

void BuildCareerStuntScene(engine::World& world) {
  BuildStuntScene(world, StuntScene::kCareer);
  LayOutStuntHud(world);
  AddLevelPageKeys(world);
}
void BuildFreeModeScene(engine::World& world) {
  BuildStuntScene(world, StuntScene::kFreeRide);
  LayOutStuntHud(world);
  AddLevelPageKeys(world);
}
void BuildRacingStuntScene(engine::World& world) {
  BuildStuntScene(world, StuntScene::kRacing);
  LayOutStuntHud(world);
  AddLevelPageKeys(world);
}

void RegisterStuntScenes(engine::World& world) {
  // Each scene is registered under an index and a name. The name is needed as well, because the
  // NextLevel button reloads the active scene by it.
  world.scenes().Register(kCareerSceneIndex, kCareerSceneName, BuildCareerStuntScene);
  world.scenes().Register(kFreeModeSceneIndex, kFreeModeSceneName, BuildFreeModeScene);
  world.scenes().Register(kRacingSetSceneIndex, kRacingSetSceneName, BuildRacingStuntScene);
  // The lambda copies i, as it runs when a bike is spawned, long after this loop has ended.
  for (int i = 0; i < kBikeCount; ++i)
    world.templates().Register("bike" + std::to_string(i),
                               [i](engine::World& w) -> GameObject& { return BuildStuntBike(w, i); });
  world.templates().Register(kCoinIconTemplate, BuildCoinIcon);
}

}  // namespace airtime
