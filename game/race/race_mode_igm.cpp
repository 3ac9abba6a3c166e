#include "game/race/race_mode_igm.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/animator.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/bike_controller.h"
#include "engine/vehicles/car_controller_settings.h"
#include "game/level/level_screen.h"
#include "game/progress/progress_keys.h"
#include "game/progress/progress_rules.h"
#include "game/progress/world_services.h"
#include "game/race/player_race_script.h"
#include "game/stunt/stunt_manager_base.h"

namespace airtime {

namespace {

// Only movement along world Z is locked, so a held vehicle can still drop onto the ground and
// settle. Release lifts the hold at the green light.
void HoldOnWorldZ(engine::GameObject* vehicle) {
  if (!vehicle) return;
  if (auto* body = vehicle->GetComponent<engine::RigidBody>())
    body->SetConstraints(engine::RigidbodyConstraints::FreezePositionZ);
}

// Clears every constraint on the body, not just the Z lock, so one set on a template would not
// survive the start.
void Release(engine::GameObject* vehicle) {
  if (!vehicle) return;
  if (auto* body = vehicle->GetComponent<engine::RigidBody>()) body->SetConstraints(engine::RigidbodyConstraints::None);
}

}  // namespace

// --- scene start -------------------------------------------------------------------

void RaceModeIGM::Start() {
  if (auto* physics = engine::PhysicsWorld::Of(world())) physics->IgnoreLayerCollision(kPlayerLayer, kOpponentLayer);
  world().SetTimeScale(1);
  level_screen::SetListenerVolume(world(), 1);
  PickSkybox();
  setEnviornment();
  SpawnPlayerVehicle();
  SpawnOpponentVehicle();
  StartRoutine(StartingRace());
  HideObjects();
  // The lights can be paused; the riding controls wait for the release.
  SetActive(PauseBtn, true);
  CheckSound();
  SetActive(MissionFailPanel, false);
  ParkIntroCamera();
}

void RaceModeIGM::PickSkybox() {
  auto* render = world().GetService<engine::RenderSettings>();
  if (!Skyboxes.empty()) {
    const int pick = world().random().Range(0, static_cast<int>(Skyboxes.size()));
    if (render) render->skybox = Skyboxes[static_cast<size_t>(pick)];
  }
  // With no skyboxes listed, the one already in the render settings is kept and is the one Update
  // rotates.
  currentSkybox = render ? render->skybox : nullptr;
}

// Valid numbers run from 1 to size - 1, since entry 0 is never played: four entries give levels 1
// to 3. An unset entry in that range also gives null, so callers must check the result.
LevelDataRaceModeScript* RaceModeIGM::ActiveRecord() const {
  if (currentLevel < 1 || static_cast<size_t>(currentLevel) >= LevlesScript.size()) return nullptr;
  return LevlesScript[static_cast<size_t>(currentLevel)].Get();
}

void RaceModeIGM::setEnviornment() {
  currentLevel = Store(world()).GetInt(kCurrentLevel, 1);
  if (!ActiveRecord()) {
    engine::LogError("RaceModeIGM: \"CurrentLevel\" {} has no race level (the scene has 1 to {}); playing level 1",
                     currentLevel, LevlesScript.empty() ? 0 : LevlesScript.size() - 1);
    // The fallback changes only this race; the stored level number is left as it is.
    currentLevel = 1;
  }
  // The record is looked up again because the level may just have changed to 1.
  LevelDataRaceModeScript* record = ActiveRecord();
  if (!record) {
    engine::LogError("RaceModeIGM: the scene has no race level 1; nothing to race");
    return;
  }
  record->gameObject().SetActive(true);
  spawnPoint = record->spawnPoint.empty() ? engine::Handle<engine::GameObject>() : record->spawnPoint.front();
  // The time is loaded here but does not run down until useTimer is set.
  timer = record->LevelTimer;
}

void RaceModeIGM::SpawnPlayerVehicle() {
  if (PlayerVehicles.empty()) {
    engine::LogError("RaceModeIGM: the scene has no bike templates; no bike spawned");
    return;
  }
  int selected = Store(world()).GetInt(kSelectedVehicle, 0);
  if (selected < 0 || static_cast<size_t>(selected) >= PlayerVehicles.size()) {
    engine::LogError("RaceModeIGM: \"SelectedVehicle\" {} has no bike template (0 to {}); spawning bike 0", selected,
                     PlayerVehicles.size() - 1);
    selected = 0;
  }
  // Without a spawn point the bike is placed with these default values.
  engine::Vec3 position;
  engine::Quat rotation;
  if (engine::GameObject* spawn = spawnPoint.Get()) {
    position = spawn->transform().position();
    rotation = spawn->transform().rotation();
  }
  Player = world().Instantiate(PlayerVehicles[static_cast<size_t>(selected)], position, rotation);
  if (!Player) return;
  // The rig is tied to the new bike before Set is called, so Set already finds its target and
  // controller.
  if (cameraRig) {
    cameraRig->target = Player;
    cameraRig->bikeScript = Player->GetComponent<engine::BikeController>();
    cameraRig->Set();
  }
  HoldOnWorldZ(Player.Get());
}

void RaceModeIGM::SpawnOpponentVehicle() {
  AICar.clear();
  LevelDataRaceModeScript* record = ActiveRecord();
  if (!record) return;
  // A record short of spawn points, routes or templates races the opponents it can place.
  int count = std::max(0, record->totalAICars);
  // Entry 0 of the spawn points belongs to the player, so one fewer is available; the empty case
  // is handled apart because 0 - 1 would wrap around in size_t. With 4 spawn points, 2 routes and
  // 5 templates, the result is min(3, 2, 5) = 2.
  const int placeable =
      static_cast<int>(std::min({record->spawnPoint.empty() ? size_t{0} : record->spawnPoint.size() - 1,
                                 record->waypoints.size(), OpponentPlayers.size()}));
  if (count > placeable) {
    engine::LogError(
        "RaceModeIGM: level {} asks for {} opponents but has {} spawn points, {} routes and {} opponent templates; "
        "racing {}",
        currentLevel, count, record->spawnPoint.size(), record->waypoints.size(), OpponentPlayers.size(), placeable);
    count = placeable;
  }
  for (int k = 0; k < count; ++k) {
    const size_t i = static_cast<size_t>(k);
    engine::GameObject* spawn = record->spawnPoint[i + 1].Get();
    const engine::Vec3 position = spawn ? spawn->transform().position() : engine::Vec3{};
    const engine::Quat rotation = spawn ? spawn->transform().rotation() : engine::Quat{};
    engine::GameObject* opponent = world().Instantiate(OpponentPlayers[i], position, rotation);
    // A failed spawn still takes its slot, so entry k remains opponent k; startRace copes with the
    // null.
    AICar.emplace_back(opponent);
    if (!opponent) continue;
    // Both the AI driver and OpponentPace take the route from this field.
    if (auto* driver = opponent->GetComponent<engine::AIDriver>()) driver->waypointsContainer = record->waypoints[i];
    HoldOnWorldZ(opponent);
  }
}

void RaceModeIGM::ParkIntroCamera() {
  LevelDataRaceModeScript* record = ActiveRecord();
  if (!cameraRig || !record || !record->CameraPosition) return;
  // The camera is remembered before it leaves the rig, because SkipBtn needs this handle to give
  // it back.
  if (!rigCamera_) rigCamera_ = cameraRig->cameraObject();
  engine::GameObject* camera = rigCamera_.Get();
  if (!camera) return;
  // The rig is switched off while its camera is parked; SkipBtn switches it on again.
  cameraRig->SetEnabled(false);
  camera->transform().SetParent(&record->CameraPosition->transform());
  // Zero local position and rotation put the camera exactly on the level's CameraPosition object,
  // its new parent.
  camera->transform().SetLocalPosition(engine::Vec3::Zero());
  camera->transform().SetLocalRotation(engine::Quat{});
  SetActive(SkipButton, true);
}

// --- start lights ------------------------------------------------------------------

void RaceModeIGM::SetLight(size_t index, const std::string& sprite) {
  // A scene with fewer lights, or an unset one, simply skips that step.
  if (index < Lights.size() && Lights[index]) Lights[index]->sprite = sprite;
}

// Counted from the start of the routine, the panel appears at 1 s, the red lights at 2.5, 3.5 and
// 4.5 s, and green with the release of the bikes at 5.5 s. The panel goes away at 7.7 s.
engine::Routine RaceModeIGM::StartingRace() {
  co_await engine::WaitSeconds{1.0f};
  SetActive(LightsPanel, true);
  co_await engine::WaitSeconds{1.5f};
  SetLight(0, RedLight);
  co_await engine::WaitSeconds{1.0f};
  SetLight(1, RedLight);
  co_await engine::WaitSeconds{1.0f};
  SetLight(2, RedLight);
  co_await engine::WaitSeconds{1.0f};
  // Only the first three lights turn red, but the loop turns every light green, including the
  // fourth.
  for (size_t i = 0; i < Lights.size(); ++i) SetLight(i, GreenLight);
  startRace();
  ShowObjects();
  co_await engine::WaitSeconds{1.0f};
  if (LightsPanel)
    if (auto* animator = LightsPanel->GetComponent<engine::Animator>()) animator->SetBool(kSlideDown, false);
  co_await engine::WaitSeconds{1.2f};
  SetActive(LightsPanel, false);
}

void RaceModeIGM::startRace() {
  released_ = true;
  useTimer = true;
  Release(Player.Get());
  for (auto& car : AICar) Release(car.Get());
}

// --- every frame ---------------------------------------------------------------

void RaceModeIGM::Update() {
  // The angle is worked out from the total game time rather than added up per frame: at 0.5
  // degrees per second it is 30 after a minute.
  if (Rotateskybox && currentSkybox)
    currentSkybox->SetFloat("_Rotation", static_cast<float>(time().time) * skyboxRotationSpeed);
  CalculateTime();
  // Past the line the rider lets go; the hand brake stops the bike before the track ends.
  if (cameraRig && Player)
    if (auto* bike = Player->GetComponent<engine::BikeController>(); bike && !bike->activeControl)
      cameraRig->BikeHandBrake(true);
}

void RaceModeIGM::CalculateTime() {
  if (!useTimer || GameFinished) return;
  timer -= time().deltaTime;
  const int whole = static_cast<int>(timer);
  minutes = whole / 60;
  seconds = whole % 60;
  if (TimeShow) ShowCountdown(*TimeShow, minutes, seconds);
  if (timer <= 0) {
    TimeFinished();
    return;
  }
  if (TimeShow) ColourCountdown(*TimeShow, timer, minutes, seconds);
}

// --- the end of the race ---------------------------------------------------------

void RaceModeIGM::CheckPosition(int PositionNo, int type, engine::GameObject* car) {
  if (type != 0) return;
  if (car)
    if (auto* bike = car->GetComponent<engine::BikeController>()) bike->activeControl = false;
  HideObjects();
  SetActive(controlButtons, false);
  if (PositionNo == 0) {
    ShowLevelComplete();
    return;
  }
  if (LevelFailInfo) LevelFailInfo->text = kOpponentWins;
  SetActive(MissionFailPanel, true);
  // Lost is the result: the clock stops, so no time-up panel follows it.
  useTimer = false;
}

void RaceModeIGM::LevelFinished() {
  if (cameraRig) {
    // The rig is disabled before it is placed, so that it does not move away from the finish view.
    cameraRig->SetEnabled(false);
    if (LevelDataRaceModeScript* record = ActiveRecord(); record && record->finishCameraTargetPosition) {
      const engine::Transform& target = record->finishCameraTargetPosition->transform();
      cameraRig->transform().SetPositionAndRotation(target.position(), target.rotation());
    }
  }
  // Setting this now, not with the panel 3 s later, stops the countdown and blocks respawns during
  // the finish view.
  GameFinished = true;
  if (MissionFailPanel && MissionFailPanel->activeSelf()) MissionFailPanel->SetActive(false);
  HideObjects();
  Schedule("ShowLevelComplete", 3.0f, [this] { ShowLevelComplete(); });
}

void RaceModeIGM::ShowLevelComplete() {
  GameFinished = true;
  SetActive(MissionCompletePanel, true);
  useTimer = false;
  CalculatePoints();
  // Level numbers end at size - 1, so with four entries level 3 is the last (3 + 1 == 4) and there
  // is no next level to offer.
  if (static_cast<size_t>(currentLevel) + 1 == LevlesScript.size()) SetActive(NextBTN, false);
  UnlockNextLevel();
}

void RaceModeIGM::CalculatePoints() {
  points += kWinPoints;
  // The time bonus is one point per whole second left, paid only above 15 s: 42.7 s left gives 100
  // + 42 = 142, while 12 s left gives just 100.
  if (timer > kRedBelowSeconds) points += static_cast<int>(timer);
  // The stored total, not just this race's share, comes back from AddCoins, and the two texts show
  // them separately.
  const int32_t total = AddCoins(Store(world()), points);
  if (TotalPoints) TotalPoints->text = std::to_string(total);
  if (currentPoints) currentPoints->text = std::to_string(points);
}

void RaceModeIGM::UnlockNextLevel() {
  // The count passed includes the unused entry 0, so it is 4 for levels 1 to 3.
  ApplyUnlockRule(Store(world()), kUnlockedRaceLevels, currentLevel, static_cast<int>(LevlesScript.size()));
}

void RaceModeIGM::TimeFinished() {
  SetActive(timeFinishedPanel, true);
  // CalculateTime returns early from now on, so this ending runs once instead of every frame.
  useTimer = false;
  HideObjects();
  // A kinematic body no longer responds to forces, which stops the bike where it is; the opponents
  // are not touched.
  if (engine::RigidBody* body = PlayerBody()) body->SetIsKinematic(true);
}

engine::RigidBody* RaceModeIGM::PlayerBody() const {
  return Player ? Player->GetComponent<engine::RigidBody>() : nullptr;
}

// --- buttons -------------------------------------------------------------------

void RaceModeIGM::PauseButton(engine::GameObject* panel) {
  world().SetTimeScale(0);
  level_screen::SetListenerVolume(world(), 0);
  ActivatePanel(panel);
  HideObjects();
}

void RaceModeIGM::ResumeButton(engine::GameObject* panel) {
  world().SetTimeScale(1);
  DeactivatePanel(panel);
  level_screen::SetListenerVolume(world(), 1);
  if (released_)
    ShowObjects();
  else
    SetActive(PauseBtn, true);
}

void RaceModeIGM::RestartLevel() { world().LoadScene(world().activeScene().buildIndex); }

void RaceModeIGM::LoadScene(std::string_view SceneName) { world().LoadScene(SceneName); }

void RaceModeIGM::NextLevel() { Store(world()).SetInt(kInRaceGame, 1); }

void RaceModeIGM::ResetCar() {
  // Respawn makes the same finished check for itself, as it is also reached from the out-of-bounds
  // trigger.
  if (GameFinished || !Player) return;
  if (auto* rider = Player->GetComponent<PlayerRaceScript>()) rider->Respawn();
}

void RaceModeIGM::SkipBtn() {
  if (cameraRig) {
    cameraRig->transform().SetParent(nullptr);
    // The rig's camera is its child: handing it back ends the intro view, in place.
    if (engine::GameObject* camera = rigCamera_.Get(); camera && camera->parent() != &cameraRig->gameObject())
      camera->transform().SetParent(&cameraRig->transform());
  }
  SetActive(SkipButton, false);
  // Skipped behind the lights, only the camera changes: the clock and the
  // riding controls start at the release.
  if (released_) {
    ShowObjects();
    useTimer = true;
  }
  if (cameraRig) cameraRig->SetEnabled(true);
  if (LevelDataRaceModeScript* record = ActiveRecord()) SetActive(record->CameraPosition, false);
}

void RaceModeIGM::HideObjects() {
  level_screen::HideObjects(OptionalItems);
  engine::CarControllerSettings::Of(world()).useSteeringWheel = false;
}

void RaceModeIGM::ShowObjects() {
  level_screen::ShowObjects(OptionalItems);
  if (useSteeringWheel) engine::CarControllerSettings::Of(world()).useSteeringWheel = true;
}

void RaceModeIGM::ActivatePanel(engine::GameObject* panel) { level_screen::ActivatePanel(panel); }

void RaceModeIGM::DeactivatePanel(engine::GameObject* panel) { level_screen::DeactivatePanel(panel); }

void RaceModeIGM::playButtonSound() { level_screen::PlayButtonSound(ButtonClickSound); }

void RaceModeIGM::playButtonBackSound() { level_screen::PlayButtonSound(ButtonBackSound); }

void RaceModeIGM::CheckSound() {
  level_screen::CheckSound(world(), BackGroundMusic, 0.5f, {&ButtonClickSound, &ButtonBackSound});
}

}  // namespace airtime
