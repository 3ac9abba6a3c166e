#include "game/derby/derby_mode_igm.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/car_controller.h"
#include "engine/vehicles/car_controller_settings.h"
#include "game/ads/ads_caller_manager.h"
#include "game/derby/ai_derby_script.h"
#include "game/derby/follow_target.h"
#include "game/level/level_screen.h"
#include "game/progress/progress_keys.h"
#include "game/progress/progress_rules.h"
#include "game/progress/world_services.h"

namespace airtime {

namespace {
constexpr float kCountdownStep = 1;
constexpr float kLevelCompleteDelay = 3;
constexpr float kMissionFailDelay = 1.5f;
constexpr float kHideTextDelay = 2;
constexpr float kCrackSeconds = 1;
constexpr float kRedBelowSeconds = 15;

// Gives null both for an empty handle and for a car without a rigid body, so callers need one
// check.
engine::RigidBody* BodyOf(const engine::Handle<engine::GameObject>& car) {
  return car ? car->GetComponent<engine::RigidBody>() : nullptr;
}

// Locks or frees a car in two ways, since cutting the controls alone would still let the body roll
// along Z. Releasing sets the constraints to None, which replaces the whole set rather than
// lifting just the Z lock.
void Hold(engine::GameObject& car, bool held) {
  if (auto* controller = car.GetComponent<engine::CarController>()) controller->canControl = !held;
  if (auto* rb = car.GetComponent<engine::RigidBody>())
    rb->SetConstraints(held ? engine::RigidbodyConstraints::FreezePositionZ : engine::RigidbodyConstraints::None);
}
}  // namespace

// --- scene start ---------------------------------------------------------------------

void DerbyModeIGM::Start() {
  world().SetTimeScale(1);
  SetListenerVolume(1);
  // Passing false turns ignoring off, so the player and the opponents do collide; the derby
  // depends on those hits.
  if (auto* physics = engine::PhysicsWorld::Of(world()))
    physics->IgnoreLayerCollision(kPlayerLayer, kOpponentLayer, false);
  auto* render = world().GetService<engine::RenderSettings>();
  if (Skyboxes.empty()) {
    engine::LogError("DerbyModeIGM: no skyboxes to pick from; the scene keeps its skybox");
  } else if (render) {
    render->skybox = Skyboxes[static_cast<size_t>(world().random().Range(0, static_cast<int>(Skyboxes.size())))];
  }
  // Taken from the render settings rather than from the pick, so Update can also rotate the
  // scene's own skybox when the list is empty.
  currentSkybox_ = render ? render->skybox : nullptr;
  // The order of these steps matters. SetControls may switch the wheel on, so HideObjects has to
  // come later to switch it off until the release. setEnviornment finds the record and spawnPoint_
  // that both spawn steps need, the player must exist before the opponents take it as their chase
  // target, and the cars-left text needs AICar filled.
  SetControls();
  setEnviornment();
  SpawnPlayerVehicle();
  SpawnOpponentVehicle();
  UpdateTotalCarsLeft();
  UpdateChancesLeft();
  HideObjects();
  CheckSound();
  StartChasing();
  SetActive(MissionFailPanel, false);
}

void DerbyModeIGM::SetControls() {
  auto& settings = engine::CarControllerSettings::Of(world());
  // 1 selects the wheel and 2 selects tilt; 0, the default, and other values leave both flags off.
  const int32_t controls = Store(world()).GetInt(kControls, 0);
  if (controls == 1) {
    settings.useTiltSteering = false;
    settings.useSteeringWheel = true;
    useSteeringWheel_ = true;
  } else {
    settings.useSteeringWheel = false;
    settings.useTiltSteering = controls == 2;
    useSteeringWheel_ = false;
  }
}

// Both the range check and an empty handle lead to null, so callers test the result instead of
// currentLevel.
LevelDataDerbyModeScript* DerbyModeIGM::ActiveRecord() const {
  if (currentLevel < 0 || static_cast<size_t>(currentLevel) >= LevlesScript.size()) return nullptr;
  return LevlesScript[static_cast<size_t>(currentLevel)].Get();
}

void DerbyModeIGM::setEnviornment() {
  const int32_t stored = Store(world()).GetInt(kCurrentLevel, 0);
  currentLevel = stored;
  if (!ActiveRecord() || stored < 1) {
    if (LevlesScript.size() < 2)
      engine::LogError("DerbyModeIGM: \"CurrentLevel\" {} asked for, but the scene has no arenas", stored);
    else
      engine::LogError("DerbyModeIGM: \"CurrentLevel\" {} has no arena; the scene has arenas 1 to {}; playing arena 1",
                       stored, LevlesScript.size() - 1);
    currentLevel = 1;
  }
  LevelDataDerbyModeScript* record = ActiveRecord();
  if (!record) return;
  record->gameObject().SetActive(true);
  spawnPoint_ = record->spawnPoint.empty() ? engine::Handle<engine::GameObject>() : record->spawnPoint.front();
  timer = record->LevelTimer;
  // The clock shows the level's time from the start, not 00:00 until the release.
  if (TimeShow) ShowCountdown(*TimeShow, static_cast<int>(timer) / 60, static_cast<int>(timer) % 60);
  if (enviornmentMaterial.empty()) {
    engine::LogError("DerbyModeIGM: no arena materials to pick from; the arena keeps its look");
  } else {
    rand_ = world().random().Range(0, static_cast<int>(enviornmentMaterial.size()));
    const int n = record->enviornmentno;
    if (n < 0 || static_cast<size_t>(n) >= enviornmentMeshRenderer.size() || !enviornmentMeshRenderer[n])
      engine::LogError("DerbyModeIGM: arena {} re-skins renderer {}, but the scene has {} arena renderers",
                       currentLevel, n, enviornmentMeshRenderer.size());
    else
      enviornmentMeshRenderer[static_cast<size_t>(n)]->material = enviornmentMaterial[static_cast<size_t>(rand_)];
  }
  respawingtime_ = record->respawningTime;
}

void DerbyModeIGM::SpawnPlayerVehicle() {
  if (PlayerVehicles.empty()) {
    engine::LogError("DerbyModeIGM: the scene has no player car templates; no car spawned");
    return;
  }
  int32_t selected = Store(world()).GetInt(kSelectedVehicle, 0);
  if (selected < 0 || static_cast<size_t>(selected) >= PlayerVehicles.size()) {
    engine::LogError("DerbyModeIGM: \"SelectedVehicle\" {} has no car template (0 to {}); spawning car 0", selected,
                     PlayerVehicles.size() - 1);
    selected = 0;
  }
  // Without a spawn point the car is still created, at the default position and rotation.
  engine::Vec3 at;
  engine::Quat rotation;
  if (engine::GameObject* spawn = spawnPoint_.Get()) {
    at = spawn->transform().position();
    rotation = spawn->transform().rotation();
  }
  engine::GameObject* car = world().Instantiate(PlayerVehicles[static_cast<size_t>(selected)], at, rotation);
  if (!car) return;
  car->SetName("Player");
  Player = car;
  if (chaseCamera) {
    // Snap comes after the new target is set, so that the camera starts at this car.
    chaseCamera->playerCar = car;
    chaseCamera->Snap();
  }
  Hold(*car, true);
}

void DerbyModeIGM::SpawnOpponentVehicle() {
  LevelDataDerbyModeScript* record = ActiveRecord();
  if (!record) return;
  const int total = std::max(record->totalAICars, 0);
  // Slots here follow the AI car number, but AICar is packed. If car 1 of 3 is left out, AICar
  // holds cars 0 and 2 at indices 0 and 1, while positionpanel keeps three slots with slot 1
  // empty. Don't use one list's index in the other.
  positionpanel.assign(static_cast<size_t>(total), {});
  for (int k = 0; k < total; ++k) {
    // Entry 0 belongs to the player, so three AI cars need four spawn points; car 2 starts at
    // entry 3.
    const size_t spawnIndex = static_cast<size_t>(k) + 1;
    if (spawnIndex >= record->spawnPoint.size() || !record->spawnPoint[spawnIndex]) {
      engine::LogError("DerbyModeIGM: arena {} has no spawn point {} for AI car {}; the car is left out", currentLevel,
                       spawnIndex, k);
      continue;
    }
    if (static_cast<size_t>(k) >= OpponentPlayers.size()) {
      engine::LogError("DerbyModeIGM: no AI car template {} (the scene has {}); the car is left out", k,
                       OpponentPlayers.size());
      continue;
    }
    engine::Transform& spawn = record->spawnPoint[spawnIndex]->transform();
    engine::GameObject* car =
        world().Instantiate(OpponentPlayers[static_cast<size_t>(k)], spawn.position(), spawn.rotation());
    if (!car) continue;
    AICar.push_back(car);

    if (engine::GameObject* bar = position.empty()
                                      ? nullptr
                                      : world().Instantiate(position, car->transform().position(),
                                                            car->transform().rotation(), positionCanvas.Get())) {
      bar->SetName("PositionPanel " + std::to_string(k));
      positionpanel[static_cast<size_t>(k)] = bar;
      if (auto* follow = bar->GetComponent<FollowTarget>()) {
        // Links both ways: the car's script gets the fill image to show its health, and the bar
        // gets the car to follow.
        if (auto* script = car->GetComponent<aiDerbyScript>()) script->healthImage = follow->HealthImage;
        follow->target = car;
        follow->lookat = chaseCamera ? &chaseCamera->gameObject() : nullptr;
      }
    }
    car->SetName("opponent Car " + std::to_string(k));
    if (auto* driver = car->GetComponent<engine::AIDriver>()) {
      if (static_cast<size_t>(k) < record->waypoints.size())
        driver->waypointsContainer = record->waypoints[static_cast<size_t>(k)];
      else
        engine::LogError("DerbyModeIGM: arena {} has no route for AI car {}", currentLevel, k);
      driver->navigationMode = engine::AIDriver::NavigationMode::FollowWaypoints;
      // The target is set now although the car begins on its route, so chasePlayer has to change
      // just the navigation mode to start the hunt.
      driver->targetChase = Player;
      driver->derby = true;
      driver->maximumSpeed = static_cast<float>(record->Aispeed);
      driver->nextWaypointPassRadius = static_cast<float>(record->nextwaypoinypassRadius);
    }
    Hold(*car, true);
  }
}

void DerbyModeIGM::CheckSound() {
  level_screen::CheckSound(world(), BackGroundMusic, 0.3f,
                           {&ButtonClickSound, &ButtonBackSound, &CountdownSound, &StartSound});
}

void DerbyModeIGM::SetListenerVolume(float volume) { level_screen::SetListenerVolume(world(), volume); }

// --- countdown and release -------------------------------------------------------------

void DerbyModeIGM::startTheRace() {
  // A second press would run a second countdown over the first.
  if (startTheRaceCalled_) return;
  // Stays set for the life of this component; reloading the scene is what allows a new countdown.
  startTheRaceCalled_ = true;
  StartRoutine(StartingRace());
}

// Waits one step, shows 3, 2 and 1 for a step each, and so releases the cars 4 s after the button.
// The clock waits one more step, until 5 s, because startGame_ is set after the START text has had
// its second.
engine::Routine DerbyModeIGM::StartingRace() {
  co_await engine::WaitSeconds{kCountdownStep};
  for (const char* step : {" 3 ", " 2 ", " 1 "}) {
    if (StartRaceText) StartRaceText->text = step;
    if (CountdownSound) CountdownSound->Play();
    co_await engine::WaitSeconds{kCountdownStep};
  }
  if (StartRaceText) StartRaceText->text = " START ";
  if (StartSound) StartSound->Play();
  startRace();
  ShowObjects();
  co_await engine::WaitSeconds{kCountdownStep};
  if (StartRaceText) StartRaceText->text = "  ";
  startGame_ = true;
}

void DerbyModeIGM::startRace() {
  if (Player) Hold(*Player, false);
  for (auto& car : AICar)
    if (car) Hold(*car, false);
  StartRoutine(SpawnHealthObject());
}

// Places one pick-up per run and then ends. The cycle continues when startSpawnHealthObj starts it
// again, so the delay counts from the release or from the last pick-up taken.
engine::Routine DerbyModeIGM::SpawnHealthObject() {
  co_await engine::WaitSeconds{respawingtime_};
  LevelDataDerbyModeScript* record = ActiveRecord();
  if (!record || record->HealthSpawnPoint.empty()) {
    engine::LogError("DerbyModeIGM: arena {} has no health spawn points; no pick-up placed", currentLevel);
    co_return;
  }
  const auto pick = static_cast<size_t>(world().random().Range(0, static_cast<int>(record->HealthSpawnPoint.size())));
  engine::GameObject* at = record->HealthSpawnPoint[pick].Get();
  if (!at || healthobject.empty()) co_return;
  healthPickUp_ = world().Instantiate(healthobject, at->transform().position(), at->transform().rotation());
}

void DerbyModeIGM::startSpawnHealthObj() {
  // The pick-up taken is spent: the next one is a new object.
  if (engine::GameObject* taken = healthPickUp_.Get()) world().Destroy(*taken);
  // Cleared by hand so that healthPickUp() reports nothing during the wait for the next one.
  healthPickUp_.Reset();
  StartRoutine(SpawnHealthObject());
}

// --- every frame ---------------------------------------------------------------------------

void DerbyModeIGM::Update() {
  // The autopilot (profiling, demos) presses Start as a player would.
  if (!startTheRaceCalled_ && world().input().autopilot) engine::PressButton(world(), "StartButton");
  if (Rotateskybox && currentSkybox_)
    currentSkybox_->SetFloat("_Rotation", static_cast<float>(time().time) * skyboxRotationSpeed);
  PollReward();
  if (startGame_) CalculateTime();
}

void DerbyModeIGM::CalculateTime() {
  if (!useTimer || GameFinished) return;
  timer -= time().deltaTime;
  const int whole = static_cast<int>(timer);
  minutes_ = whole / 60;
  seconds_ = whole % 60;
  if (TimeShow) ShowCountdown(*TimeShow, minutes_, seconds_);
  if (timer <= 0) {
    TimeFinished();
    return;
  }
  if (!TimeShow) return;
  if (seconds_ <= 14 && minutes_ == 0) {
    if (TimeShow->color != engine::Color::Red()) TimeShow->color = engine::Color::Red();
  } else if (timer > kRedBelowSeconds && TimeShow->color != engine::Color::Green()) {
    TimeShow->color = engine::Color::Green();
  }
}

void DerbyModeIGM::PollReward() {
  engine::ProgressStore& store = Store(world());
  const int32_t reward = store.GetInt(kRewardIsWacthed, 0);
  if (reward == 1 && GameFinished) {
    // Wrecked while the video played: the round is lost, the time comes too late.
    store.SetInt(kRewardIsWacthed, 0);
  } else if (reward == 1) {
    extraTimeGiven_ = true;
    timeUp_ = false;
    ShowObjects();
    useTimer = true;
    timer += kExtraTimeSeconds;
    if (engine::RigidBody* rb = BodyOf(Player)) rb->SetIsKinematic(false);
    SetActive(timeFinishedPanel, false);
    store.SetInt(kRewardIsWacthed, 0);
    engine::LogInfo("DerbyModeIGM: the video paid {} s more", kExtraTimeSeconds);
  } else if (reward == 2) {
    SetActive(noRewardPanel, true);
    store.SetInt(kRewardIsWacthed, 0);
  }
}

// --- the chase -----------------------------------------------------------------------------

void DerbyModeIGM::StartChasing() {
  // Each call adds one hand-over; a pending one is not replaced.
  Schedule("chasePlayer", kChaseHandOverDelay, [this] { chasePlayer(); });
}

void DerbyModeIGM::chasePlayer() {
  if (GameFinished) return;
  if (AICar.empty()) return;
  // The pick is made when the delay ends, so cars wrecked in the meantime are already out of the
  // list. It may land on a car that is hunting already, which changes nothing.
  const auto pick = static_cast<size_t>(world().random().Range(0, static_cast<int>(AICar.size())));
  engine::GameObject* car = AICar[pick].Get();
  if (!car) return;
  if (auto* driver = car->GetComponent<engine::AIDriver>())
    driver->navigationMode = engine::AIDriver::NavigationMode::ChaseTarget;
}

// --- cars and the player ------------------------------------------------------------------

void DerbyModeIGM::RemoveCar(engine::GameObject& car) {
  // Once won or lost a round stays so: a late wreck pays nothing and shows nothing.
  if (GameFinished) {
    engine::LogInfo("DerbyModeIGM: '{}' wrecked after the result; not counted", car.name());
    return;
  }
  auto it = std::find(AICar.begin(), AICar.end(), engine::Handle<engine::GameObject>(&car));
  if (it != AICar.end()) AICar.erase(it);
  engine::LogInfo("DerbyModeIGM: '{}' wrecked, {} left", car.name(), AICar.size());
  UpdateTotalCarsLeft();
  if (StartRaceText) {
    StartRaceText->fontSize = kMessageFontSize;
    StartRaceText->text = "Opponent Destroyed";
  }
  StartRoutine(HideText());
  if (AICar.empty()) LevelFinished();
}

void DerbyModeIGM::LevelFinished() {
  GameFinished = true;
  if (MissionFailPanel && MissionFailPanel->activeSelf()) MissionFailPanel->SetActive(false);
  HideObjects();
  StopTheRound();
  Schedule("ShowLevelComplete", kLevelCompleteDelay, [this] { ShowLevelComplete(); });
}

void DerbyModeIGM::ShowLevelComplete() {
  GameFinished = true;
  SetActive(MissionCompletePanel, true);
  useTimer = false;
  CalculatePoints();
  // Entry 0 counts in the size, so with six entries the last arena is 5: 5 + 1 reaches 6 and the
  // button goes, while arena 4 keeps it.
  if (static_cast<size_t>(currentLevel) + 1 >= LevlesScript.size()) SetActive(NextBTN, false);
  UnlockNextLevel();
}

void DerbyModeIGM::CalculatePoints() {
  // A win pays 100, plus the whole seconds left when more than 15 remain: 42.7 s gives 142 points,
  // 15 s or less gives 100. The sum goes to the stored coins, and TotalPoints shows the new
  // balance.
  points += 100;
  if (timer > kRedBelowSeconds) points += static_cast<int32_t>(timer);
  const int32_t total = AddCoins(Store(world()), points);
  if (TotalPoints) TotalPoints->text = std::to_string(total);
  if (currentPoints) currentPoints->text = std::to_string(points);
}

void DerbyModeIGM::UnlockNextLevel() {
  ApplyUnlockRule(Store(world()), kUnlockedDerbyLevels, currentLevel, static_cast<int>(LevlesScript.size()));
}

void DerbyModeIGM::playerHit() {
  if (GameFinished) return;
  // One exit costs one chance, whichever of the car's boxes reach the trigger.
  if (time().time < exitGraceUntil_) return;
  exitGraceUntil_ = time().time + kExitGraceSeconds;
  if (TotalChancesleft <= 0) {
    MissionFail();
    return;
  }
  --TotalChancesleft;
  engine::LogInfo("DerbyModeIGM: the player left the arena; {} chance(s) left", TotalChancesleft);
  if (engine::RigidBody* rb = BodyOf(Player)) {
    rb->SetVelocity(engine::Vec3::Zero());
    rb->SetAngularVelocity(engine::Vec3::Zero());
  }
  if (Player && spawnPoint_)
    Player->transform().SetPositionAndRotation(spawnPoint_->transform().position(),
                                               spawnPoint_->transform().rotation());
  UpdateChancesLeft();
}

void DerbyModeIGM::MissionFail() {
  // A second cause (a wreck after the chances ran out) must not fail the level twice, and a
  // won round is not lost afterwards.
  if (missionFailed_ || GameFinished) return;
  missionFailed_ = true;
  engine::LogInfo("DerbyModeIGM: the player's car is out of arena {}", currentLevel);
  if (StartRaceText) {
    StartRaceText->fontSize = kMessageFontSize;
    StartRaceText->color = engine::Color::Red();
    StartRaceText->text = "Vehicle Destroyed";
  }
  StartRoutine(HideText());
  StartRoutine(ShowMissionFail());
  HideObjects();
  GameFinished = true;
  // One result on screen: the loss replaces the time-up panel and its offer.
  timeUp_ = false;
  SetActive(timeFinishedPanel, false);
  SetActive(noRewardPanel, false);
  StopTheRound();
}

void DerbyModeIGM::StopTheRound() {
  CancelScheduled("chasePlayer");
  if (Player)
    if (auto* controller = Player->GetComponent<engine::CarController>()) controller->canControl = false;
  // Every driver, also the last car's, which has just left AICar.
  for (engine::AIDriver* driver : world().FindObjectsOfType<engine::AIDriver>())
    driver->navigationMode = engine::AIDriver::NavigationMode::FollowWaypoints;
}

engine::Routine DerbyModeIGM::ShowMissionFail() {
  co_await engine::WaitSeconds{kMissionFailDelay};
  SetActive(MissionFailPanel, true);
}

engine::Routine DerbyModeIGM::HideText() {
  co_await engine::WaitSeconds{kHideTextDelay};
  if (StartRaceText) StartRaceText->text = "";
}

void DerbyModeIGM::showCarckPanel() {
  SetActive(CrackPanel, true);
  Schedule("HideCrackPanel", kCrackSeconds, [this] { HideCrackPanel(); });
}

void DerbyModeIGM::HideCrackPanel() { SetActive(CrackPanel, false); }

void DerbyModeIGM::TimeFinished() {
  timeUp_ = true;
  // The video buys extra time once a round; the second time-up offers none.
  SetActive(WatchVideoButton, !extraTimeGiven_ && RewardedVideoAvailable());
  SetActive(timeFinishedPanel, true);
  useTimer = false;
  HideObjects();
  if (engine::RigidBody* rb = BodyOf(Player)) rb->SetIsKinematic(true);
}

void DerbyModeIGM::UpdateTotalCarsLeft() {
  if (CarsLeftText) CarsLeftText->text = std::to_string(AICar.size());
}

void DerbyModeIGM::UpdateChancesLeft() {
  if (ChancesLeftText) ChancesLeftText->text = std::to_string(TotalChancesleft);
}

void DerbyModeIGM::HideObjects() {
  level_screen::HideObjects(OptionalItems);
  engine::CarControllerSettings::Of(world()).useSteeringWheel = false;
}

void DerbyModeIGM::ShowObjects() {
  level_screen::ShowObjects(OptionalItems);
  if (useSteeringWheel_) engine::CarControllerSettings::Of(world()).useSteeringWheel = true;
}

// --- buttons -----------------------------------------------------------------------------

void DerbyModeIGM::PauseButton(engine::GameObject* panel) {
  world().SetTimeScale(0);
  SetListenerVolume(0);
  ActivatePanel(panel);
  HideObjects();
}

void DerbyModeIGM::ResumeButton(engine::GameObject* panel) {
  world().SetTimeScale(1);
  SetListenerVolume(1);
  DeactivatePanel(panel);
  ShowObjects();
}

void DerbyModeIGM::RestartLevel() {
  // The pause menu leaves the time scale at 0, so it is put back before the scene loads; LoadScene
  // does the same.
  world().SetTimeScale(1);
  world().LoadScene(world().activeScene().buildIndex);
}

void DerbyModeIGM::LoadScene(std::string_view sceneName) {
  world().SetTimeScale(1);
  world().LoadScene(sceneName);
}

// Stores the number without loading anything. The new arena appears when the derby scene is next
// loaded and setEnviornment reads the value.
void DerbyModeIGM::NextLevel() { Store(world()).SetInt(kCurrentLevel, currentLevel + 1); }

void DerbyModeIGM::ActivatePanel(engine::GameObject* panel) { level_screen::ActivatePanel(panel); }

void DerbyModeIGM::DeactivatePanel(engine::GameObject* panel) { level_screen::DeactivatePanel(panel); }

void DerbyModeIGM::playButtonSound() { level_screen::PlayButtonSound(ButtonClickSound); }

void DerbyModeIGM::playButtonBackSound() { level_screen::PlayButtonSound(ButtonBackSound); }

// Needs four things at once: the ad manager, a rewarded ad it holds, a stored kLowerDvc of 0 and a
// reachable internet connection.
bool DerbyModeIGM::RewardedVideoAvailable() {
  AdsCallerManager* ads = AdsCallerManager::Instance(world());
  if (!ads || !ads->rewardedInterstitialAd) return false;
  engine::ProgressStore& store = Store(world());
  return store.GetInt(kLowerDvc, 0) == 0 && DeviceOf(world()).Profile().internetReachable;
}

void DerbyModeIGM::WatchVideoForTime() {
  if (extraTimeGiven_ || !timeUp_) return;
  if (!RewardedVideoAvailable()) {
    Store(world()).SetInt(kRewardIsWacthed, 2);
    // Asks for a video to be ready next time.
    if (AdsCallerManager* ads = AdsCallerManager::Instance(world())) ads->RequestAndLoadRewardedInterstitialAd();
    return;
  }
  AdsCallerManager::Instance(world())->RewardedAdShowMultiple();
}

void DerbyModeIGM::GiveExtraTime() { Store(world()).SetInt(kRewardIsWacthed, 1); }

}  // namespace airtime
