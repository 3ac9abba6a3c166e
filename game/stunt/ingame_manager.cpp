#include "game/stunt/ingame_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ads/ads_caller_manager.h"
#include "game/progress/progress_keys.h"
#include "game/progress/progress_rules.h"
#include "game/progress/world_services.h"
#include "game/stunt/stunt_ads.h"

namespace airtime {

engine::Handle<IngameManager> IngameManager::instance;

namespace {

constexpr const char* kMainMenu = "MainMenu";
constexpr float kLevelCompleteDelay = 3;
// Seconds the rate-us dialog stays open before notNowClick runs by itself.
constexpr float kNotNowDelay = 4;
constexpr int kFirstRateUsLevel = 7;

}  // namespace

int IngameManager::BuildIndex() const { return world().activeScene().buildIndex; }

bool IngameManager::OnRacingSet() const { return BuildIndex() == kRacingSetSceneIndex; }

const std::vector<engine::Handle<LevelDataScript>>& IngameManager::ActiveArray() const {
  return OnRacingSet() ? LevlesScriptRacingNew : LevlesScript;
}

LevelDataScript* IngameManager::ActiveRecord() const {
  // Free ride uses record 1 of the career list whatever currentLevel holds, the same record
  // setEnviornment activates.
  if (FreeMode) return RecordAt(LevlesScript, 1);
  return RecordAt(ActiveArray(), currentLevel);
}

// True for career levels only: setEnviornment turns the timer off in free ride and calls
// ShowUnlimited for the racing set.
bool IngameManager::TimerRunsAfterIntro() const { return !(FreeMode || OnRacingSet()); }

// --- scene start -------------------------------------------------------------------

void IngameManager::Start() {
  instance = this;
  IsAlreadyPaused = false;
  StartLevelScene();

  switch (BuildIndex()) {
    case kCareerSceneIndex:
      SendEvent("start_career" + std::to_string(currentLevel));
      break;
    case kFreeModeSceneIndex:
      SendEvent("start_stuntMode");
      break;
    case kRacingSetSceneIndex:
      SendEvent("start_racing" + std::to_string(currentLevel));
      break;
    default:
      break;
  }

  if (FindAdsManager(world())) {
    stunt_ads::ShowInterstitialDelayed(*this);
    stunt_ads::HideBanners(world());
  }
}

void IngameManager::setEnviornment() {
  if (FreeMode) {
    ActivateRecord(RecordAt(LevlesScript, 1));
    useTimer = false;
    return;
  }
  engine::ProgressStore& store = Store(world());
  if (OnRacingSet()) {
    currentLevel =
        CheckedLevel(store.GetInt(kCurrentLevelRacingNew, 1), LevlesScriptRacingNew, "\"CurrentLevelRacingNew\"");
    LevelDataScript* record = RecordAt(LevlesScriptRacingNew, currentLevel);
    // The record is read only after ActivateRecord returns true; otherwise timer keeps the value
    // it had.
    if (ActivateRecord(record)) timer = record->LevelTimer;
    ShowUnlimited();
    return;
  }
  currentLevel = CheckedLevel(store.GetInt(kCurrentLevel, 0), LevlesScript, "\"CurrentLevel\"");
  LevelDataScript* record = RecordAt(LevlesScript, currentLevel);
  if (ActivateRecord(record)) timer = record->LevelTimer;
  if (currentLevel <= kLastTimerlessLevel) ShowUnlimited();
}

// --- every frame and the application -------------------------------------------------

void IngameManager::LateUpdate() {
  StuntManagerBase::LateUpdate();
  // Comes after the base's LateUpdate so that a time scale set earlier in the frame is overwritten
  // while the sticky pause holds.
  if (IsAlreadyPaused) world().SetTimeScale(0);
}

void IngameManager::OnApplicationPause(bool paused) {
  if (paused) {
    world().SetTimeScale(0);
    return;
  }
  // Returning to the app restarts time only when the sticky flag is clear, so a pause made with it
  // survives a trip to the background.
  world().SetTimeScale(IsAlreadyPaused ? 0 : 1);
}

// Drops the results step that LevelFinished may still have pending, so that it does not run for a
// disabled manager. The string must match the name used in Schedule.
void IngameManager::OnDisable() { CancelScheduled("ShowLevelComplete"); }

void IngameManager::OnDestroy() {
  // Another manager may have put itself into instance by now, so only the one it still points to
  // clears it.
  if (instance.Get() == this) instance.Reset();
}

// --- buttons -----------------------------------------------------------------------

void IngameManager::PauseButton(engine::GameObject* panel) {
  ActivatePanel(panel);
  HideObjects();
  // Low-memory devices pause through the time scale alone: the sticky flag is not set and no
  // pause-ad key is written.
  if (!IsLowMemory()) {
    Store(world()).SetInt(kPauseAdCallDB, 1);
    IsAlreadyPaused = true;
  }
  stunt_ads::ShowBanners(world());
  world().SetTimeScale(0);
  SetListenerVolume(0);
}

void IngameManager::ResumeButton(engine::GameObject* panel) {
  if (!IsLowMemory()) {
    // Clearing the flag matters as much as restoring the scale below; if it stayed set, the next
    // LateUpdate would set the scale to 0 again.
    IsAlreadyPaused = false;
    rectHideBanner();
  }
  world().SetTimeScale(1);
  DeactivatePanel(panel);
  SetListenerVolume(1);
  ShowObjects();
  if (FindAdsManager(world())) {
    stunt_ads::ShowInterstitialDelayed(*this);
    stunt_ads::HideBanners(world());
  }
}

void IngameManager::rectHideBanner() { stunt_ads::HideBanners(world()); }

void IngameManager::ShowLoadingScreen() { SetActive(loadingScreen, true); }

void IngameManager::SendRestartEvent() {
  switch (BuildIndex()) {
    case kCareerSceneIndex:
      SendEvent("restart_career" + std::to_string(currentLevel));
      break;
    case kFreeModeSceneIndex:
      SendEvent("restart_stuntMode");
      break;
    case kRacingSetSceneIndex:
      SendEvent("restart_racing" + std::to_string(currentLevel));
      break;
    default:
      break;
  }
}

void IngameManager::RestartLevel() {
  showOnceAd = false;
  IsAlreadyPaused = false;
  ShowLoadingScreen();
  world().LoadScene(BuildIndex());
  if (!IsLowMemory()) Store(world()).SetInt(kLvlCompleteAdCallDB, 1);
  SendRestartEvent();
}

// Restarting from the pause menu takes down the banners PauseButton put up and, unlike
// RestartLevel, does not write kLvlCompleteAdCallDB.
void IngameManager::Pause_RestartLevel() {
  ShowLoadingScreen();
  IsAlreadyPaused = false;
  rectHideBanner();
  world().LoadScene(BuildIndex());
  SendRestartEvent();
}

void IngameManager::LoadScene(std::string_view sceneName) {
  ShowLoadingScreen();
  if (!IsLowMemory()) {
    IsAlreadyPaused = false;
    Store(world()).SetInt(kLvlCompleteAdCallDB, 1);
  }
  world().LoadScene(sceneName);
}

void IngameManager::Pause_LoadScene(std::string_view sceneName) {
  ShowLoadingScreen();
  IsAlreadyPaused = false;
  world().LoadScene(sceneName);
}

void IngameManager::UnlockNewBikeNow_Click() {
  ShowLoadingScreen();
  IsAlreadyPaused = false;
  rectHideBanner();
  world().LoadScene(kMainMenu);
}

void IngameManager::ResetCar() {
  if (RespawnCount == 3) {
    RespawnCount = 0;
    if (!IsLowMemory()) Store(world()).SetInt(kLvlCompleteAdCallDB, 1);
  } else {
    ++RespawnCount;
  }
  RespawnPlayer();
}

// --- results -----------------------------------------------------------------------

void IngameManager::SendOutcomeEvents(std::string_view prefix, std::string_view firstSuffix) {
  engine::ProgressStore& store = Store(world());
  const bool racing = OnRacingSet();
  const std::string key = racing ? Mode3FirstAttemptKey(currentLevel) : FirstAttemptKey(currentLevel);
  const std::string level = std::to_string(currentLevel);
  if (store.GetInt(key, 0) == 0) {
    SendEvent(std::string(prefix) + level + std::string(firstSuffix));
    store.SetInt(key, 1);
  }
  SendEvent(std::string(prefix) + level + "_overall");
}

void IngameManager::LevelFinished() {
  FinishRun(ActiveRecord());
  Schedule("ShowLevelComplete", kLevelCompleteDelay, [this] { ShowLevelComplete(); });
  HoldRider();
  switch (BuildIndex()) {
    case kCareerSceneIndex:
      SendOutcomeEvents("clear_career", "_1stAttempt");
      break;
    case kFreeModeSceneIndex:
      SendEvent("clear_Stunt_overall");
      break;
    case kRacingSetSceneIndex:
      SendOutcomeEvents("clear_racing", "_1stAttempt");
      break;
    default:
      break;
  }
}

void IngameManager::ShowLevelComplete() {
  stunt_ads::ShowBanners(world());
  PulseNextButton();
  ShowCompletePanel();
  CalculatePoints();
  HideNextOnLastLevel(ActiveArray().size());
  UnlockNextLevel();
  // Results from the racing set leave the mode unlocks alone.
  if (!OnRacingSet()) WriteModeUnlocks(4);
  // Levels below 7 end here, so the rate-us counter is not consulted and the time scale is not
  // changed. From level 7 on, time is frozen at the end whether or not the dialog opens.
  if (currentLevel < kFirstRateUsLevel) return;
  if (RateUsCounterSaysShow(Store(world()))) {
    OpenRateUsDialog();
    Schedule("notNowClick", kNotNowDelay, [this] { notNowClick(); });
  } else if (!IsLowMemory()) {
    Store(world()).SetInt(kNoadoncom, 1);
  }
  world().SetTimeScale(0);
}

void IngameManager::UnlockNextLevel() {
  const auto& records = ActiveArray();
  // Each set pairs its own unlock key with its own record count, which keeps career and racing
  // progress apart.
  ApplyUnlockRule(Store(world()), OnRacingSet() ? kUnlockedLevelsRacingNew : kUnlockedLevels, currentLevel,
                  static_cast<int>(records.size()));
}

void IngameManager::NextLevel() {
  if (!IsLowMemory()) IsAlreadyPaused = false;
  engine::ProgressStore& store = Store(world());
  // Finishing level 5 stores 6 for the next scene start. The currentLevel field itself stays at 5,
  // so the event below still names the level just finished.
  store.SetInt(OnRacingSet() ? kCurrentLevelRacingNew : kCurrentLevel, currentLevel + 1);
  if (!IsLowMemory()) store.SetInt(kLvlCompleteAdCallDB, 1);
  switch (BuildIndex()) {
    case kCareerSceneIndex:
      SendEvent("next_career" + std::to_string(currentLevel));
      break;
    case kFreeModeSceneIndex:
      SendEvent("next_stunt");
      break;
    case kRacingSetSceneIndex:
      SendEvent("next_racing" + std::to_string(currentLevel));
      break;
    default:
      break;
  }
}

void IngameManager::ExtraTimeBTN() {
  // With ads off on this device no video can come either.
  const AdsCallerManager* ads = FindAdsManager(world());
  if (IsLowMemory() || !ads || !ads->Running()) {
    NoRewardAd();
    return;
  }
  stunt_ads::RewardedAdShowMultiple(world());
}

void IngameManager::LevelFail() {
  stunt_ads::ShowBanners(world());
  switch (BuildIndex()) {
    case kCareerSceneIndex:
      SendOutcomeEvents("fail_career", "1stAttempt");
      break;
    case kFreeModeSceneIndex:
      SendEvent("fail_stunt");
      break;
    case kRacingSetSceneIndex:
      SendOutcomeEvents("fail_racing", "1stAttempt");
      break;
    default:
      break;
  }
  // The flag makes LateUpdate hold time at 0 until something clears it, as RestartLevel and the
  // scene-loading buttons do. On low-memory devices the single time scale call below has to do.
  if (!IsLowMemory()) IsAlreadyPaused = true;
  world().SetTimeScale(0);
}

}  // namespace airtime
