#pragma once
// The main menu scene's one manager: the garage (browse, buy, select,
// recolour, coins for a video), mode and level selection with their locks and
// delayed scene loads, settings, the games service, the social page and the
// quit dialog. Every reference below comes from the menu scene; an empty one
// makes the steps that use it do nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/text.h"
#include "game/ads/reward_listener.h"
#include "game/menu/garage_orbit_camera.h"

namespace engine {
class ProgressStore;
class Device;
class GamesService;
}  // namespace engine

namespace airtime {

class AdsCallerManager;

// The scenes the menu loads.
inline constexpr int kCareerSceneIndex = 2;
inline constexpr int kFreeModeSceneIndex = 3;
inline constexpr int kRacingSetSceneIndex = 4;
inline constexpr const char* kFreeModeSceneName = "FreeMode";
inline constexpr const char* kRaceModeSceneName = "SecondMode";
inline constexpr const char* kDerbyModeSceneName = "DerbyMode";

class MainMenuManager : public engine::Component, public RewardListener {
 public:
  // The menu of the loaded menu scene; empty once that scene is gone.
  static engine::Handle<MainMenuManager> instance;

  // --- garage ------------------------------------------------------------
  int currentVehicle = 0;
  std::vector<std::string> PlayerVehicles;  // model template per vehicle index
  engine::Handle<engine::GameObject> Player;
  engine::Handle<engine::GameObject> SpawnObject;
  engine::Handle<GarageOrbitCamera> CameraScript;
  engine::Handle<engine::Text> TotalCoins;
  engine::Handle<engine::Text> vehiclePrice;
  engine::Handle<engine::Text> VehiclePurchasingInfoText;
  std::vector<int32_t> CarUnlockingPoints;  // price per vehicle index; entry 0 unused
  engine::Handle<engine::Button> PlayBTN;
  engine::Handle<engine::GameObject> BuyBTN;
  engine::Handle<engine::GameObject> insufficeintCoinsPanel;  // misspelt on purpose: scenes use this name
  engine::Handle<engine::GameObject> ColorSelectionPanel;
  engine::Handle<engine::GameObject> NextBtn;
  engine::Handle<engine::GameObject> PrevoiusBtn;  // misspelt on purpose: scenes use this name
  std::vector<engine::MaterialRef> CarsMAterial;   // paint material per vehicle index
  std::vector<engine::Color> Colors;
  engine::Handle<engine::GameObject> thanksSaying;
  engine::Handle<engine::GameObject> LoadingPanel;
  // Says when a new player's first ride starts, counting down; hidden otherwise.
  engine::Handle<engine::Text> FirstRideText;
  int TimetoWait = 7;  // seconds the loading cover stays up at menu start

  // --- mode and level selection -------------------------------------------
  // Indexed by level number; entries 0 and 1 are never touched.
  std::vector<engine::Handle<engine::Button>> LevelBTNs;
  std::vector<engine::Handle<engine::GameObject>> Locks;
  std::vector<engine::Handle<engine::Button>> LevelBTNsRacingNew;
  std::vector<engine::Handle<engine::GameObject>> LocksRacingNew;
  std::vector<engine::Handle<engine::Button>> RaceLevelBTNs;
  std::vector<engine::Handle<engine::GameObject>> RaceLocks;
  std::vector<engine::Handle<engine::Button>> DerbyLevelBTNs;
  std::vector<engine::Handle<engine::GameObject>> DerbyLocks;
  std::string currentLevel;  // picture of each list's highest open level
  engine::Handle<engine::GameObject> modeSelectionPanel;
  engine::Handle<engine::GameObject> raceingSelectionPanel;
  engine::Handle<engine::GameObject> FreeModeLockBtn;
  engine::Handle<engine::GameObject> racingModeLockBtn;
  engine::Handle<engine::GameObject> FreeModeLockedMsg;
  engine::Handle<engine::GameObject> racingModeLockedMsg;

  // --- settings, social and exit -----------------------------------------
  engine::Handle<engine::Image> ButtonsControlIMG;
  engine::Handle<engine::Image> SteeringControlsIMG;
  engine::Handle<engine::Image> TiltControlsIMG;
  std::string ButtonsSelected, ButtonsUnselected;
  std::string SteeringSelected, SteeringUnselected;
  std::string TiltSelected, TiltUnselected;
  engine::Handle<engine::Image> soundIMG;
  std::string SoundOn, SoundOff;
  bool CheckSound = true;
  engine::Handle<engine::AudioSource> BackGroundMusic;
  engine::Handle<engine::AudioSource> ButtonClickSound;
  engine::Handle<engine::AudioSource> ButtonBackSound;
  std::string HighScoreleaderBoardIDAndroid = "CgkIairtime_leaderboard_highscore";
  std::string CrazyStunterAchIDAndroid = "CgkIairtime_achievement_crazy_stunter";
  std::string ProStunterAchIDAndroid = "CgkIairtime_achievement_pro_stunter";
  std::string socialPageUrl = "https://www.facebook.com/airtimegame";
  engine::Handle<engine::GameObject> ExitPanel;
  engine::Handle<engine::GameObject> upperPanel;

  static constexpr float kMusicVolumeOn = 0.8f;
  static constexpr float kClickVolumeOn = 1.0f;

  // Scene start: settings, the next bike to show, the garage model, the score
  // report (before the coins are shown, so they include what achievements pay),
  // coins, level locks, the loading cover, the selected vehicle.
  void Start() override;

  // --- garage ------------------------------------------------------------
  // Restores first-run coins, control scheme, vehicle on show and sound from the store.
  void SetValues();
  void NextCar();
  void PreviousCar();
  // Stores the vehicle on show as "SelectedVehicle".
  void SelectCar();
  // Buys the vehicle on show with coins, or shows the not-enough-coins panel.
  void BuyVehicle();
  // Above 1024 MB: writes "2kcoins" 1 and asks the ad manager for a rewarded video.
  void video2KCoins();
  // Paints the vehicle on show with Colors[colorIndex] ("_SpecColor" of its material).
  void ChangeColor(int colorIndex);
  void EnableCameraScript();
  void DisableCameraScript();
  // Shows "TotalPoints" on the coin label.
  void UpdatePoints() override;
  // Play button for an owned vehicle on show, else buy button with the price.
  void CheckVehicle();
  void CheckNextPrevousBtns();
  // The not-enough-coins message in the device language.
  void localizeStr();
  // Finishes a purchase once a video's coins have arrived.
  void checkVehicleAfterRewardedVideo() override;

  // --- mode and level selection -------------------------------------------
  // Writes the level into "CurrentLevel" and "CurrentLevelRacingNew".
  void Setvalues(int LevelNo);
  // Cover, then StartScene() 3 s later.
  void LoadScene();
  // Cover and career scene (build index 2) at once.
  void StartScene();
  // Cover and racing stunt set (build index 4) at once.
  void StartSceneRacing();
  // Cover, then "SecondMode" 5 s later.
  void LoadRacingScene();
  // Cover, then "DerbyMode" 5 s later.
  void LoadDerbygScene();
  // Free ride when "FreeModeUnlocked" is 1, else its locked message.
  void FreeModeBtn_Click();
  // The racing selection when "racingModeUnlocked" is 1, else its locked message.
  void racingModeBtn_Click();
  // A new player ("UnlockedLevels" at most 1) gets level 1, loading 6 s later unless cancelled;
  // FirstRideText counts down the first 3 s.
  void AutoLoadSceneFirsttime();
  // Cancels a scheduled LoadScene() that has not run yet; every other menu choice calls it.
  void Cancelloadscene();
  // Opens each list's buttons up to its unlocked level.
  void CheckLockLevels();
  void ActivatePanel(engine::GameObject* panel);
  void DeactivatePanel(engine::GameObject* panel);
  // Shows the loading cover; the name is not used.
  void LoadLevel(std::string_view name);
  void sendDesignEvent(std::string_view name);
  // Free-ride scene (build index 3) at once.
  void test();

  // --- settings, social and exit -----------------------------------------
  void SetButtonControls();
  void SetSteeringControls();
  void SettiltControls();
  // Toggles sound: store, picture and menu volumes.
  void ControlSound();
  void playButtonSound();
  void playButtonBackSound();
  void ShowLeaderBoardBtn_Android_Click();
  void ShowAchievementBtn_Android_Click();
  // Opens the social-media page in the browser.
  void fbLikeUs();
  // Opens the quit dialog over `panel`, hiding it and the top bar.
  void ExitBtnClick(engine::GameObject* panel);
  void ExitYesClick();
  // Closes the quit dialog, showing `panel` and the top bar again.
  void ExitNoClick(engine::GameObject* panel);
  // Android only: reports the coins as the score when signed in and pays earned achievements.
  void ReportScore();

  // The price of vehicle `index`, or empty (logged) when the price list has none.
  std::optional<int32_t> VehiclePrice(int index) const;

 private:
  void SpawnPlayer();
  void CompletePurchase(int32_t price);
  void ShowControlScheme(int controls);
  void ShowSound(bool on);
  void OpenLevels(std::string_view listName, const std::vector<engine::Handle<engine::Button>>& buttons,
                  const std::vector<engine::Handle<engine::GameObject>>& locks, int32_t unlocked);
  void SetActive(const engine::Handle<engine::GameObject>& object, bool active);
  void LoadSceneByIndex(int buildIndex);
  void LoadSceneByName(const std::string& name);
  engine::Routine RemoveLoadingCover();
  engine::Routine LoadSceneAfterDelay(std::string sceneName);
  engine::Routine ShowFirstRideCountdown();

  engine::ProgressStore& Store() const;
  const engine::Device* DeviceInfo() const;
  engine::GamesService* Games() const;
  AdsCallerManager* Ads() const;
  bool OnAndroid() const;
};

}  // namespace airtime
