#include "game/stunt/stunt_manager_base.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/animator.h"
#include "game/progress/custom_analytics.h"
#include "game/progress/progress_keys.h"
#include "game/progress/progress_rules.h"
#include "game/progress/world_services.h"
#include "game/stunt/player_script.h"

namespace airtime {

// Levels that share a case share the bonus; a number outside 1 to 14 gives 0.
int32_t CompletionBonus(int level) {
  switch (level) {
    case 1:
      return 2000;
    case 2:
    case 3:
      return 3000;
    case 4:
    case 5:
      return 5000;
    case 6:
      return 6000;
    case 7:
    case 8:
    case 9:
      return 8000;
    case 10:
    case 11:
      return 10000;
    case 12:
    case 13:
    case 14:
      return 12000;
    default:
      return 0;
  }
}

// --- shared operations ---------------------------------------------------------

void StuntManagerBase::HideObjects() { level_screen::HideObjects(OptionalItems); }

void StuntManagerBase::ShowObjects() { level_screen::ShowObjects(OptionalItems); }

void StuntManagerBase::ActivatePanel(engine::GameObject* panel) { level_screen::ActivatePanel(panel); }

void StuntManagerBase::DeactivatePanel(engine::GameObject* panel) { level_screen::DeactivatePanel(panel); }

void StuntManagerBase::playButtonSound() { level_screen::PlayButtonSound(ButtonClickSound); }

void StuntManagerBase::playButtonBackSound() { level_screen::PlayButtonSound(ButtonBackSound); }

void StuntManagerBase::Test() {
  if (Testing) Testing->text = "pause Ad Call";
}

bool StuntManagerBase::IsLowMemory() const { return DeviceOf(world()).IsLowMemory(); }

void StuntManagerBase::SendEvent(std::string_view name) const {
  if (world().GetService<ReplayRide>()) return;
  CustomAnalytics::logDesignEvent(Analytics(world()), name);
}

void StuntManagerBase::SetListenerVolume(float volume) { level_screen::SetListenerVolume(world(), volume); }

engine::RigidBody* StuntManagerBase::PlayerBody() const {
  return Player ? Player->GetComponent<engine::RigidBody>() : nullptr;
}

void StuntManagerBase::IgnorePlayerOpponentCollisions() {
  if (auto* physics = engine::PhysicsWorld::Of(world())) physics->IgnoreLayerCollision(kPlayerLayer, kOpponentLayer);
}

engine::GameObject* StuntManagerBase::RigCamera() {
  // Looked up on first use and kept; a camera that has since been destroyed is looked up again.
  if (!rigCamera_ && BikeCam) rigCamera_ = BikeCam->cameraObject();
  return rigCamera_.Get();
}

// --- level records -------------------------------------------------------------

LevelDataScript* StuntManagerBase::RecordAt(const std::vector<engine::Handle<LevelDataScript>>& records, int index) {
  // Null means either an index out of range or an empty slot, so callers have one case to handle.
  if (index < 0 || static_cast<size_t>(index) >= records.size()) return nullptr;
  return records[static_cast<size_t>(index)].Get();
}

int StuntManagerBase::CheckedLevel(int level, const std::vector<engine::Handle<LevelDataScript>>& records,
                                   std::string_view source) const {
  if (Playable(level, records)) return level;
  // Slot 0 is not a level: 11 records mean levels 1 to 10, and a single record means none.
  if (records.size() < 2)
    engine::LogError("{}: level {} (from {}) asked for, but the scene has no level records; trying level 1", TypeName(),
                     level, source);
  else
    engine::LogError("{}: level {} (from {}) has no level record; the scene has levels 1 to {}; playing level 1",
                     TypeName(), level, source, records.size() - 1);
  // Level 1 is returned even if it has no record either; ActivateRecord then reports the null
  // record.
  return 1;
}

int StuntManagerBase::CareerLevelToPlay() const {
  const int stored = Store(world()).GetInt(kCurrentLevel, 0);
  // Falls back without logging, since a fresh store gives 0 and that is a normal first start.
  return Playable(stored, LevlesScript) ? stored : 1;
}

bool StuntManagerBase::ActivateRecord(LevelDataScript* record) {
  if (!record) {
    engine::LogError("{}: no level record to activate; the bike starts at the origin", TypeName());
    return false;
  }
  // Must be set before SpawnPlayerVehicle reads it; with a null record the former spawn point is
  // left alone.
  spawnPoint = record->spawnPoint;
  record->gameObject().SetActive(true);
  return true;
}

// --- scene start -------------------------------------------------------------------

void StuntManagerBase::StartLevelScene() {
  // Undoes an earlier stop, such as the scale of 0 set by the old-bike panel.
  world().SetTimeScale(1);
  IgnorePlayerOpponentCollisions();
  showOnceAd = false;
  SetListenerVolume(1);

  PickSkybox();

  setEnviornment();
  SpawnPlayerVehicle();
  // Has to come before ShowEnviornment, which shows the same items again through SkipBtn; the
  // other way round they would stay hidden.
  HideObjects();
  ShowEnviornment();
  CheckSound();

  SetActive(MissionFailPanel, false);
  // Possible only after the spawn, which sets Player.
  if (Player) BikeDrive = Player->GetComponent<engine::BikeController>();
  world().SetTimeScale(1);
}

void StuntManagerBase::PickSkybox() {
  auto* render = world().GetService<engine::RenderSettings>();
  if (Skyboxes.empty()) {
    engine::LogError("{}: no skyboxes to pick from; the scene keeps its skybox", TypeName());
  } else {
    int pick = world().random().Range(0, static_cast<int>(Skyboxes.size()));
    if (render) render->skybox = Skyboxes[static_cast<size_t>(pick)];
  }
  // Read back from the settings, so Update can also rotate the scene's own skybox when there was
  // none to pick.
  currentSkybox = render ? render->skybox : nullptr;
}

void StuntManagerBase::SpawnPlayerVehicle() {
  if (PlayerVehicles.empty()) {
    engine::LogError("{}: the scene has no bike templates; no bike spawned", TypeName());
    return;
  }
  // A store without the key gives bike 0, the same bike an unusable number falls back to.
  int selected = Store(world()).GetInt(kSelectedVehicle, 0);
  if (selected < 0 || static_cast<size_t>(selected) >= PlayerVehicles.size()) {
    engine::LogError("{}: \"SelectedVehicle\" {} has no bike template (0 to {}); spawning bike 0", TypeName(), selected,
                     PlayerVehicles.size() - 1);
    selected = 0;
  }
  engine::Vec3 position;
  engine::Quat rotation;
  if (engine::GameObject* spawn = spawnPoint.Get()) {
    position = spawn->transform().position();
    rotation = spawn->transform().rotation();
  }
  engine::GameObject* bike = world().Instantiate(PlayerVehicles[static_cast<size_t>(selected)], position, rotation);
  // Nothing has been assigned yet, so a failed spawn leaves Player and the camera rig as they
  // were.
  if (!bike) return;
  Player = bike;
  if (BikeCam) {
    // The target and the controller go in before Set, which places the rig by the bike.
    BikeCam->target = bike;
    BikeCam->bikeScript = bike->GetComponent<engine::BikeController>();
    BikeCam->Set();
  }
  if (auto* rider = bike->GetComponent<PlayerScript>()) Character = rider->Character;
}

void StuntManagerBase::ShowEnviornment() {
  engine::GameObject* camera = RigCamera();
  if (BikeCam) BikeCam->SetEnabled(false);
  SetActive(SkipButton, true);
  LevelDataScript* record = ActiveRecord();
  if (camera && record && record->CameraPosition) {
    camera->transform().SetParent(&record->CameraPosition->transform());
    camera->transform().SetLocalPosition(engine::Vec3::Zero());
    camera->transform().SetLocalEulerAngles({35, 0, 0});
  }
  // Follows at once, so the intro pose is not held: the camera returns to the rig and the button
  // goes off within this call.
  SkipBtn();
}

// Ends the intro, and may run more than once: ShowEnviornment calls it, and so does a pathFollow
// at its last point. Each run decides anew whether the clock goes.
void StuntManagerBase::SkipBtn() {
  // The rig's camera is its child: "unparenting" hands it back to the rig, in place.
  if (engine::GameObject* camera = RigCamera(); camera && BikeCam && camera->parent() != &BikeCam->gameObject())
    camera->transform().SetParent(&BikeCam->transform());
  SetActive(SkipButton, false);
  ShowObjects();
  if (BikeCam) BikeCam->SetEnabled(true);
  useTimer = TimerRunsAfterIntro() && !timerHeldByNotice;
  // Overrides the line above: on these levels the clock stays off whatever the manager or the
  // notice says.
  if (currentLevel <= kLastTimerlessLevel) {
    ShowUnlimited();
  } else if (timerHeldByNotice && TimeShow) {
    // The held clock shows the level's time, not the label's placeholder.
    const int whole = static_cast<int>(timer);
    // A timer of 95.7 gives 95 whole seconds and reads "01:35".
    TimeShow->text = FormatCountdown(whole / 60, whole % 60);
  }
  // Comes after the camera has left this object; switched off earlier, it would take its child
  // camera with it.
  if (LevelDataScript* record = ActiveRecord()) SetActive(record->CameraPosition, false);
}

void StuntManagerBase::ShowUnlimited() {
  useTimer = false;
  if (TimeShow) TimeShow->text = "unlimited";
}

void StuntManagerBase::CheckSound() {
  level_screen::CheckSound(world(), BackGroundMusic, 0.5f, {&ButtonClickSound, &ButtonBackSound});
}

// --- every frame ---------------------------------------------------------------

void StuntManagerBase::Update() {
  if (Rotateskybox && currentSkybox)
    currentSkybox->SetFloat("_Rotation", static_cast<float>(time().time) * skyboxRotationSpeed);
  // A finished run no longer loses time, even if useTimer is still set.
  if (useTimer && !GameFinished) CalculateTime();
  if (GameFinished && BikeCam) BikeCam->BikeHandBrake(true);
}

void StuntManagerBase::CalculateTime() {
  timer -= time().deltaTime;
  int whole = static_cast<int>(timer);
  minutes = whole / 60;
  seconds = whole % 60;
  if (TimeShow) ShowCountdown(*TimeShow, minutes, seconds);
  if (timer <= 0) {
    TimeFinished();
    return;
  }
  if (TimeShow) ColourCountdown(*TimeShow, timer, minutes, seconds);
}

void StuntManagerBase::LateUpdate() {
  if (!GameFinished) return;
  engine::GameObject* camera = RigCamera();
  // Done after the frame's updates, so the camera aims at where the bike is now.
  if (camera && Player) camera->transform().LookAt(Player->transform().position(), engine::Vec3::Up());
}

// --- results -------------------------------------------------------------------

void StuntManagerBase::TimeFinished() {
  // The first timeout is only a halt that GiveExtraTime can lift. showOnceAd stays set, so the
  // next one goes on to the failure below.
  if (!showOnceAd) {
    showOnceAd = true;
    SetActive(timeFinishedPanel, true);
    // Without this, Update would come back here next frame with the timer still at or below 0 and
    // fail the run at once.
    useTimer = false;
    HideObjects();
    // After HideObjects, so the button is on even if it is one of the hidden items.
    SetActive(PauseBtn, true);
    if (engine::RigidBody* body = PlayerBody()) body->SetIsKinematic(true);
    return;
  }
  GameFinished = true;
  missionFailPanelActie();
}

void StuntManagerBase::GiveExtraTime() {
  engine::LogInfo("{}: extra time, the clock is back at {} s", TypeName(), kExtraTimeSeconds);
  timer = kExtraTimeSeconds;
  ShowObjects();
  // Lifts the freeze set by TimeFinished; without it the bike would stand still while the clock
  // runs.
  if (engine::RigidBody* body = PlayerBody()) body->SetIsKinematic(false);
  useTimer = true;
}

void StuntManagerBase::NoRewardAd() { SetActive(noRewardPanel, true); }

void StuntManagerBase::missionFailPanelActie() {
  SetActive(MissionFailPanel, true);
  HideObjects();
  LevelFail();
}

void StuntManagerBase::FinishRun(LevelDataScript* record) {
  if (record) SetActive(record->Compparticles, true);
  GameFinished = true;
  // A finish takes the fail panel away, so the two results are not shown together.
  if (MissionFailPanel && MissionFailPanel->activeSelf()) MissionFailPanel->SetActive(false);
  HideObjects();
  if (BikeCam) BikeCam->distance = 6.3f;
}

void StuntManagerBase::HoldRider() {
  if (engine::GameObject* rider = Character.Get()) {
    if (auto* rig = rider->GetComponent<engine::BikeAnimationRig>()) rig->useHands = false;
    if (auto* animator = rider->GetComponent<engine::Animator>()) animator->SetBool("Finish", true);
  }
  if (engine::RigidBody* body = PlayerBody()) body->SetDrag(1);
}

void StuntManagerBase::PulseNextButton() {
  if (!NextBTN) return;
  if (auto* animator = NextBTN->GetComponent<engine::Animator>())
    animator->SetEnabled(currentLevel == 1 || currentLevel == 2);
}

void StuntManagerBase::ShowCompletePanel() {
  SetActive(MissionCompletePanel, true);
  useTimer = false;
  if (BikeDrive) {
    for (auto* source : {BikeDrive->engineIdle.Get(), BikeDrive->engineHigh.Get(), BikeDrive->engineLow.Get()})
      if (source) source->SetEnabled(false);
  }
}

void StuntManagerBase::HideNextOnLastLevel(size_t recordCount) {
  // Slot 0 is no level, so with 17 records the button goes on level 16.
  if (static_cast<size_t>(currentLevel) + 1 == recordCount) SetActive(NextBTN, false);
}

// The keys are only ever set to 1, so finishing a level again takes nothing away. The racing level
// comes from the caller; the others are fixed.
void StuntManagerBase::WriteModeUnlocks(int racingLevel) {
  engine::ProgressStore& store = Store(world());
  if (currentLevel == racingLevel) store.SetInt(kRacingModeUnlocked, 1);
  if (currentLevel == 10) {
    store.SetInt(kFreeModeUnlocked, 1);
    store.SetInt(kAchiDB1, 1);
  }
  if (currentLevel == 16) store.SetInt(kAchiDB2, 1);
}

void StuntManagerBase::OpenRateUsDialog() {
  SetActive(MissionCompletePanel, false);
  SetActive(dialogueRateUs, true);
}

void StuntManagerBase::CalculatePoints() {
  // The bonus stays in `points`: 500 points on level 4 become 5500, and that sum is paid out. Call
  // it once per run, as a second call would add the bonus and pay again.
  points += CompletionBonus(currentLevel);
  int32_t total = AddCoins(Store(world()), points);
  if (TotalPoints) TotalPoints->text = std::to_string(total);
  if (currentPoints) currentPoints->text = std::to_string(points);
}

void StuntManagerBase::rateUsClick() {
  // Offline the dialog just closes and kRatedus is not written.
  if (DeviceOf(world()).Profile().internetReachable) {
    Store(world()).SetInt(kRatedus, 1);
    // The panels are put right before the page opens, so the player comes back to the results.
    SetActive(MissionCompletePanel, true);
    SetActive(dialogueRateUs, false);
    DeviceOf(world()).OpenURL(storePageUrl);
    return;
  }
  SetActive(MissionCompletePanel, true);
  SetActive(dialogueRateUs, false);
}

void StuntManagerBase::notNowClick() {
  SetActive(MissionCompletePanel, true);
  SetActive(dialogueRateUs, false);
  // On a device low on memory the key is left as it was.
  if (!IsLowMemory()) Store(world()).SetInt(kNoadoncom, 1);
}

void StuntManagerBase::myAdFunc() {
  DeviceOf(world()).OpenURL(promotedAppUrl);
  SetActive(myad, false);
  Store(world()).SetInt(kMyad, 1);
}

void StuntManagerBase::RespawnPlayer() {
  if (!Player) return;
  if (auto* rider = Player->GetComponent<PlayerScript>()) rider->Respawn();
}

}  // namespace airtime
