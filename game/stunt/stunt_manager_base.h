#pragma once
// What both stunt level managers share: the level records, the spawned bike,
// the timer and its display, the intro camera, sounds, panels, the time-up
// offer and the completion points. IngameManager and IngameManagerracing add
// the level choice, the events and the results on top.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/physics/fwd.h"
#include "engine/ui/material.h"
#include "engine/ui/text.h"
#include "engine/vehicles/bike_animation_rig.h"
#include "engine/vehicles/bike_camera_rig.h"
#include "engine/vehicles/bike_controller.h"
#include "game/level/level_screen.h"
#include "game/stunt/level_data_script.h"

namespace airtime {

// Coins a finished level pays, by level number (0 and 15 up pay nothing).
int32_t CompletionBonus(int level);

class StuntManagerBase : public engine::Component {
 public:
  static constexpr float kExtraTimeSeconds = 40;
  static constexpr float kRedBelowSeconds = 15;
  static constexpr int kLastTimerlessLevel = 3;
  // The player's bike and the opponents ride on these layers, through each other.
  static constexpr int kPlayerLayer = 8;
  static constexpr int kOpponentLayer = 10;

  // --- scene-set ------------------------------------------------------------
  std::vector<engine::MaterialRef> Skyboxes;
  bool Rotateskybox = false;
  float skyboxRotationSpeed = 0.5f;  // degrees per second of game time
  engine::Handle<engine::BikeCameraRig> BikeCam;
  // Career level records; element 1 is the free-mode course. Element 0 is never played.
  // The name is misspelt on purpose: scenes use this name.
  std::vector<engine::Handle<LevelDataScript>> LevlesScript;
  // Bike template names, indexed by "SelectedVehicle".
  std::vector<std::string> PlayerVehicles;
  // In-play interface items hidden while a panel is up.
  std::vector<engine::Handle<engine::GameObject>> OptionalItems;
  engine::Handle<engine::GameObject> MissionFailPanel;
  engine::Handle<engine::GameObject> SkipButton;
  engine::Handle<engine::Text> TimeShow;
  engine::Handle<engine::AudioSource> BackGroundMusic;
  engine::Handle<engine::AudioSource> ButtonClickSound;
  engine::Handle<engine::AudioSource> ButtonBackSound;
  bool FreeMode = false;
  engine::Handle<engine::GameObject> PauseBtn;
  engine::Handle<engine::Text> Testing;
  engine::Handle<engine::GameObject> dialogueRateUs;
  engine::Handle<engine::GameObject> oldBikePanel;
  engine::Handle<engine::GameObject> MissionCompletePanel;
  engine::Handle<engine::GameObject> timeFinishedPanel;
  engine::Handle<engine::GameObject> NextBTN;  // carries the animator that makes it pulse
  engine::Handle<engine::GameObject> noRewardPanel;
  engine::Handle<engine::Text> currentPoints;
  engine::Handle<engine::Text> TotalPoints;
  engine::Handle<engine::GameObject> myad;
  std::string storePageUrl = "https://play.google.com/store/apps/details?id=com.airtime.stunts";
  std::string promotedAppUrl = "https://play.google.com/store/apps/details?id=com.airtime.derby";

  // --- state ----------------------------------------------------------------
  bool showOnceAd = false;
  engine::MaterialRef currentSkybox;
  engine::Handle<engine::GameObject> Player;
  engine::Handle<engine::GameObject> spawnPoint;
  bool GameFinished = false;
  int currentLevel = 0;
  float timer = 0;
  int minutes = 0;
  int seconds = 0;
  bool useTimer = false;
  engine::Handle<engine::BikeController> BikeDrive;
  engine::Handle<engine::GameObject> Character;
  int RespawnCount = 0;
  int points = 0;
  // The new-bike notice is up: the intro's end and a flyby leave the timer stopped.
  bool timerHeldByNotice = false;

  // --- operations -----------------------------------------------------------
  // Every item of OptionalItems off / on.
  void HideObjects();
  void ShowObjects();
  void ActivatePanel(engine::GameObject* panel);
  void DeactivatePanel(engine::GameObject* panel);
  void playButtonSound();
  void playButtonBackSound();
  // Diagnostic: the Testing label reads "pause Ad Call".
  void Test();
  // Ends the intro: camera to its rig, skip button off, timer per level, anchor off.
  void SkipBtn();
  // Level time is up: the first time the extra-time offer, then failure.
  void TimeFinished();
  // The rewarded ad paid: 40 s, interface back, bike free, timer on.
  void GiveExtraTime();
  // Shows noRewardPanel (no rewarded video on this device).
  void NoRewardAd();
  void missionFailPanelActie();
  virtual void LevelFail() = 0;
  // Adds the level's bonus to points and "TotalPoints"; updates both labels.
  void CalculatePoints();
  void rateUsClick();
  void notNowClick();
  // Opens the promoted app's store page; hides myad; writes "myad" 1.
  virtual void myAdFunc();

  // The spawned bike's rigid body, or null.
  engine::RigidBody* PlayerBody() const;
  // The bike camera rig's camera, remembered while it is parked elsewhere.
  engine::GameObject* RigCamera();

  // The level record in play, or null when the scene has none for this level.
  virtual LevelDataScript* ActiveRecord() const = 0;
  // The career level the scene plays for the stored "CurrentLevel" (level 1 when it has no record).
  int CareerLevelToPlay() const;

  void Update() override;
  void LateUpdate() override;

 protected:
  static LevelDataScript* RecordAt(const std::vector<engine::Handle<LevelDataScript>>& records, int index);
  static bool Playable(int level, const std::vector<engine::Handle<LevelDataScript>>& records) {
    return level >= 1 && RecordAt(records, level);
  }
  // `level` when its record exists, else an error naming what exists and 1.
  int CheckedLevel(int level, const std::vector<engine::Handle<LevelDataScript>>& records,
                   std::string_view source) const;
  // Takes the record's spawn point and activates its object; false when there is none.
  bool ActivateRecord(LevelDataScript* record);
  bool IsLowMemory() const;
  void SendEvent(std::string_view name) const;
  // The scene-start steps both managers share, from time scale 1 through the
  // spawned bike's controller.
  void StartLevelScene();
  // Activates the chosen level's record (each manager picks it its own way);
  // misspelt on purpose: scenes use this name, as are ShowEnviornment and missionFailPanelActie.
  virtual void setEnviornment() = 0;
  void PickSkybox();
  void SpawnPlayerVehicle();
  void ShowEnviornment();
  void CheckSound();
  void CalculateTime();
  // Whether the timer runs once the intro ends (levels 0 to 3 aside).
  virtual bool TimerRunsAfterIntro() const = 0;
  void ShowUnlimited();
  // The shared middle of LevelFinished: the effect on, the run ends, the camera holds.
  void FinishRun(LevelDataScript* record);
  // The rider lets go and cheers; the bike's drag goes up.
  void HoldRider();
  // NextBTN pulses on levels 1 and 2 only.
  void PulseNextButton();
  // The complete panel up, the timer off, the engine sounds off.
  void ShowCompletePanel();
  void HideNextOnLastLevel(size_t recordCount);
  // "racingModeUnlocked" on `racingLevel`, "FreeModeUnlocked" and "AchiDB1" on 10, "AchiDB2" on 16.
  void WriteModeUnlocks(int racingLevel);
  void OpenRateUsDialog();
  void RespawnPlayer();
  void SetListenerVolume(float volume);
  void IgnorePlayerOpponentCollisions();

 private:
  engine::Handle<engine::GameObject> rigCamera_;
};

}  // namespace airtime
