#pragma once
// The race level manager ("SecondMode"): activates the chosen level, spawns
// the player's bike and the opponents, holds them behind the start lights,
// counts the level time down and settles the race when the player crosses the
// finish line or the time runs out.

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/physics/fwd.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/text.h"
#include "engine/vehicles/bike_camera_rig.h"
#include "game/race/level_data_race_mode_script.h"

namespace airtime {

class RaceModeIGM : public engine::Component {
 public:
  static constexpr int kPlayerLayer = 8;
  static constexpr int kOpponentLayer = 10;
  static constexpr float kRedBelowSeconds = 15;
  static constexpr int32_t kWinPoints = 100;
  static constexpr const char* kOpponentWins = "Opponent Wins...";
  static constexpr const char* kSlideDown = "SlideDown";

  // --- scene-set ------------------------------------------------------------
  std::vector<engine::MaterialRef> Skyboxes;
  bool Rotateskybox = false;
  float skyboxRotationSpeed = 0.5f;  // degrees per second of game time
  engine::Handle<engine::BikeCameraRig> cameraRig;
  // Indexed by level number; entry 0 is never played. The name is misspelt on purpose: scenes use this name.
  std::vector<engine::Handle<LevelDataRaceModeScript>> LevlesScript;
  // Template names: the player's bikes by "SelectedVehicle", opponent k from entry k.
  std::vector<std::string> PlayerVehicles;
  std::vector<std::string> OpponentPlayers;
  std::vector<engine::Handle<engine::GameObject>> OptionalItems;
  engine::Handle<engine::GameObject> PausePanel;
  engine::Handle<engine::GameObject> MissionCompletePanel;
  engine::Handle<engine::GameObject> MissionFailPanel;
  engine::Handle<engine::GameObject> timeFinishedPanel;
  engine::Handle<engine::GameObject> NextBTN;
  engine::Handle<engine::GameObject> SkipButton;
  // Shown through the start lights too (also one of OptionalItems).
  engine::Handle<engine::GameObject> PauseBtn;
  engine::Handle<engine::GameObject> noRewardPanel;
  engine::Handle<engine::GameObject> controlButtons;
  engine::Handle<engine::Text> currentPoints;
  engine::Handle<engine::Text> TotalPoints;
  engine::Handle<engine::Text> LevelFailInfo;
  engine::Handle<engine::Text> TimeShow;
  bool useTimer = false;
  engine::Handle<engine::AudioSource> BackGroundMusic;
  engine::Handle<engine::AudioSource> ButtonClickSound;
  engine::Handle<engine::AudioSource> ButtonBackSound;
  std::vector<engine::Handle<engine::Image>> Lights;  // four
  std::string GreenLight;
  std::string RedLight;
  engine::Handle<engine::GameObject> LightsPanel;  // its animator has "SlideDown"

  // --- state ----------------------------------------------------------------
  engine::Handle<engine::GameObject> Player;
  std::vector<engine::Handle<engine::GameObject>> AICar;
  bool GameFinished = false;
  int currentLevel = 0;
  int points = 0;
  float timer = 0;
  // The lights have let the riders go.
  bool released() const { return released_; }

  // --- called by the finish line and the buttons ------------------------------
  // A vehicle crossed the finish line with PositionNo opponents before it; type 0 the player.
  void CheckPosition(int PositionNo, int type, engine::GameObject* car);
  void PauseButton(engine::GameObject* panel);
  void ResumeButton(engine::GameObject* panel);
  void RestartLevel();
  void LoadScene(std::string_view SceneName);
  // Stores 1 under "InRaceGame"; the level number stays.
  void NextLevel();
  void ResetCar();
  void SkipBtn();
  // The finish-camera ending; the complete panel 3 s later.
  void LevelFinished();
  void ActivatePanel(engine::GameObject* panel);
  void DeactivatePanel(engine::GameObject* panel);
  void playButtonSound();
  void playButtonBackSound();

  // The level record in play, or null.
  LevelDataRaceModeScript* ActiveRecord() const;
  engine::RigidBody* PlayerBody() const;
  // The whole minutes and seconds last shown.
  int minutesShown() const { return minutes; }
  int secondsShown() const { return seconds; }

  void Start() override;
  void Update() override;

  // Parts of the scene start, in the order Start runs them. setEnviornment is
  // misspelt on purpose: scenes use this name.
  void setEnviornment();
  void SpawnPlayerVehicle();
  void SpawnOpponentVehicle();
  engine::Routine StartingRace();
  void startRace();
  void CalculateTime();
  void ShowLevelComplete();
  void CalculatePoints();
  void UnlockNextLevel();
  void TimeFinished();
  void HideObjects();
  void ShowObjects();
  void CheckSound();

 private:
  void PickSkybox();
  void ParkIntroCamera();
  void SetLight(size_t index, const std::string& sprite);

  engine::MaterialRef currentSkybox;
  engine::Handle<engine::GameObject> spawnPoint;
  bool useSteeringWheel = false;
  bool released_ = false;
  int minutes = 0;
  int seconds = 0;
  engine::Handle<engine::GameObject> rigCamera_;
};

}  // namespace airtime
