#include "game/stunt/ingame_managerracing.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/event_analytics.h"
#include "game/progress/progress_keys.h"
#include "game/progress/progress_rules.h"
#include "game/progress/world_services.h"
#include "game/stunt/stunt_ads.h"

namespace airtime {

namespace {

constexpr const char* kMainMenu = "MainMenu";
constexpr float kLevelCompleteDelay = 3;
constexpr int kNewBikeLevel = 4;
constexpr int kRacingUnlockLevel = 6;

}  // namespace

LevelDataScript* IngameManagerracing::ActiveRecord() const {
  return RecordAt(LevlesScript, FreeMode ? 1 : currentLevel);
}

void IngameManagerracing::Start() {
  StartLevelScene();

  engine::ProgressStore& store = Store(world());
  // The stored value makes this a one-time step: the first start on level 4 reads 0, shows the
  // notice and writes 1, and later starts read 1 and skip it.
  if (currentLevel == kNewBikeLevel && store.GetInt(kFirstTimeLvl4, 0) == 0) {
    SetActive(NewBike, true);
    store.SetInt(kFirstTimeLvl4, 1);
  }
  // Events count one below currentLevel, so level 4 is reported as "Level Number 3 Started".
  // LevelFinished subtracts the same 1, which keeps started and completed events paired.
  SendEvent("Level Number " + std::to_string(currentLevel - 1) + " Started");

  if (FindAdsManager(world())) {
    stunt_ads::ShowInterstitialDelayed(*this);
    stunt_ads::HideBanners(world());
  }
}

void IngameManagerracing::setEnviornment() {
  if (FreeMode) {
    ActivateRecord(RecordAt(LevlesScript, 1));
    useTimer = false;
    return;
  }
  currentLevel = CheckedLevel(Store(world()).GetInt(kCurrentLevel, 0), LevlesScript, "\"CurrentLevel\"");
  LevelDataScript* record = RecordAt(LevlesScript, currentLevel);
  // If ActivateRecord returns false, the record is not read and timer stays as it was.
  if (ActivateRecord(record)) timer = record->LevelTimer;
  if (currentLevel <= kLastTimerlessLevel) ShowUnlimited();
}

// Cancels by the name LevelFinished schedules under, so the two strings have to stay equal.
void IngameManagerracing::OnDisable() { CancelScheduled("ShowLevelComplete"); }

// --- buttons -----------------------------------------------------------------------

void IngameManagerracing::PauseButton(engine::GameObject* panel) {
  stunt_ads::ShowBanners(world());
  world().SetTimeScale(0);
  SetListenerVolume(0);
  ActivatePanel(panel);
  HideObjects();
}

void IngameManagerracing::ResumeButton(engine::GameObject* panel) {
  world().SetTimeScale(1);
  DeactivatePanel(panel);
  SetListenerVolume(1);
  ShowObjects();
  if (FindAdsManager(world())) {
    stunt_ads::ShowInterstitialDelayed(*this);
    stunt_ads::HideBanners(world());
  }
}

void IngameManagerracing::RestartLevel() {
  showOnceAd = false;
  world().LoadScene(world().activeScene().buildIndex);
}

void IngameManagerracing::LoadScene(std::string_view sceneName) { world().LoadScene(sceneName); }

void IngameManagerracing::UnlockNewBikeNow_Click() { world().LoadScene(kMainMenu); }

void IngameManagerracing::ResetCar() {
  // Runs 0, 1, 2, 3 and back to 0. Unlike in IngameManager, wrapping round writes no ad key.
  RespawnCount = RespawnCount == 3 ? 0 : RespawnCount + 1;
  RespawnPlayer();
}

// --- results -----------------------------------------------------------------------

void IngameManagerracing::LevelFinished() {
  FinishRun(RecordAt(LevlesScript, currentLevel));
  SendEvent("Level Number " + std::to_string(currentLevel - 1) + " Completed");
  Schedule("ShowLevelComplete", kLevelCompleteDelay, [this] { ShowLevelComplete(); });
  HoldRider();
}

void IngameManagerracing::ShowLevelComplete() {
  PulseNextButton();
  ShowCompletePanel();
  CalculatePoints();
  HideNextOnLastLevel(LevlesScript.size());
  UnlockNextLevel();
  WriteModeUnlocks(kRacingUnlockLevel);
  if (RateUsCounterSaysShow(Store(world()))) {
    OpenRateUsDialog();
    // The dialog closes by itself after 4 seconds, and OffRateUsDialogue then switches the
    // complete panel on.
    Schedule("OffRateUsDialogue", kRateUsSeconds, [this] { OffRateUsDialogue(); });
  } else {
    stunt_ads::ShowBanners(world());
  }
}

void IngameManagerracing::OffRateUsDialogue() {
  SetActive(dialogueRateUs, false);
  SetActive(MissionCompletePanel, true);
}

void IngameManagerracing::UnlockNextLevel() {
  // Build index 4 is the racing set; a result there must not advance the career's unlock key.
  if (world().activeScene().buildIndex == 4) return;
  ApplyUnlockRule(Store(world()), kUnlockedLevels, currentLevel, static_cast<int>(LevlesScript.size()));
}

void IngameManagerracing::NextLevel() { Store(world()).SetInt(kCurrentLevel, currentLevel + 1); }

void IngameManagerracing::ExtraTimeBTN() {
  if (IsLowMemory()) {
    NoRewardAd();
    return;
  }
  Store(world()).SetInt(kRewardAdCallDB, 1);
}

void IngameManagerracing::LevelFail() {}

void IngameManagerracing::myAdFunc() {
  StuntManagerBase::myAdFunc();
  if (world().GetService<ReplayRide>()) return;
  engine::EventAnalytics* analytics = Analytics(world());
  if (!analytics) {
    engine::LogError("Analytics: Error in Analytics: no analytics service for \"MyadClicked\"");
    return;
  }
  try {
    analytics->RecordEvent("MyadClicked");
  } catch (const std::exception& e) {
    engine::LogError("Analytics: Error in Analytics: {}", e.what());
  }
}

}  // namespace airtime
