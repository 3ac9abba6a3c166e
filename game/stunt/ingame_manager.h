#pragma once
// The stunt level manager: runs one level of the career (build index 2), the
// free ride ("FreeMode", build index 3) or the racing stunt set (build index
// 4) from scene start to its result.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "game/ads/extra_time_receiver.h"
#include "game/stunt/stunt_manager_base.h"

namespace airtime {

inline constexpr int kCareerSceneIndex = 2;
inline constexpr int kFreeModeSceneIndex = 3;
inline constexpr int kRacingSetSceneIndex = 4;

class IngameManager : public StuntManagerBase, public ExtraTimeReceiver {
 public:
  // The manager of the running scene; empty once its scene is gone.
  static engine::Handle<IngameManager> instance;

  // --- scene-set (besides the shared fields) ----------------------------------
  engine::Handle<engine::GameObject> loadingScreen;
  std::vector<engine::Handle<LevelDataScript>> LevlesScriptRacingNew;

  // Sticky pause: the time scale is forced to 0 after every frame while set.
  bool IsAlreadyPaused = false;

  // --- buttons ----------------------------------------------------------------
  void PauseButton(engine::GameObject* panel);
  void ResumeButton(engine::GameObject* panel);
  void Pause_RestartLevel();
  void Pause_LoadScene(std::string_view sceneName);
  void RestartLevel();
  void LoadScene(std::string_view sceneName);
  void UnlockNewBikeNow_Click();
  // Counts presses 0 to 3 (the fourth writes "LvlCompleteAdCallDB"), then respawns the bike.
  void ResetCar();
  // Both banners off, if there is an ad manager.
  void rectHideBanner();

  // --- results ----------------------------------------------------------------
  // The rider reached the finish: effect, camera hold, events; the panel in 3 s.
  void LevelFinished();
  // Points, unlocks, the Next button and, from level 7, the rate-us dialog.
  void ShowLevelComplete();
  void UnlockNextLevel();
  // Stores the next level's number (the scene is reloaded by the button).
  void NextLevel();
  // The time-up panel's offer: a rewarded ad, or the no-reward notice on low-memory devices.
  void ExtraTimeBTN();
  void LevelFail() override;
  // The rewarded ad paid: 40 s on the clock (the ad manager's reward grant).
  void GiveExtraTime() override { StuntManagerBase::GiveExtraTime(); }
  void NoVideoAvailable() override { NoRewardAd(); }

  LevelDataScript* ActiveRecord() const override;

  void Start() override;
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  bool TimerRunsAfterIntro() const override;

 private:
  void setEnviornment() override;
  const std::vector<engine::Handle<LevelDataScript>>& ActiveArray() const;
  bool OnRacingSet() const;
  int BuildIndex() const;
  void SendRestartEvent();
  // The first-attempt event for `prefix` + level, then the "_overall" one.
  void SendOutcomeEvents(std::string_view prefix, std::string_view firstSuffix);
  void ShowLoadingScreen();
};

}  // namespace airtime
