#pragma once
// A second, simpler stunt level manager that no scene of the build selects:
// career records only, "Level Number" events, a one-time new-bike notice on
// level 4, no rewarded ad and no sticky pause.

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "game/stunt/stunt_manager_base.h"

namespace airtime {

class IngameManagerracing : public StuntManagerBase {
 public:
  static constexpr float kRateUsSeconds = 4;

  // The new-bike notice shown once, on level 4.
  engine::Handle<engine::GameObject> NewBike;

  void PauseButton(engine::GameObject* panel);
  void ResumeButton(engine::GameObject* panel);
  void RestartLevel();
  void LoadScene(std::string_view sceneName);
  void UnlockNewBikeNow_Click();
  void ResetCar();

  void LevelFinished();
  void ShowLevelComplete();
  void UnlockNextLevel();
  void NextLevel();
  // Writes "RewardAdCallDB" and asks for no ad (low-memory devices: the notice).
  void ExtraTimeBTN();
  // Does nothing here: the failure panel is up and time keeps running.
  void LevelFail() override;
  void OffRateUsDialogue();
  void myAdFunc() override;

  LevelDataScript* ActiveRecord() const override;

  void Start() override;
  void OnDisable() override;

 protected:
  bool TimerRunsAfterIntro() const override { return true; }

 private:
  void setEnviornment() override;
};

}  // namespace airtime
