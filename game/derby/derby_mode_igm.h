#pragma once
// The derby's level manager: level choice, spawning, the countdown, the chase
// hand-over between AI cars, cars-left and chances, the recurring health
// pick-up, the centre messages, the crack overlay, results, points and
// unlocks. The cars' damage model (aiDerbyScript, PlayerDerbyScript) calls back in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/renderer.h"
#include "engine/ui/text.h"
#include "engine/vehicles/chase_camera.h"
#include "game/ads/extra_time_receiver.h"
#include "game/derby/level_data_derby_mode_script.h"

namespace airtime {

class DerbyModeIGM : public engine::Component, public ExtraTimeReceiver {
 public:
  static constexpr int kPlayerLayer = 8;
  static constexpr int kOpponentLayer = 10;
  static constexpr float kChaseHandOverDelay = 2;
  static constexpr float kExtraTimeSeconds = 60;
  static constexpr int kMessageFontSize = 34;
  // After a return to the start, further reports of the same exit (another box of the car in
  // the trigger, entries queued in the same step) are ignored this long.
  static constexpr float kExitGraceSeconds = 0.5f;

  // --- scene-set ------------------------------------------------------------
  std::vector<engine::MaterialRef> Skyboxes;
  bool Rotateskybox = false;
  float skyboxRotationSpeed = 0.5f;
  engine::Handle<engine::ChaseCamera> chaseCamera;
  // Arena records by level number; entry 0 is never played. The name is misspelt on purpose: scenes use this name.
  std::vector<engine::Handle<LevelDataDerbyModeScript>> LevlesScript;
  // Template names: the player's cars by "SelectedVehicle", AI car k from entry k.
  std::vector<std::string> PlayerVehicles;
  std::vector<std::string> OpponentPlayers;
  engine::Handle<engine::GameObject> Player;
  std::string position;  // the floating health bar's template
  std::vector<engine::Handle<engine::GameObject>> positionpanel;
  std::vector<engine::Handle<engine::GameObject>> AICar;
  bool GameFinished = false;
  int currentLevel = 0;
  std::vector<engine::Handle<engine::GameObject>> OptionalItems;
  engine::Handle<engine::GameObject> PausePanel;
  engine::Handle<engine::GameObject> MissionCompletePanel;
  engine::Handle<engine::GameObject> MissionFailPanel;
  engine::Handle<engine::GameObject> timeFinishedPanel;
  engine::Handle<engine::GameObject> NextBTN;
  engine::Handle<engine::GameObject> noRewardPanel;
  // The time-up panel's video button: shown only when a video can be played.
  engine::Handle<engine::GameObject> WatchVideoButton;
  engine::Handle<engine::GameObject> controlButtons;
  engine::Handle<engine::Text> currentPoints;
  engine::Handle<engine::Text> TotalPoints;
  engine::Handle<engine::Text> LevelFailInfo;
  engine::Handle<engine::Text> StartRaceText;
  int32_t points = 0;
  int32_t TotalChancesleft = 2;
  engine::Handle<engine::Text> TimeShow;
  engine::Handle<engine::Text> CarsLeftText;
  engine::Handle<engine::Text> ChancesLeftText;
  float timer = 0;
  bool useTimer = true;
  engine::Handle<engine::AudioSource> BackGroundMusic;
  engine::Handle<engine::AudioSource> ButtonClickSound;
  engine::Handle<engine::AudioSource> ButtonBackSound;
  // Countdown beeps and the release (clip names for the mixer).
  engine::Handle<engine::AudioSource> CountdownSound;
  engine::Handle<engine::AudioSource> StartSound;
  engine::Handle<engine::GameObject> positionCanvas;
  engine::Handle<engine::Image> HealthImage;
  engine::Handle<engine::GameObject> CrackPanel;
  std::string healthobject;  // the pick-up's template
  std::vector<engine::Handle<engine::MeshRenderer>> enviornmentMeshRenderer;
  std::vector<engine::MaterialRef> enviornmentMaterial;

  // --- engine hooks ---------------------------------------------------------
  // Scene start: time scale and listener at 1, player and opponents colliding, a random skybox,
  // controls, the level record, player and opponent cars, counters, the
  // in-play items hidden, the sound setting, the first chaser.
  void Start() override;
  // Skybox, the reward poll, then the timer once the countdown has ended.
  void Update() override;

  // --- called by the cars ---------------------------------------------------
  // An AI car is wrecked: out of AICar, "Opponent Destroyed", the win when none is left.
  void RemoveCar(engine::GameObject& car);
  // Schedules chasePlayer after 2 s.
  void StartChasing();
  // Picks one AI car at random to hunt the player (none when none is left).
  void chasePlayer();
  // The player left the arena: a chance used up (back to the start) or the level lost.
  void playerHit();
  void MissionFail();
  // The crack overlay for 1 s; misspelt on purpose: scenes use this name.
  void showCarckPanel();
  void HideCrackPanel();
  // Starts the pick-up routine again.
  void startSpawnHealthObj();

  // --- buttons --------------------------------------------------------------
  // Starts the countdown; the derby does not start by itself.
  void startTheRace();
  void PauseButton(engine::GameObject* panel);
  void ResumeButton(engine::GameObject* panel);
  void RestartLevel();
  void LoadScene(std::string_view sceneName);
  // Stores currentLevel + 1 under "CurrentLevel".
  void NextLevel();
  void ActivatePanel(engine::GameObject* panel);
  void DeactivatePanel(engine::GameObject* panel);
  void playButtonSound();
  void playButtonBackSound();
  // The time-up panel's video: through the ad manager, or the no-video answer.
  void WatchVideoForTime();
  // Whether a rewarded video could be shown now.
  bool RewardedVideoAvailable();
  // The ad manager's reward: the poll gives the 60 s on the next frame.
  void GiveExtraTime() override;
  void NoVideoAvailable() override { engine::SetActive(noRewardPanel, true); }

  // --- steps (public for the scene's wiring and tests) ------------------------
  void startRace();
  void LevelFinished();
  void ShowLevelComplete();
  void CalculatePoints();
  void UnlockNextLevel();
  void TimeFinished();
  void UpdateTotalCarsLeft();
  void UpdateChancesLeft();
  void HideObjects();
  void ShowObjects();

  // The arena record in play, or null.
  LevelDataDerbyModeScript* ActiveRecord() const;
  // Whether hits on the AI cars count: not after the result, nor while the player's car is
  // frozen behind the time-up panel.
  bool PlayerCanScore() const { return !GameFinished && !timeUp_; }
  bool timeUp() const { return timeUp_; }
  bool extraTimeGiven() const { return extraTimeGiven_; }
  bool startGame() const { return startGame_; }
  bool useSteeringWheel() const { return useSteeringWheel_; }
  int rand() const { return rand_; }
  float respawingtime() const { return respawingtime_; }
  engine::GameObject* spawnPoint() const { return spawnPoint_.Get(); }
  // The pick-up the routine placed last (empty once taken or before the first).
  engine::GameObject* healthPickUp() const { return healthPickUp_.Get(); }
  int minutes() const { return minutes_; }
  int seconds() const { return seconds_; }

 private:
  void SetControls();
  void setEnviornment();  // misspelt on purpose: scenes use this name
  void SpawnPlayerVehicle();
  void SpawnOpponentVehicle();
  void CheckSound();
  void CalculateTime();
  void PollReward();
  void SetListenerVolume(float volume);
  engine::Routine StartingRace();
  engine::Routine SpawnHealthObject();
  engine::Routine ShowMissionFail();
  engine::Routine HideText();
  // The round has its result: the player's car stands on its hand brake, no car hunts it.
  void StopTheRound();

  engine::MaterialRef currentSkybox_;
  engine::Handle<engine::GameObject> spawnPoint_;
  bool useSteeringWheel_ = false;
  int minutes_ = 0;
  int seconds_ = 0;
  bool startGame_ = false;
  int rand_ = 0;
  float respawingtime_ = 0;
  engine::Handle<engine::GameObject> healthPickUp_;
  bool startTheRaceCalled_ = false;
  bool missionFailed_ = false;
  bool timeUp_ = false;
  bool extraTimeGiven_ = false;
  double exitGraceUntil_ = -1;
};

}  // namespace airtime
