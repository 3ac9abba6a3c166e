#include "game/menu/main_menu_manager.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/services/event_analytics.h"
#include "engine/services/games/games_service.h"
#include "engine/store/progress_store.h"
#include "game/ads/ads_caller_manager.h"
#include "game/menu/language_texts.h"
#include "game/progress/custom_analytics.h"
#include "game/progress/progress_keys.h"
#include "game/progress/progress_rules.h"

namespace airtime {
namespace {

constexpr float kCareerLoadDelay = 3.0f;
constexpr float kModeSceneDelay = 5.0f;
constexpr float kFirstPlayDelay = 3.0f;
constexpr const char* kPurchasedText = "Car Purchased..!!";
constexpr const char* kNoVideoText = "Video not available. Please try again later.";
constexpr const char* kSpecColor = "_SpecColor";

// Designated initialisers must keep the order in which LanguageTexts declares its fields, or this
// does not compile.
const LanguageTexts kNotEnoughCoins{
    .french = "Pas assez de pièces!",
    .english = "Not Enough Coins!",
    .german = "Nicht genug Münzen!",
    .spanish = "No hay suficientes monedas!",
    .portuguese = "Moedas insuficientes!",
    .turkish = "Yeterli bozuk para yok!",
    .arabic = "عملات غير كافية",
    .chinese = "没有足够的硬币!",
    .japanese = "コインが足りない！",
};
constexpr const char* kNotEnoughCoinsFallback = "Not Enough Coins!";

}  // namespace

engine::Handle<MainMenuManager> MainMenuManager::instance;

// --- services --------------------------------------------------------------------

engine::ProgressStore& MainMenuManager::Store() const {
  auto* store = world().GetService<engine::ProgressStore>();
  // The menu cannot work without a store, so this throws, whereas a missing device, games service
  // or ads manager is skipped by the callers.
  if (!store) throw std::logic_error("MainMenuManager: no progress store in this world");
  return *store;
}

const engine::Device* MainMenuManager::DeviceInfo() const { return world().GetService<engine::Device>(); }

engine::GamesService* MainMenuManager::Games() const { return world().GetService<engine::GamesService>(); }

AdsCallerManager* MainMenuManager::Ads() const { return AdsCallerManager::Instance(world()); }

// Also false when there is no device, so the games-service handlers then do nothing.
bool MainMenuManager::OnAndroid() const {
  const engine::Device* device = DeviceInfo();
  return device && device->Profile().runningPlatform == engine::RuntimePlatform::Android;
}

void MainMenuManager::SetActive(const engine::Handle<engine::GameObject>& object, bool active) {
  engine::SetActive(object, active);
}

// --- start -----------------------------------------------------------------------

void MainMenuManager::Start() {
  instance = engine::Handle<MainMenuManager>(this);
  world().SetTimeScale(1);
  // Has to come before SpawnPlayer, since it chooses currentVehicle from the store.
  SetValues();
  engine::ProgressStore& store = Store();
  if (store.GetInt(kNextbikeshow) == 1) {
    // The request is cleared before the range check, so it is used up even on the last vehicle.
    // With five vehicles, index 3 moves on to 4, while index 4 stays and is logged.
    store.SetInt(kNextbikeshow, 0);
    if (currentVehicle + 1 < static_cast<int>(PlayerVehicles.size())) {
      ++currentVehicle;
    } else {
      engine::LogError("MainMenuManager: \"nextbikeshow\" asks for the vehicle after {}, the last of {}; showing {}",
                       currentVehicle, PlayerVehicles.size(), currentVehicle);
    }
  }
  SpawnPlayer();
  SetActive(thanksSaying, false);
  if (auto* listener = world().GetService<engine::AudioListenerState>()) listener->volume = 1.0f;
  // Before the coins are shown, so that the label already includes what the achievements pay.
  ReportScore();
  UpdatePoints();
  CheckLockLevels();
  SetActive(LoadingPanel, true);
  // The routine waits on its own while Start carries on setting up the menu behind the cover.
  StartRoutine(RemoveLoadingCover());
  CheckVehicle();
  // A value of 1 moves the garage on by one vehicle; writing 2 keeps the next start from doing it
  // again. This step comes on top of the one for kNextbikeshow, so both together can move two
  // vehicles.
  if (store.GetInt(kFirstTimeLvl4) == 1) {
    NextCar();
    store.SetInt(kFirstTimeLvl4, 2);
  }
  SetActive(FreeModeLockBtn, store.GetInt(kFreeModeUnlocked) != 1);
  SetActive(racingModeLockBtn, store.GetInt(kRacingModeUnlocked) != 1);
  // NextCar above refreshes these buttons too, but it does not run on an ordinary start.
  CheckNextPrevousBtns();
  if (auto* device = world().GetService<engine::Device>()) device->StopActivityIndicator();
  if (AdsCallerManager* ads = Ads()) {
    StartRoutine(ads->ShowInterstitialDelayed());
    ads->HideBanner();
    ads->HideBanner_2();
  }
}

engine::Routine MainMenuManager::RemoveLoadingCover() {
  co_await engine::WaitSeconds{static_cast<float>(TimetoWait)};
  SetActive(LoadingPanel, false);
}

void MainMenuManager::SetValues() {
  engine::ProgressStore& store = Store();
  // Runs before the reads below, so that they see the store as the first-run setup leaves it.
  if (RunFirstRunInitialisation(store)) SetActive(thanksSaying, true);
  ShowControlScheme(store.GetInt(kControls));
  const int32_t selected = store.GetInt(kSelectedVehicle);
  // An index outside the garage falls back to vehicle 0, which CheckVehicle treats as owned.
  if (selected >= 0 && selected < static_cast<int32_t>(PlayerVehicles.size())) {
    currentVehicle = selected;
  } else {
    engine::LogError("MainMenuManager: \"SelectedVehicle\" is {}, but the garage has vehicles 0 to {}; showing 0",
                     selected, static_cast<int>(PlayerVehicles.size()) - 1);
    currentVehicle = 0;
  }
  // A stored value other than 0 or 1 leaves the volumes, the icon and CheckSound untouched.
  const int32_t sound = store.GetInt(kSoundControl);
  if (sound == 1)
    ShowSound(true);
  else if (sound == 0)
    ShowSound(false);
}

// --- garage ----------------------------------------------------------------------

void MainMenuManager::SpawnPlayer() {
  if (currentVehicle < 0 || currentVehicle >= static_cast<int>(PlayerVehicles.size())) {
    engine::LogError("MainMenuManager: no model for vehicle {} ({} vehicle templates)", currentVehicle,
                     PlayerVehicles.size());
    return;
  }
  engine::Vec3 position;
  engine::Quat rotation;
  // Without a spawn object the vehicle gets the default-constructed position and rotation.
  if (engine::GameObject* spawn = SpawnObject.Get()) {
    position = spawn->transform().position();
    rotation = spawn->transform().rotation();
  }
  // Overwrites the handle without destroying the model it held, so a caller replacing a vehicle
  // must destroy the old one first, as NextCar and PreviousCar do.
  Player = world().Instantiate(PlayerVehicles[static_cast<size_t>(currentVehicle)], position, rotation);
}

// The price list is separate from the vehicle templates and may be shorter. An index without an
// entry gives nothing, and the purchase paths then charge nothing.
std::optional<int32_t> MainMenuManager::VehiclePrice(int index) const {
  if (index < 0 || index >= static_cast<int>(CarUnlockingPoints.size())) {
    engine::LogError("MainMenuManager: no price for vehicle {} (CarUnlockingPoints has {} entries)", index,
                     CarUnlockingPoints.size());
    return std::nullopt;
  }
  return CarUnlockingPoints[static_cast<size_t>(index)];
}

void MainMenuManager::NextCar() {
  // On the last vehicle the model stays and only the buttons are refreshed.
  if (currentVehicle < static_cast<int>(PlayerVehicles.size()) - 1) {
    if (engine::GameObject* p = Player.Get()) world().Destroy(*p);
    ++currentVehicle;
    // The purchase message was about the vehicle left behind.
    if (VehiclePurchasingInfoText) VehiclePurchasingInfoText->text.clear();
    SpawnPlayer();
    CheckVehicle();
  }
  CheckNextPrevousBtns();
}

void MainMenuManager::PreviousCar() {
  // Vehicle 0 is the lower end: the model stays and only the buttons are refreshed.
  if (currentVehicle > 0) {
    if (engine::GameObject* p = Player.Get()) world().Destroy(*p);
    --currentVehicle;
    // The purchase message was about the vehicle left behind.
    if (VehiclePurchasingInfoText) VehiclePurchasingInfoText->text.clear();
    SpawnPlayer();
    CheckVehicle();
  }
  CheckNextPrevousBtns();
}

// With four vehicles, index 0 offers only Next, 1 and 2 offer both, and 3 offers only Previous.
void MainMenuManager::CheckNextPrevousBtns() {
  const int last = static_cast<int>(PlayerVehicles.size()) - 1;
  if (currentVehicle == 0) {
    SetActive(PrevoiusBtn, false);
    SetActive(NextBtn, true);
  } else {
    SetActive(PrevoiusBtn, true);
    SetActive(NextBtn, currentVehicle != last);
  }
}

void MainMenuManager::CheckVehicle() {
  // Vehicle 0 is owned without asking the store; the others need a non-zero value under their car
  // key.
  const bool owned = currentVehicle == 0 || Store().GetInt(CarKey(currentVehicle)) != 0;
  engine::GameObject* play = PlayBTN ? &PlayBTN->gameObject() : nullptr;
  if (owned) {
    if (play) play->SetActive(true);
    SetActive(BuyBTN, false);
    return;
  }
  if (play) play->SetActive(false);
  SetActive(BuyBTN, true);
  if (auto price = VehiclePrice(currentVehicle); price && vehiclePrice) vehiclePrice->text = std::to_string(*price);
  SetActive(ColorSelectionPanel, false);
}

void MainMenuManager::SelectCar() { Store().SetInt(kSelectedVehicle, currentVehicle); }

// Goes through three checks before any coins move: not yet owned, has a price, and the balance
// covers it. Only then does CompletePurchase run.
void MainMenuManager::BuyVehicle() {
  engine::ProgressStore& store = Store();
  // The buy button only shows for a vehicle not owned; a stray call must not charge twice.
  if (IsVehicleOwned(store, currentVehicle)) {
    engine::LogInfo("MainMenuManager: vehicle {} is already owned; nothing bought", currentVehicle);
    CheckVehicle();
    return;
  }
  const std::optional<int32_t> price = VehiclePrice(currentVehicle);
  if (!price) return;
  // A balance equal to the price is enough: 2000 coins buy a vehicle for 2000 and leave 0.
  if (store.GetInt(kTotalPoints) < *price) {
    SetActive(BuyBTN, false);
    SetActive(insufficeintCoinsPanel, true);
    localizeStr();
    UpdatePoints();
    return;
  }
  CompletePurchase(*price);
}

// Does no checks of its own. Callers must already know that the vehicle is not owned and that the
// balance covers the price, as BuyVehicle and checkVehicleAfterRewardedVideo do.
void MainMenuManager::CompletePurchase(int32_t price) {
  engine::ProgressStore& store = Store();
  store.SetInt(CarKey(currentVehicle), 1);
  // The price is added as a negative amount: 5000 coins and a price of 3000 leave 2000.
  store.SetInt(kTotalPoints, SaturatingAdd(store.GetInt(kTotalPoints), -price));
  SetActive(BuyBTN, false);
  if (PlayBTN) PlayBTN->gameObject().SetActive(true);
  UpdatePoints();
  // Reads the ownership written above, so it shows the play button and keeps the buy button
  // hidden.
  CheckVehicle();
  if (VehiclePurchasingInfoText) VehiclePurchasingInfoText->text = kPurchasedText;
}

void MainMenuManager::video2KCoins() {
  AdsCallerManager* ads = Ads();
  if (!ads || !ads->Running()) {
    // Ads are off on this device: the manager, and its message, are switched off.
    if (VehiclePurchasingInfoText) VehiclePurchasingInfoText->text = kNoVideoText;
    return;
  }
  const engine::Device* device = DeviceInfo();
  if (!device || device->IsLowMemory()) {
    // No video plays on this device; the player learns so rather than nothing happening.
    ads->NoVideoReport();
    return;
  }
  Store().SetInt(k2kcoins, 1);
  ads->RewardedAdShowMultiple();
}

// Carries on with the purchase that failed for lack of coins. The balance is read afresh from the
// store, so the reward must have been added there before this call.
void MainMenuManager::checkVehicleAfterRewardedVideo() {
  SetActive(insufficeintCoinsPanel, false);
  engine::ProgressStore& store = Store();
  // A reward can arrive while an owned vehicle is on show (a marker left from an earlier
  // video): there is nothing to buy then.
  if (IsVehicleOwned(store, currentVehicle)) {
    CheckVehicle();
    return;
  }
  const std::optional<int32_t> price = VehiclePrice(currentVehicle);
  // If the reward still does not cover the price, the buy button comes back through CheckVehicle
  // and nothing is charged.
  if (!price || store.GetInt(kTotalPoints) < *price) {
    CheckVehicle();
    return;
  }
  CompletePurchase(*price);
}

void MainMenuManager::UpdatePoints() {
  if (TotalCoins) TotalCoins->text = std::to_string(Store().GetInt(kTotalPoints));
}

// Writes to the same label as the purchase message. A language without a text, or a missing
// device, gives the English fallback.
void MainMenuManager::localizeStr() {
  const engine::Device* device = DeviceInfo();
  std::optional<std::string> text =
      PickLanguageText(device ? device->Profile().systemLanguage : engine::SystemLanguage::Unknown, kNotEnoughCoins);
  if (VehiclePurchasingInfoText) VehiclePurchasingInfoText->text = text ? std::move(*text) : kNotEnoughCoinsFallback;
}

void MainMenuManager::ChangeColor(int colorIndex) {
  if (colorIndex < 0 || colorIndex >= static_cast<int>(Colors.size())) {
    engine::LogError("MainMenuManager: colour {} asked for; the garage offers colours 0 to {}", colorIndex,
                     static_cast<int>(Colors.size()) - 1);
    return;
  }
  if (currentVehicle < 0 || currentVehicle >= static_cast<int>(CarsMAterial.size()) ||
      !CarsMAterial[static_cast<size_t>(currentVehicle)]) {
    engine::LogError("MainMenuManager: vehicle {} has no paint material ({} materials)", currentVehicle,
                     CarsMAterial.size());
    return;
  }
  // Paints the shared material listed for this vehicle, not the spawned model, and stores nothing
  // about the choice.
  CarsMAterial[static_cast<size_t>(currentVehicle)]->SetColor(kSpecColor, Colors[static_cast<size_t>(colorIndex)]);
}

void MainMenuManager::EnableCameraScript() {
  if (CameraScript) CameraScript->EnableTouch = true;
}

void MainMenuManager::DisableCameraScript() {
  if (CameraScript) CameraScript->EnableTouch = false;
}

// --- mode and level selection -------------------------------------------------------

void MainMenuManager::Setvalues(int LevelNo) {
  engine::ProgressStore& store = Store();
  // Both keys get the same number, so career and new racing levels share the last selection made
  // here.
  store.SetInt(kCurrentLevel, LevelNo);
  store.SetInt(kCurrentLevelRacingNew, LevelNo);
}

void MainMenuManager::LoadSceneByIndex(int buildIndex) {
  // An unknown scene would leave the player under the cover for good.
  if (!world().LoadScene(buildIndex)) SetActive(LoadingPanel, false);
}

void MainMenuManager::LoadSceneByName(const std::string& name) {
  if (!world().LoadScene(name)) SetActive(LoadingPanel, false);
}

void MainMenuManager::LoadScene() {
  SetActive(LoadingPanel, true);
  // The load itself follows 3 s later in StartScene. This timer has its own name, so
  // Cancelloadscene does not stop it.
  Schedule("StartScene", kCareerLoadDelay, [this] { StartScene(); });
}

void MainMenuManager::StartScene() {
  SetActive(LoadingPanel, true);
  engine::LogInfo("Scene2");
  LoadSceneByIndex(kCareerSceneIndex);
}

void MainMenuManager::StartSceneRacing() {
  SetActive(LoadingPanel, true);
  LoadSceneByIndex(kRacingSetSceneIndex);
}

void MainMenuManager::LoadRacingScene() {
  SetActive(LoadingPanel, true);
  StartRoutine(LoadSceneAfterDelay(kRaceModeSceneName));
}

void MainMenuManager::LoadDerbygScene() {
  SetActive(LoadingPanel, true);
  StartRoutine(LoadSceneAfterDelay(kDerbyModeSceneName));
}

// The name is taken by value because the routine outlives the call: after the wait, a reference to
// the caller's temporary string would dangle.
engine::Routine MainMenuManager::LoadSceneAfterDelay(std::string sceneName) {
  SetActive(LoadingPanel, true);
  co_await engine::WaitSeconds{kModeSceneDelay};
  LoadSceneByName(sceneName);
}

void MainMenuManager::FreeModeBtn_Click() {
  // The store decides, not the lock button's visibility; anything but 1 shows the message and
  // loads nothing.
  if (Store().GetInt(kFreeModeUnlocked) != 1) {
    SetActive(FreeModeLockedMsg, true);
    return;
  }
  SetActive(LoadingPanel, true);
  sendDesignEvent("stuntMode_click");
  LoadSceneByName(kFreeModeSceneName);
}

void MainMenuManager::racingModeBtn_Click() {
  if (Store().GetInt(kRacingModeUnlocked) != 1) {
    SetActive(racingModeLockedMsg, true);
    return;
  }
  // Unlike free mode, this loads no scene yet; it swaps the mode panel for the racing selection.
  SetActive(modeSelectionPanel, false);
  SetActive(raceingSelectionPanel, true);
  sendDesignEvent("racingMode_click");
}

void MainMenuManager::AutoLoadSceneFirsttime() {
  if (Store().GetInt(kUnlockedLevels) > 1) return;
  Schedule("LoadScene", kFirstPlayDelay, [this] { LoadScene(); });
  Setvalues(1);
  StartRoutine(ShowFirstRideCountdown());
}

engine::Routine MainMenuManager::ShowFirstRideCountdown() {
  for (double left; (left = ScheduledTimeLeft("LoadScene")) >= 0;) {
    if (engine::Text* text = FirstRideText.Get()) {
      text->text = fmt::format("First ride in {}", static_cast<int>(std::ceil(left)));
      text->gameObject().SetActive(true);
    }
    co_await engine::NextFrame{};
  }
  if (engine::Text* text = FirstRideText.Get()) text->gameObject().SetActive(false);
}

void MainMenuManager::Cancelloadscene() {
  CancelScheduled("LoadScene");
  if (engine::Text* text = FirstRideText.Get()) text->gameObject().SetActive(false);
}

// Lists are indexed by level number, so entry 0 is not a level and a list of 11 covers levels 1 to
// 10. Level 1 is left as it was set up, and nothing is locked again here.
void MainMenuManager::OpenLevels(std::string_view listName, const std::vector<engine::Handle<engine::Button>>& buttons,
                                 const std::vector<engine::Handle<engine::GameObject>>& locks, int32_t unlocked) {
  // With unlocked at 4, levels 2, 3 and 4 open and only 4 gets the current-level picture. At 1 or
  // below the loop does not run.
  for (int32_t i = 2; i <= unlocked; ++i) {
    const auto at = static_cast<size_t>(i);
    // Stops at the end of the list: 12 unlocked levels with 11 entries open 2 to 10, then log
    // once, and no button gets the picture.
    if (at >= buttons.size()) {
      engine::LogError("MainMenuManager: {} opens levels up to {}, but the list has buttons up to level {}", listName,
                       unlocked, static_cast<int>(buttons.size()) - 1);
      return;
    }
    if (engine::Button* button = buttons[at].Get()) {
      button->interactable = true;
      if (i == unlocked)
        if (auto* picture = button->GetComponent<engine::Image>()) picture->sprite = currentLevel;
    }
    // The lock list may be shorter than the button list; levels beyond its end simply have no lock
    // to hide.
    if (at < locks.size()) SetActive(locks[at], false);
  }
}

void MainMenuManager::CheckLockLevels() {
  engine::ProgressStore& store = Store();
  OpenLevels("LevelBTNs", LevelBTNs, Locks, store.GetInt(kUnlockedLevels));
  OpenLevels("LevelBTNsRacingNew", LevelBTNsRacingNew, LocksRacingNew, store.GetInt(kUnlockedLevelsRacingNew));
  OpenLevels("RaceLevelBTNs", RaceLevelBTNs, RaceLocks, store.GetInt(kUnlockedRaceLevels));
  OpenLevels("DerbyLevelBTNs", DerbyLevelBTNs, DerbyLocks, store.GetInt(kUnlockedDerbyLevels));
}

void MainMenuManager::ActivatePanel(engine::GameObject* panel) {
  if (panel) panel->SetActive(true);
}

void MainMenuManager::DeactivatePanel(engine::GameObject* panel) {
  if (panel) panel->SetActive(false);
}

void MainMenuManager::LoadLevel(std::string_view /*name*/) { SetActive(LoadingPanel, true); }

void MainMenuManager::sendDesignEvent(std::string_view name) {
  CustomAnalytics::logDesignEvent(world().GetService<engine::EventAnalytics>(), name);
}

void MainMenuManager::test() { LoadSceneByIndex(kFreeModeSceneIndex); }

// --- settings, social and exit --------------------------------------------------

void MainMenuManager::ShowControlScheme(int controls) {
  const bool steering = controls == 1;
  const bool tilt = controls == 2;
  // Anything other than 1 or 2 counts as buttons, so exactly one scheme is drawn as selected
  // whatever the store holds.
  const bool buttons = !steering && !tilt;
  if (ButtonsControlIMG) ButtonsControlIMG->sprite = buttons ? ButtonsSelected : ButtonsUnselected;
  if (SteeringControlsIMG) SteeringControlsIMG->sprite = steering ? SteeringSelected : SteeringUnselected;
  if (TiltControlsIMG) TiltControlsIMG->sprite = tilt ? TiltSelected : TiltUnselected;
}

void MainMenuManager::SetButtonControls() {
  Store().SetInt(kControls, 0);
  ShowControlScheme(0);
}

void MainMenuManager::SetSteeringControls() {
  Store().SetInt(kControls, 1);
  ShowControlScheme(1);
}

void MainMenuManager::SettiltControls() {
  Store().SetInt(kControls, 2);
  ShowControlScheme(2);
}

// Changes only what is seen and heard, plus CheckSound; it does not write to the store. SetValues
// can therefore use it to show a stored choice, while ControlSound saves the new one itself.
void MainMenuManager::ShowSound(bool on) {
  CheckSound = on;
  if (soundIMG) soundIMG->sprite = on ? SoundOn : SoundOff;
  if (BackGroundMusic) BackGroundMusic->volume = on ? kMusicVolumeOn : 0.0f;
  for (auto* click : {ButtonClickSound.Get(), ButtonBackSound.Get()})
    if (click) click->volume = on ? kClickVolumeOn : 0.0f;
}

void MainMenuManager::ControlSound() {
  // Copied first because ShowSound overwrites CheckSound.
  const bool wasOn = CheckSound;
  Store().SetInt(kSoundControl, wasOn ? 0 : 1);
  ShowSound(!wasOn);
}

void MainMenuManager::playButtonSound() {
  if (ButtonClickSound) ButtonClickSound->Play();
}

void MainMenuManager::playButtonBackSound() {
  if (ButtonBackSound) ButtonBackSound->Play();
}

void MainMenuManager::ShowLeaderBoardBtn_Android_Click() {
  if (!OnAndroid()) return;
  if (engine::GamesService* games = Games()) games->ShowLeaderboardUI(HighScoreleaderBoardIDAndroid);
}

void MainMenuManager::ShowAchievementBtn_Android_Click() {
  if (!OnAndroid()) return;
  if (engine::GamesService* games = Games()) games->ShowAchievementsUI();
}

void MainMenuManager::fbLikeUs() {
  if (auto* device = world().GetService<engine::Device>()) device->OpenURL(socialPageUrl);
}

// The panel the player came from is passed in and not remembered, so ExitNoClick must be given the
// same one to bring it back.
void MainMenuManager::ExitBtnClick(engine::GameObject* panel) {
  SetActive(ExitPanel, true);
  if (panel) panel->SetActive(false);
  SetActive(upperPanel, false);
}

void MainMenuManager::ExitYesClick() {
  engine::LogInfo("MainMenuManager: quitting");
  if (auto* device = world().GetService<engine::Device>()) device->Quit();
  // Requested as well as the device's quit, so the world is also asked to stop when there is no
  // device.
  world().RequestQuit();
}

void MainMenuManager::ExitNoClick(engine::GameObject* panel) {
  SetActive(ExitPanel, false);
  if (panel) panel->SetActive(true);
  SetActive(upperPanel, true);
}

void MainMenuManager::ReportScore() {
  // Off Android neither the score is reported nor the achievements settled.
  if (!OnAndroid()) return;
  engine::GamesService* games = Games();
  // True only with a non-null games service, which is what lets the next call use the pointer
  // without a test.
  const bool signedIn = games && games->IsSignedIn();
  engine::ProgressStore& store = Store();
  // Sends the balance as it stands before the achievements are settled below.
  if (signedIn) games->ReportScore(HighScoreleaderBoardIDAndroid, store.GetInt(kTotalPoints), [](bool) {});
  // Runs even when signed out, with signedIn telling it so. The callback uses games without a null
  // test, so it relies on being called only when signedIn is true.
  SettleAchievements(store, signedIn, [&](int achievement) {
    games->ReportProgress(achievement == 1 ? CrazyStunterAchIDAndroid : ProStunterAchIDAndroid, 100, [](bool) {});
  });
}

}  // namespace airtime
