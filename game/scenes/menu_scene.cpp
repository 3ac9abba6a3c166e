#include "game/scenes/menu_scene.h"

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/modal_panel.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/renderer.h"
#include "engine/ui/text.h"
#include "game/level/on_screen_pads.h"
#include "game/menu/button_anim_handler.h"
#include "game/menu/free_mode_lock_msg_false.h"
#include "game/menu/garage_bike_info.h"
#include "game/menu/garage_orbit_camera.h"
#include "game/menu/graphics_setting.h"
#include "game/menu/keys_page.h"
#include "game/menu/localization_handler.h"
#include "game/menu/main_menu_manager.h"
#include "game/menu/replays_page.h"
#include "game/menu/roate_object.h"
#include "game/menu/rotate_object.h"
#include "game/menu/tutorial_handler.h"
#include "game/progress/consent_answer.h"
#include "game/progress/progress_keys.h"
#include "game/progress/world_services.h"
#include "game/replay/run_recorder.h"
#include "game/scenes/scene_objects.h"
#include "game/scenes/scene_table.h"
#include "game/scenes/stunt_bike_settings.h"
#include "game/scenes/viewer_scene.h"

namespace airtime {
namespace {

using engine::GameObject;
using engine::Handle;
using engine::UiPoint;
using engine::World;

constexpr int kVehicleCount = static_cast<int>(kVehiclePrices.size());

using namespace engine::anchors;  // NOLINT(google-build-using-namespace)

constexpr engine::Color kPanelColor{0.07f, 0.09f, 0.14f, 0.94f};
constexpr engine::Color kBarColor{0.05f, 0.06f, 0.1f, 0.8f};
constexpr engine::Color kLockColor{0.95f, 0.72f, 0.18f, 1};

// These names link registration and use: RegisterMenuScenes sets up templates and paints under
// them, and the menu refers back to them. Index 2 gives GarageBike2 and BikePaint2.
std::string GarageModelName(int index) { return fmt::format("GarageBike{}", index); }
std::string PaintMaterialName(int index) { return fmt::format("BikePaint{}", index); }

// Needs one entry for each price in kVehiclePrices. With more prices than colours the extra bikes
// would get a default Color without a compile error, so extend this table along with the prices.
const engine::Color kStockPaint[kVehicleCount] = {{0.85f, 0.1f, 0.1f, 1},
                                                  {0.1f, 0.35f, 0.9f, 1},
                                                  {0.1f, 0.7f, 0.2f, 1},
                                                  {0.95f, 0.6f, 0.05f, 1},
                                                  {0.15f, 0.15f, 0.15f, 1}};

GameObject& Obj(World& world, std::string name, GameObject* parent, bool active = true) {
  GameObject& o = world.CreateObject(std::move(name), parent);
  o.SetActive(active);
  return o;
}

// Returns the same object so that calls can be chained. The position is an offset from the anchor
// with y growing downwards: a page's title at kTop uses a positive y to move into view, its Back
// button at kBottomLeft a negative one.
GameObject& Place(GameObject& o, UiPoint anchor, UiPoint size, UiPoint position = {}) {
  engine::RectOf(o).Place(anchor, size, position);
  return o;
}

GameObject& Fill(GameObject& o, float inset = 0) {
  engine::RectOf(o).Stretch(inset);
  return o;
}

// A page filling the screen, or a panel with a backdrop that keeps clicks off what lies under it.
GameObject& Page(World& world, std::string name, GameObject* parent, bool active) {
  return Fill(Obj(world, std::move(name), parent, active));
}
GameObject& Panel(World& world, std::string name, GameObject* parent, bool active, UiPoint size,
                  UiPoint position = {}) {
  GameObject& o = Place(Obj(world, std::move(name), parent, active), kCentre, size, position);
  o.AddComponent<engine::Image>().color = kPanelColor;
  o.AddComponent<engine::ModalPanel>();
  return o;
}

engine::Text& Label(World& world, std::string name, std::string text, GameObject* parent, int fontSize = 24) {
  auto& label = Obj(world, std::move(name), parent).AddComponent<engine::Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  return label;
}

// Builds an Image, a Button and a child label named after the button, which is why the name is
// copied rather than moved into Obj. Listeners are added in the order given, which callers choose
// with care: usually the sound, then the operation, then the panel changes.
engine::Button& Btn(World& world, std::string name, GameObject* parent, std::string caption,
                    std::vector<std::function<void()>> listeners) {
  auto& o = Obj(world, name, parent);
  o.AddComponent<engine::Image>().sprite = "ui/button";
  o.GetComponent<engine::Image>()->color = {0.16f, 0.36f, 0.66f, 0.95f};
  auto& button = o.AddComponent<engine::Button>();
  for (auto& l : listeners) button.AddListener(std::move(l));
  Label(world, name + " Label", std::move(caption), &o);
  return button;
}

engine::MeshRenderer& Mesh(World& world, std::string name, GameObject* parent, engine::MeshShape shape,
                           engine::Vec3 position, engine::Vec3 size, engine::Color color) {
  auto& mesh = Obj(world, std::move(name), parent).AddComponent<engine::MeshRenderer>();
  mesh.shape = shape;
  mesh.size = size;
  mesh.color = color;
  mesh.transform().SetLocalPosition(position);
  return mesh;
}

// A display model: the garage bike of that number, in its paint.
GameObject& BuildGarageModel(World& world, int index) {
  // Runs as a template, so each spawn builds a fresh root with no parent. The index reaches
  // kStockPaint unchecked and must lie below kVehicleCount, as the registering loop ensures.
  GameObject& root = Obj(world, GarageModelName(index), nullptr);
  engine::MaterialRef paint;
  // The menu's CarsMAterial list looks up the same named material, which ties the bike on show to
  // the paint the menu handles. Without a library the reference stays null and the body has only
  // its stock colour.
  if (auto* library = world.GetService<engine::MaterialLibrary>()) paint = library->Find(PaintMaterialName(index));
  auto& body = Mesh(world, "Body", &root, engine::MeshShape::kNamed, {}, {0.35f, 1.1f, 2.0f}, kStockPaint[index]);
  body.meshName = "bike/" + std::to_string(index);
  body.material = paint;
  return root;
}

// Binds a button to one of the manager's operations through a handle, so a press after the
// menu is gone does nothing.
std::function<void()> Call(Handle<MainMenuManager> m, void (MainMenuManager::*op)()) {
  return [m, op] {
    if (MainMenuManager* menu = m.Get()) (menu->*op)();
  };
}

// Call takes operations without arguments, so panel switches need their own form. The active flag
// is fixed when the listener is made: one Show opens a panel, another closes it.
std::function<void()> Show(Handle<MainMenuManager> m, Handle<GameObject> panel, bool active) {
  return [m, panel, active] {
    if (MainMenuManager* menu = m.Get()) active ? menu->ActivatePanel(panel.Get()) : menu->DeactivatePanel(panel.Get());
  };
}

// Describes one of the level lists so that a single loop can build them all. The pointers to
// members say which of the manager's vectors receive the buttons and locks and which operation
// starts a level.
struct LevelList {
  const char* buttonsName;
  const char* locksName;
  const char* panelName;
  const char* opener;  // the button that opens the list's page
  float openerX;
  const char* title;
  int count;
  std::vector<Handle<engine::Button>> MainMenuManager::*buttons;
  std::vector<Handle<GameObject>> MainMenuManager::*locks;
  void (MainMenuManager::*load)();
};

// Level buttons in rows of up to eight, centred on the page.
UiPoint GridSlot(int index, int count) {
  // Ten levels make 8 columns and (10 + 7) / 8 = 2 rows. Index 0 lands at x = -3.5 * 130 = -455, y
  // = -0.5 * 130 + 20 = -45; index 9 is column 1 of row 1, at x = -325, y = 85. A short last row
  // keeps the columns of the row above it, so it starts at the left instead of being centred.
  constexpr int kColumns = 8;
  constexpr float kPitch = 130;
  const int columns = std::min(count, kColumns);
  const int rows = (count + kColumns - 1) / kColumns;
  const int col = index % kColumns, row = index / kColumns;
  return {(static_cast<float>(col) - static_cast<float>(columns - 1) / 2) * kPitch,
          (static_cast<float>(row) - static_cast<float>(rows - 1) / 2) * kPitch + 20};
}

}  // namespace

void BuildMainMenu(World& world) {
  auto* library = world.GetService<engine::MaterialLibrary>();
  GameObject& root = Obj(world, "MainMenu", nullptr);
  auto& menu = root.AddComponent<MainMenuManager>();
  Handle<MainMenuManager> m(&menu);

  // The garage floor, the display spot and its camera.
  Mesh(world, "GarageFloor", &root, engine::MeshShape::kPlane, {0, 0, 0}, {20, 1, 20}, {0.3f, 0.3f, 0.33f, 1});
  auto& turntable = Mesh(world, "Turntable", &root, engine::MeshShape::kCylinder, {0, 0.02f, 0}, {3.2f, 0.04f, 3.2f},
                         {0.55f, 0.55f, 0.6f, 1});
  turntable.gameObject().AddComponent<RotateObject>().RotationSpeed = 12;
  GameObject& spawn = Obj(world, "SpawnObject", &root);
  spawn.transform().SetLocalPosition({0, 0.05f, 0});
  spawn.transform().SetLocalEulerAngles({0, 140, 0});
  GameObject& cameraObject = Obj(world, "GarageCamera", &root);
  cameraObject.AddComponent<engine::Camera>().fieldOfView = 50;
  auto& orbit = cameraObject.AddComponent<GarageOrbitCamera>();
  orbit.target = &spawn;

  menu.SpawnObject = &spawn;
  menu.CameraScript = &orbit;
  for (int i = 0; i < kVehicleCount; ++i) {
    menu.PlayerVehicles.push_back(GarageModelName(i));
    menu.CarUnlockingPoints.push_back(kVehiclePrices[static_cast<size_t>(i)]);
    menu.CarsMAterial.push_back(library ? library->Find(PaintMaterialName(i)) : nullptr);
  }
  menu.Colors = {{0.85f, 0.1f, 0.1f, 1},  {0.1f, 0.35f, 0.9f, 1},  {0.1f, 0.7f, 0.2f, 1},    {0.95f, 0.85f, 0.1f, 1},
                 {0.95f, 0.5f, 0.05f, 1}, {0.6f, 0.15f, 0.75f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.1f, 0.1f, 0.1f, 1}};

  // Sound.
  auto& music = Obj(world, "BackGroundMusic", &root).AddComponent<engine::AudioSource>();
  music.clip = "music_menu";
  music.loop = true;
  music.playOnAwake = true;
  music.volume = MainMenuManager::kMusicVolumeOn;
  auto& click = Obj(world, "ButtonClickSound", &root).AddComponent<engine::AudioSource>();
  click.clip = "click";
  auto& back = Obj(world, "ButtonBackSound", &root).AddComponent<engine::AudioSource>();
  back.clip = "back";
  menu.BackGroundMusic = &music;
  menu.ButtonClickSound = &click;
  menu.ButtonBackSound = &back;
  const auto forward = Call(m, &MainMenuManager::playButtonSound);
  const auto backward = Call(m, &MainMenuManager::playButtonBackSound);

  GameObject& canvas = Fill(Obj(world, "Canvas", &root));

  // Top bar.
  GameObject& upper = Obj(world, "upperPanel", &canvas);
  Place(upper, kTop, {1280, 80}, {0, 40}).AddComponent<engine::Image>().color = kBarColor;
  menu.upperPanel = &upper;
  auto& coins = Label(world, "TotalCoins", "0", &upper, 30);
  Place(coins.gameObject(), kRight, {260, 60}, {-150, 0}).GetComponent<engine::RectTransform>()->textAlign =
      engine::TextAlign::kRight;
  menu.TotalCoins = &coins;
  Place(Label(world, "CoinsCaption", "Coins", &upper).gameObject(), kRight, {120, 60}, {-330, 0});

  // The garage page.
  GameObject& garage = Page(world, "GaragePanel", &canvas, true);
  Place(Label(world, "GarageTitle", "Garage", &garage, 36).gameObject(), kTop, {400, 60}, {0, 40});
  GameObject& next = Place(Obj(world, "NextBtn", &garage), kRight, {100, 110}, {-90, 0});
  Fill(Btn(world, "NextCar", &next, ">", {forward, Call(m, &MainMenuManager::NextCar)}).gameObject());
  GameObject& previous = Place(Obj(world, "PrevoiusBtn", &garage), kLeft, {100, 110}, {90, 0});
  Fill(Btn(world, "PreviousCar", &previous, "<", {forward, Call(m, &MainMenuManager::PreviousCar)}).gameObject());
  menu.NextBtn = &next;
  menu.PrevoiusBtn = &previous;

  GameObject& modes = Page(world, "modeSelectionPanel", &canvas, false);
  auto& play = Btn(world, "PlayBTN", &garage, "Play",
                   {forward, Call(m, &MainMenuManager::SelectCar), Call(m, &MainMenuManager::DisableCameraScript),
                    Show(m, &garage, false), Show(m, &modes, true), Call(m, &MainMenuManager::AutoLoadSceneFirsttime)});
  Place(play.gameObject(), kBottom, {260, 80}, {0, -70});
  play.gameObject().AddComponent<engine::Animator>().Play("Attention");
  menu.PlayBTN = &play;

  GameObject& buy = Place(Obj(world, "BuyBTN", &garage, false), kBottom, {260, 80}, {0, -70});
  Fill(Btn(world, "BuyVehicle", &buy, "Buy", {forward, Call(m, &MainMenuManager::BuyVehicle)}).gameObject());
  menu.vehiclePrice = &Label(world, "vehiclePrice", "", &buy, 28);
  Place(menu.vehiclePrice->gameObject(), kTop, {260, 40}, {0, -25});
  menu.BuyBTN = &buy;
  menu.VehiclePurchasingInfoText = &Label(world, "VehiclePurchasingInfoText", "", &garage, 28);
  Place(menu.VehiclePurchasingInfoText->gameObject(), kBottom, {700, 40}, {0, -150});

  GameObject& colours = Place(Obj(world, "ColorSelectionPanel", &garage, false), kTop,
                              {static_cast<float>(menu.Colors.size()) * 62, 60}, {0, 120});
  for (size_t i = 0; i < menu.Colors.size(); ++i) {
    auto& swatch = Btn(world, fmt::format("ChangeColor {}", i), &colours, "", {[m, i] {
                         if (MainMenuManager* mm = m.Get()) mm->ChangeColor(static_cast<int>(i));
                       }});
    swatch.GetComponent<engine::Image>()->color = menu.Colors[i];
    Place(swatch.gameObject(), kLeft, {52, 52}, {31 + 62 * static_cast<float>(i), 0});
  }
  menu.ColorSelectionPanel = &colours;
  GameObject& paint = Btn(world, "ColorBtn", &garage, "Paint", {forward, Show(m, &colours, true)}).gameObject();
  Place(paint, kBottomRight, {160, 70}, {-100, -70});

  // The bike on show: its name and figures from the settings its controller rides with.
  GameObject& card = Place(Obj(world, "BikeInfoPanel", &garage), kTopLeft, {330, 200}, {215, 200});
  card.AddComponent<engine::Image>().color = {0.05f, 0.07f, 0.12f, 0.7f};
  auto& info = card.AddComponent<GarageBikeInfo>();
  info.menu = m;
  info.names = {"Trail bike", "Street bike", "Cruiser", "Sport bike", "Rally bike"};
  for (int i = 0; i < kVehicleCount; ++i) info.bikes.push_back(StuntBikeSettings(i));
  info.nameLabel = &Label(world, "BikeName", "", &card, 32);
  Place(info.nameLabel->gameObject(), kTop, {310, 44}, {0, 28});
  for (int f = 0; f < 3; ++f) {
    const float y = 70 + 44 * static_cast<float>(f);
    auto& value = Label(world, fmt::format("BikeFigure{}", f), "", &card, 20);
    Place(value.gameObject(), kTopLeft, {300, 24}, {160, y}).GetComponent<engine::RectTransform>()->textAlign =
        engine::TextAlign::kLeft;
    GameObject& track =
        Place(Obj(world, fmt::format("BikeFigure{}Track", f), &card), kTopLeft, {300, 10}, {160, y + 20});
    track.AddComponent<engine::Image>().color = {1, 1, 1, 0.18f};
    auto& bar = Obj(world, fmt::format("BikeFigure{}Bar", f), &track).AddComponent<engine::Image>();
    bar.color = {1.0f, 0.78f, 0.15f, 1};
    Fill(bar.gameObject());
    info.values.emplace_back(&value);
    info.bars.emplace_back(&bar);
  }
  info.ownedOnly = {paint};
  info.closedOnUnowned = {colours};

  GameObject& coinsShort = Panel(world, "insufficeintCoinsPanel", &garage, false, {560, 300});
  Place(Label(world, "VideoOfferText", "Watch a video for 2000 coins", &coinsShort).gameObject(), kTop, {500, 60},
        {0, 60});
  Place(Btn(world, "video2KCoins", &coinsShort, "Watch video", {forward, Call(m, &MainMenuManager::video2KCoins)})
            .gameObject(),
        kBottom, {240, 70}, {-130, -60});
  Place(Btn(world, "CloseCoinsPanel", &coinsShort, "Close",
            {backward, Show(m, &coinsShort, false), Call(m, &MainMenuManager::CheckVehicle)})
            .gameObject(),
        kBottom, {240, 70}, {130, -60});
  menu.insufficeintCoinsPanel = &coinsShort;

  GameObject& exit = Panel(world, "ExitPanel", &canvas, false, {720, 340});
  Place(Label(world, "ExitQuestion", "Do you want to quit?", &exit, 30).gameObject(), kTop, {560, 60}, {0, 70});
  Place(Btn(world, "ExitYesClick", &exit, "Yes", {Call(m, &MainMenuManager::ExitYesClick)}).gameObject(), kBottom,
        {200, 70}, {-150, -60});
  Handle<GameObject> garageHandle(&garage);
  Place(Btn(world, "ExitNoClick", &exit, "No",
            {backward,
             [m, garageHandle] {
               if (MainMenuManager* mm = m.Get()) mm->ExitNoClick(garageHandle.Get());
             }})
            .gameObject(),
        kBottom, {200, 70}, {150, -60});
  Place(Btn(world, "ExitBtnClick", &garage, "Quit",
            {backward,
             [m, garageHandle] {
               if (MainMenuManager* mm = m.Get()) mm->ExitBtnClick(garageHandle.Get());
             }})
            .gameObject(),
        kBottomLeft, {160, 70}, {100, -70});
  menu.ExitPanel = &exit;

  // Mode selection: career, free ride and the racing selection.
  menu.modeSelectionPanel = &modes;
  Place(Label(world, "ModeTitle", "Choose a mode", &modes, 36).gameObject(), kTop, {500, 60}, {0, 130});
  GameObject& racing = Page(world, "raceingSelectionPanel", &canvas, false);
  menu.raceingSelectionPanel = &racing;

  auto& freeMode =
      Btn(world, "FreeModeBtn_Click", &modes, "Free ride", {forward, Call(m, &MainMenuManager::FreeModeBtn_Click)});
  Place(freeMode.gameObject(), kCentre, {280, 200}, {0, 0});
  GameObject& freeLock = Place(Obj(world, "FreeModeLockBtn", &freeMode.gameObject()), kTopRight, {48, 48}, {-30, 30});
  freeLock.AddComponent<engine::Image>().sprite = "ui/lock";
  freeLock.GetComponent<engine::Image>()->color = kLockColor;
  GameObject& freeLocked = Obj(world, "FreeModeLockedMsg", &modes, false);
  Place(freeLocked, kBottom, {800, 50}, {0, -160});
  freeLocked.AddComponent<engine::Text>().text = "Win career level 10 to open the free ride";
  freeLocked.AddComponent<FreeModeLockMsgFalse>();
  menu.FreeModeLockBtn = &freeLock;
  menu.FreeModeLockedMsg = &freeLocked;

  auto& racingMode =
      Btn(world, "racingModeBtn_Click", &modes, "Racing", {forward, Call(m, &MainMenuManager::racingModeBtn_Click)});
  Place(racingMode.gameObject(), kCentre, {280, 200}, {320, 0});
  GameObject& racingLock =
      Place(Obj(world, "racingModeLockBtn", &racingMode.gameObject()), kTopRight, {48, 48}, {-30, 30});
  racingLock.AddComponent<engine::Image>().sprite = "ui/lock";
  racingLock.GetComponent<engine::Image>()->color = kLockColor;
  GameObject& racingLocked = Obj(world, "racingModeLockedMsg", &modes, false);
  Place(racingLocked, kBottom, {800, 50}, {0, -160});
  racingLocked.AddComponent<engine::Text>().text = "Win career level 4 to open racing";
  racingLocked.AddComponent<FreeModeLockMsgFalse>();
  menu.racingModeLockBtn = &racingLock;
  menu.racingModeLockedMsg = &racingLocked;

  // A new player's first ride says when it starts; any other choice cancels it.
  auto& firstRide = Label(world, "FirstRideText", "", &modes, 32);
  Place(firstRide.gameObject(), kBottom, {600, 50}, {0, -230});
  firstRide.gameObject().SetActive(false);
  menu.FirstRideText = &firstRide;

  Place(Btn(world, "ModeBackBtn", &modes, "Back",
            {backward, Call(m, &MainMenuManager::Cancelloadscene), Show(m, &modes, false), Show(m, &garage, true),
             Call(m, &MainMenuManager::EnableCameraScript)})
            .gameObject(),
        kBottomLeft, {160, 70}, {100, -70});
  Place(Label(world, "RacingTitle", "Racing", &racing, 36).gameObject(), kTop, {500, 60}, {0, 130});
  Place(Btn(world, "RacingBackBtn", &racing, "Back", {backward, Show(m, &racing, false), Show(m, &modes, true)})
            .gameObject(),
        kBottomLeft, {160, 70}, {100, -70});

  // The four level lists; a level button is its list's name and level number.
  menu.currentLevel = "ui/level_current";
  const LevelList lists[] = {
      {"LevelBTNs", "Locks", "CareerLevelsPanel", "CareerModeBtn", -320, "Career", kCareerLevelCount,
       &MainMenuManager::LevelBTNs, &MainMenuManager::Locks, &MainMenuManager::LoadScene},
      {"LevelBTNsRacingNew", "LocksRacingNew", "RacingNewLevelsPanel", "RacingStuntBtn", -320, "Stunt racing",
       kRacingSetLevelCount, &MainMenuManager::LevelBTNsRacingNew, &MainMenuManager::LocksRacingNew,
       &MainMenuManager::StartSceneRacing},
      {"RaceLevelBTNs", "RaceLocks", "RaceLevelsPanel", "RaceModeBtn", 0, "Race", kRaceLevelCount,
       &MainMenuManager::RaceLevelBTNs, &MainMenuManager::RaceLocks, &MainMenuManager::LoadRacingScene},
      {"DerbyLevelBTNs", "DerbyLocks", "DerbyLevelsPanel", "DerbyModeBtn", 320, "Derby", kDerbyLevelCount,
       &MainMenuManager::DerbyLevelBTNs, &MainMenuManager::DerbyLocks, &MainMenuManager::LoadDerbygScene},
  };
  std::vector<Handle<GameObject>> attentionSeekers{&play.gameObject()};
  for (const LevelList& list : lists) {
    const bool career = &list == &lists[0];
    GameObject& page = Page(world, list.panelName, &canvas, false);
    Place(Label(world, std::string(list.panelName) + " Title", list.title, &page, 36).gameObject(), kTop, {500, 60},
          {0, 130});
    auto& buttons = menu.*list.buttons;
    auto& locks = menu.*list.locks;
    buttons.assign(1, nullptr);
    locks.assign(2, nullptr);
    for (int level = 1; level <= list.count; ++level) {
      auto load = list.load;
      auto& button = Btn(world, fmt::format("{} {}", list.buttonsName, level), &page, std::to_string(level),
                         {forward, [m, level, load] {
                            if (MainMenuManager* mm = m.Get()) {
                              mm->Setvalues(level);
                              (mm->*load)();
                            }
                          }});
      Place(button.gameObject(), kCentre, {110, 110}, GridSlot(level - 1, list.count));
      button.GetComponent<engine::Image>()->sprite = "ui/level";
      button.interactable = level == 1;
      buttons.emplace_back(&button);
      if (level >= 2) {
        GameObject& lock = Place(Obj(world, fmt::format("{} {}", list.locksName, level), &button.gameObject()),
                                 kTopRight, {40, 40}, {-22, 22});
        lock.AddComponent<engine::Image>().sprite = "ui/lock";
        lock.GetComponent<engine::Image>()->color = kLockColor;
        locks.emplace_back(&lock);
      }
    }
    GameObject& from = career ? modes : racing;
    Place(Btn(world, std::string(list.panelName) + " Back", &page, "Back",
              {backward, Call(m, &MainMenuManager::Cancelloadscene), Show(m, &page, false), Show(m, &from, true)})
              .gameObject(),
          kBottomLeft, {160, 70}, {100, -70});
    auto& open = Btn(world, list.opener, &from, list.title, {forward, Show(m, &from, false), Show(m, &page, true)});
    Place(open.gameObject(), kCentre, {280, 200}, {list.openerX, 0});
    if (career) {
      open.gameObject().AddComponent<engine::Animator>().Play("Attention");
      attentionSeekers.emplace_back(&open.gameObject());
    }
  }

  // Settings: control scheme, sound, games service and the social page.
  // Created after the pages so that it is drawn over them.
  // Between the top bar and the Play button at every window shape.
  GameObject& settings = Panel(world, "SettingsPanel", &canvas, false, {1000, 520}, {0, -20});
  Place(Btn(world, "SettingsBtn", &upper, "Settings", {forward, Show(m, &settings, true)}).gameObject(), kLeft,
        {180, 60}, {110, 0});
  menu.ButtonsSelected = "ui/controls_buttons_on";
  menu.ButtonsUnselected = "ui/controls_buttons_off";
  menu.SteeringSelected = "ui/controls_steering_on";
  menu.SteeringUnselected = "ui/controls_steering_off";
  menu.TiltSelected = "ui/controls_tilt_on";
  menu.TiltUnselected = "ui/controls_tilt_off";
  menu.SoundOn = "ui/sound_on";
  menu.SoundOff = "ui/sound_off";
  Place(Label(world, "SettingsTitle", "Settings", &settings, 32).gameObject(), kTop, {400, 50}, {0, 40});
  struct Scheme {
    const char* image;
    const char* operation;
    const char* caption;
    float x;
    Handle<engine::Image> MainMenuManager::*field;
    void (MainMenuManager::*op)();
  };
  for (const Scheme& s : {Scheme{"ButtonsControlIMG", "SetButtonControls", "Buttons", -300,
                                 &MainMenuManager::ButtonsControlIMG, &MainMenuManager::SetButtonControls},
                          Scheme{"SteeringControlsIMG", "SetSteeringControls", "Steering", -100,
                                 &MainMenuManager::SteeringControlsIMG, &MainMenuManager::SetSteeringControls},
                          Scheme{"TiltControlsIMG", "SettiltControls", "Tilt", 100, &MainMenuManager::TiltControlsIMG,
                                 &MainMenuManager::SettiltControls}}) {
    GameObject& imageObject = Place(Obj(world, s.image, &settings), kCentre, {170, 100}, {s.x, -100});
    auto& image = imageObject.AddComponent<engine::Image>();
    image.color = {0.3f, 0.32f, 0.4f, 1};
    menu.*s.field = &image;
    Place(Btn(world, s.operation, &imageObject, s.caption, {forward, Call(m, s.op)}).gameObject(), kBottom, {170, 50},
          {0, 35});
  }
  GameObject& soundObject = Place(Obj(world, "soundIMG", &settings), kCentre, {100, 100}, {300, -100});
  auto& sound = soundObject.AddComponent<engine::Image>();
  sound.sprite = menu.SoundOn;
  sound.color = {0.3f, 0.32f, 0.4f, 1};
  menu.soundIMG = &sound;
  Place(Btn(world, "ControlSound", &soundObject, "Sound", {Call(m, &MainMenuManager::ControlSound), forward})
            .gameObject(),
        kBottom, {130, 50}, {0, 35});
  Place(Btn(world, "ShowLeaderBoardBtn_Android_Click", &settings, "Leaderboard",
            {forward, Call(m, &MainMenuManager::ShowLeaderBoardBtn_Android_Click)})
            .gameObject(),
        kCentre, {220, 64}, {-360, 80});
  Place(Btn(world, "ShowAchievementBtn_Android_Click", &settings, "Achievements",
            {forward, Call(m, &MainMenuManager::ShowAchievementBtn_Android_Click)})
            .gameObject(),
        kCentre, {220, 64}, {-120, 80});
  Place(Btn(world, "fbLikeUs", &settings, "Like us", {forward, Call(m, &MainMenuManager::fbLikeUs)}).gameObject(),
        kCentre, {220, 64}, {120, 80});
  // Graphics for slower machines: each press steps to the next level, kept in the store.
  auto& graphics =
      Btn(world, "GraphicsBtn", &settings, GraphicsCaption(StoredGraphics(airtime::Store(world))), {forward});
  Handle<engine::Text> graphicsLabel;
  if (engine::Transform* label = graphics.transform().Find("GraphicsBtn Label"))
    graphicsLabel = label->gameObject().GetComponent<engine::Text>();
  engine::World* graphicsWorld = &world;
  graphics.AddListener([graphicsWorld, graphicsLabel] {
    const int level = CycleGraphics(*graphicsWorld);
    if (engine::Text* label = graphicsLabel.Get()) label->text = GraphicsCaption(level);
  });
  Place(graphics.gameObject(), kCentre, {300, 56}, {-320, 150});
  // The consent form again, to change the kept answer: as few taps to withdraw as to agree.
  engine::World* privacyWorld = &world;
  Place(Btn(world, "PrivacyBtn", &settings, "Privacy", {forward, [privacyWorld] { ShowPrivacyOptions(*privacyWorld); }})
            .gameObject(),
        kCentre, {300, 56}, {0, 150});
  // Larger text and buttons for players who read small print badly; each press steps to the next size, kept.
  auto& uiScale = Btn(world, "UiScaleBtn", &settings, UiScaleCaption(StoredUiScale(airtime::Store(world))), {forward});
  Handle<engine::Text> uiScaleLabel;
  if (engine::Transform* label = uiScale.transform().Find("UiScaleBtn Label"))
    uiScaleLabel = label->gameObject().GetComponent<engine::Text>();
  uiScale.AddListener([graphicsWorld, uiScaleLabel] {
    const int percent = CycleUiScale(*graphicsWorld);
    if (engine::Text* label = uiScaleLabel.Get()) label->text = UiScaleCaption(percent);
  });
  Place(uiScale.gameObject(), kCentre, {300, 56}, {320, 150});
  // A level's best run riding beside the player, or not.
  auto& ghost =
      Btn(world, "GhostBtn", &settings, GhostCaption(airtime::Store(world).GetInt(kGhostOn, 1) != 0), {forward});
  Handle<engine::Text> ghostLabel;
  if (engine::Transform* label = ghost.transform().Find("GhostBtn Label"))
    ghostLabel = label->gameObject().GetComponent<engine::Text>();
  ghost.AddListener([graphicsWorld, ghostLabel] {
    engine::ProgressStore& store = airtime::Store(*graphicsWorld);
    const bool on = store.GetInt(kGhostOn, 1) == 0;
    store.SetInt(kGhostOn, on ? 1 : 0);
    if (engine::Text* label = ghostLabel.Get()) label->text = GhostCaption(on);
  });
  Place(ghost.gameObject(), kCentre, {220, 64}, {360, 80});
  auto& pads =
      Btn(world, "OnScreenControlsBtn", &settings, OnScreenPads::Caption(OnScreenPads::StoredMode(world)), {forward});
  Handle<engine::Text> padsLabel;
  if (engine::Transform* label = pads.transform().Find("OnScreenControlsBtn Label"))
    padsLabel = label->gameObject().GetComponent<engine::Text>();
  pads.AddListener([graphicsWorld, padsLabel] {
    const OnScreenPads::Mode mode = OnScreenPads::CycleStoredMode(*graphicsWorld);
    if (engine::Text* label = padsLabel.Get()) label->text = OnScreenPads::Caption(mode);
  });
  Place(pads.gameObject(), kCentre, {280, 56}, {-280, 215});

  // The keys page, over the settings: each action's key and gamepad button, each rebound with two presses.
  GameObject& keysPanel = Panel(world, "KeysPanel", &canvas, false, {900, 600}, {0, 0});
  // The settings step aside while it is open, so nothing of them shows through.
  Place(Btn(world, "KeysBtn", &settings, "Keys and gamepad",
            {forward, Show(m, &settings, false), Show(m, &keysPanel, true)})
            .gameObject(),
        kCentre, {280, 56}, {280, 215});
  auto& keysPage = keysPanel.AddComponent<KeysPage>();
  Handle<KeysPage> keys(&keysPage);
  Place(Label(world, "KeysTitle", "Keys and gamepad", &keysPanel, 32).gameObject(), kTop, {500, 50}, {0, 35});
  Place(Label(world, "KeysColumnKey", "Key", &keysPanel, 22).gameObject(), kTop, {320, 30}, {20, 75});
  Place(Label(world, "KeysColumnPad", "Gamepad", &keysPanel, 22).gameObject(), kTop, {200, 30}, {300, 75});
  for (size_t i = 0; i < KeysPage::kActions.size(); ++i) {
    const KeysPage::Action& action = KeysPage::kActions[i];
    const float y = -165 + 52 * static_cast<float>(i);
    auto& caption = Label(world, fmt::format("KeysAction {}", action.storeName), action.caption, &keysPanel, 24);
    Place(caption.gameObject(), kCentre, {260, 46}, {-280, y});
    caption.GetComponent<engine::RectTransform>()->textAlign = engine::TextAlign::kLeft;
    const int row = static_cast<int>(i);
    auto& key =
        Btn(world, fmt::format("KeyBind {}", action.storeName), &keysPanel, "", {forward, [keys, row] {
                                                                                   if (KeysPage* page = keys.Get())
                                                                                     page->RebindKey(row);
                                                                                 }});
    Place(key.gameObject(), kCentre, {320, 46}, {20, y});
    keysPage.keyLabels[i] =
        key.transform().Find(key.gameObject().name() + " Label")->gameObject().GetComponent<engine::Text>();
    auto& pad =
        Btn(world, fmt::format("PadBind {}", action.storeName), &keysPanel, "", {forward, [keys, row] {
                                                                                   if (KeysPage* page = keys.Get())
                                                                                     page->RebindPad(row);
                                                                                 }});
    Place(pad.gameObject(), kCentre, {200, 46}, {300, y});
    keysPage.padLabels[i] =
        pad.transform().Find(pad.gameObject().name() + " Label")->gameObject().GetComponent<engine::Text>();
  }
  keysPage.message = &Label(world, "KeysMessage", "", &keysPanel, 22);
  Place(keysPage.message->gameObject(), kBottom, {820, 36}, {0, -105});
  Place(Btn(world, "KeysDefaultBtn", &keysPanel, "As they came",
            {forward,
             [keys] {
               if (KeysPage* page = keys.Get()) page->ResetDefaults();
             }})
            .gameObject(),
        kBottomLeft, {220, 56}, {140, -45});
  Place(Btn(world, "KeysBackBtn", &keysPanel, "Back", {backward, Show(m, &keysPanel, false), Show(m, &settings, true)})
            .gameObject(),
        kBottom, {200, 56}, {0, -45});
  Place(Btn(world, "SettingsBackBtn", &settings, "Back", {backward, Show(m, &settings, false)}).gameObject(), kBottom,
        {200, 60}, {0, -45});

  // The player's replays: each level's best run and the recent ones, to watch, race as the ghost or delete.
  // Between the top bar and the garage's bottom row at every window shape, like the settings.
  GameObject& replays = Panel(world, "ReplaysPanel", &canvas, false, {1060, 520}, {0, -20});
  auto& replaysPage = replays.AddComponent<ReplaysPage>();
  Place(Btn(world, "ReplaysBtn", &garage, "Replays", {forward, Show(m, &replays, true)}).gameObject(), kBottomLeft,
        {180, 70}, {300, -70});
  Place(Label(world, "ReplaysTitle", "Replays", &replays, 32).gameObject(), kTop, {400, 50}, {0, 35});
  constexpr float kColumnX[] = {-420, -260, -90, 50, 225, 410};
  constexpr const char* kColumnCaptions[] = {"", "Level", "Time", "Result", "Date", "Vehicle"};
  for (size_t c = 0; c < std::size(kColumnX); ++c)
    Place(Label(world, fmt::format("ReplaysColumn {}", c), kColumnCaptions[c], &replays, 20).gameObject(), kTop,
          {170, 30}, {kColumnX[c], 78});
  const Handle<ReplaysPage> replaysHandle(&replaysPage);
  for (int r = 0; r < ReplaysPage::kRowsPerPage; ++r) {
    engine::Button& row =
        Btn(world, fmt::format("ReplayRow {}", r), &replays, "", {forward, [replaysHandle, r] {
                                                                    if (ReplaysPage* p = replaysHandle.Get())
                                                                      p->Select(r);
                                                                  }});
    Place(row.gameObject(), kTop, {1000, 40}, {0, 118 + 44 * static_cast<float>(r)});
    ReplaysPage::Row& slot = replaysPage.rows[static_cast<size_t>(r)];
    slot.button = &row;
    slot.image = row.GetComponent<engine::Image>();
    for (size_t c = 0; c < std::size(kColumnX); ++c) {
      engine::Text& cell = Label(world, fmt::format("ReplayRow {} Cell {}", r, c), "", &row.gameObject(), 20);
      Place(cell.gameObject(), kCentre, {170, 36}, {kColumnX[c], 0});
      slot.cells[c] = &cell;
    }
  }
  auto& replaysMessage = Label(world, "ReplaysMessage", "", &replays, 24);
  Place(replaysMessage.gameObject(), kCentre, {900, 40}, {0, -20});
  replaysPage.message = &replaysMessage;
  auto pageOp = [replaysHandle](void (ReplaysPage::*op)()) {
    return [replaysHandle, op] {
      if (ReplaysPage* p = replaysHandle.Get()) (p->*op)();
    };
  };
  replaysPage.previousButton =
      &Btn(world, "ReplaysPrevBtn", &replays, "<", {forward, pageOp(&ReplaysPage::PreviousPage)});
  Place(replaysPage.previousButton->gameObject(), kTopRight, {56, 56}, {-200, 38});
  auto& pageText = Label(world, "ReplaysPageText", "", &replays, 22);
  Place(pageText.gameObject(), kTopRight, {90, 40}, {-125, 38});
  replaysPage.pageText = &pageText;
  replaysPage.nextButton = &Btn(world, "ReplaysNextBtn", &replays, ">", {forward, pageOp(&ReplaysPage::NextPage)});
  Place(replaysPage.nextButton->gameObject(), kTopRight, {56, 56}, {-50, 38});
  replaysPage.watchButton = &Btn(world, "WatchReplayBtn", &replays, "Watch", {forward, pageOp(&ReplaysPage::Watch)});
  Place(replaysPage.watchButton->gameObject(), kBottom, {210, 56}, {-345, -40});
  replaysPage.raceButton =
      &Btn(world, "RaceGhostBtn", &replays, "Race the ghost", {forward, pageOp(&ReplaysPage::RaceGhost)});
  Place(replaysPage.raceButton->gameObject(), kBottom, {210, 56}, {-115, -40});
  replaysPage.deleteButton =
      &Btn(world, "DeleteReplayBtn", &replays, "Delete", {forward, pageOp(&ReplaysPage::AskDelete)});
  Place(replaysPage.deleteButton->gameObject(), kBottom, {210, 56}, {115, -40});
  Place(Btn(world, "ReplaysBackBtn", &replays, "Back", {backward, Show(m, &replays, false)}).gameObject(), kBottom,
        {210, 56}, {345, -40});
  GameObject& confirm = Panel(world, "DeleteReplayPanel", &canvas, false, {560, 260});
  Place(Label(world, "DeleteReplayQuestion", "Delete this replay?", &confirm, 30).gameObject(), kTop, {500, 60},
        {0, 70});
  Place(
      Btn(world, "DeleteReplayYesBtn", &confirm, "Delete", {forward, pageOp(&ReplaysPage::ConfirmDelete)}).gameObject(),
      kBottom, {200, 64}, {-120, -60});
  Place(Btn(world, "DeleteReplayNoBtn", &confirm, "Keep", {backward, pageOp(&ReplaysPage::CancelDelete)}).gameObject(),
        kBottom, {200, 64}, {120, -60});
  replaysPage.confirmPanel = &confirm;
  replaysPage.library = [&world] {
    RunRecorder* recorder = RunRecorder::Of(world);
    return recorder ? recorder->library() : nullptr;
  };
  replaysPage.onWatch = [&world](Replay replay) { WatchReplay(world, std::move(replay), true); };
  // Back from a replay watched from here: the page is open again under the loading cover.
  if (TakeReturnToReplays(world)) replays.SetActive(true);
  replaysPage.onRace = [&world](Replay replay) { RaceReplayLevel(world, replay); };

  // Tutorial hints, opened from the garage.
  GameObject& tutorialObject = Fill(Obj(world, "TutorialHandler", &canvas));
  auto& tutorial = tutorialObject.AddComponent<TutorialHandler>();
  auto& hint = Label(world, "HintText", "", &tutorialObject, 28);
  Place(hint.gameObject(), kBottom, {900, 60}, {-90, -230});
  hint.gameObject().AddComponent<engine::Animator>();
  tutorial.hintsTextView = &hint;
  tutorial.hintsString = {"Drag across the garage to look around your bike",
                          "Use the arrows to browse the bikes; coins buy the locked ones",
                          "Press Play to choose a mode and a level"};
  // Each arrow points at what its hint names from beside it, clear of the prices and the purchase message.
  const UiPoint hintSpots[] = {{0, -20}, {440, 0}, {-200, 290}};
  for (size_t i = 0; i < tutorial.hintsString.size(); ++i) {
    GameObject& step =
        Place(Obj(world, fmt::format("TutorialStep {}", i), &tutorialObject), kCentre, {70, 70}, hintSpots[i]);
    step.AddComponent<engine::Image>().sprite = "ui/tutorial_arrow";
    step.GetComponent<engine::Image>()->color = {1, 0.85f, 0.2f, 0.9f};
    tutorial.tutorialObjects.emplace_back(&step);
  }
  Handle<TutorialHandler> tutorialHandle(&tutorial);
  Handle<GameObject> tutorialObj(&tutorialObject);
  auto nextHint = [tutorialHandle] {
    if (TutorialHandler* t = tutorialHandle.Get()) t->showTutorial();
  };
  GameObject& stepButton = Btn(world, "showTutorial", &tutorialObject, "Next", {forward, nextHint}).gameObject();
  Place(stepButton, kBottom, {140, 56}, {440, -230});
  if (engine::Transform* caption = stepButton.transform().Find("showTutorial Label"))
    tutorial.nextCaption = caption->gameObject().GetComponent<engine::Text>();
  Place(Btn(world, "HelpBtn", &garage, "?",
            {forward,
             [tutorialObj] {
               if (GameObject* t = tutorialObj.Get()) t->SetActive(true);
             },
             nextHint})
            .gameObject(),
        kTopLeft, {60, 60}, {250, 40});

  // The thank-you note of the first run and the loading cover (last: drawn on top).
  GameObject& thanks = Place(Obj(world, "thanksSaying", &canvas, false), kCentre, {900, 60}, {0, -200});
  thanks.AddComponent<engine::Text>().text = "Thanks for playing! Here are 2000 coins to start with";
  menu.thanksSaying = &thanks;
  GameObject& loading = Page(world, "LoadingPanel", &canvas, false);
  loading.AddComponent<engine::Image>().color = engine::Color::Black();
  loading.AddComponent<engine::ModalPanel>();
  auto& loadingText = Label(world, "LoadingText", "", &loading, 40);
  Place(loadingText.gameObject(), kCentre, {600, 80});
  auto& localized = loadingText.gameObject().AddComponent<LocalizationHandler>();
  localized.displayMsg = &loadingText;
  localized.english = "Loading...";
  localized.french = "Chargement...";
  localized.german = "Wird geladen...";
  localized.Spanish = "Cargando...";
  localized.portuguese = "Carregando...";
  localized.turkish = "Yükleniyor...";
  localized.chinese = "加载中...";
  localized.japanese = "読み込み中...";
  localized.arabic = "جار التحميل...";
  GameObject& spinner = Place(Obj(world, "LoadingSpinner", &loading), kCentre, {64, 64}, {0, 100});
  auto& spinnerImage = spinner.AddComponent<engine::Image>();
  spinnerImage.color = {0.9f, 0.9f, 0.9f, 1};
  spinnerImage.sprite = "ui/spinner";
  spinner.AddComponent<RoateObject>().RotationSpeed = 180;
  menu.LoadingPanel = &loading;

  auto& attention = Obj(world, "ButtonAnimHandler", &root).AddComponent<ButtonAnimHandler>();
  attention.animOnce = std::move(attentionSeekers);

  // Escape goes back a page or closes a dialog, and on the garage asks to quit; the cover takes no keys.
  scene_objects::AddPageKeys(canvas, {{"GaragePanel", "ExitBtnClick"},
                                      {"modeSelectionPanel", "ModeBackBtn"},
                                      {"raceingSelectionPanel", "RacingBackBtn"},
                                      {"CareerLevelsPanel", "CareerLevelsPanel Back"},
                                      {"RacingNewLevelsPanel", "RacingNewLevelsPanel Back"},
                                      {"RaceLevelsPanel", "RaceLevelsPanel Back"},
                                      {"DerbyLevelsPanel", "DerbyLevelsPanel Back"},
                                      {"insufficeintCoinsPanel", "CloseCoinsPanel"},
                                      {"SettingsPanel", "SettingsBackBtn"},
                                      {"KeysPanel", "KeysBackBtn"},
                                      {"ReplaysPanel", "ReplaysBackBtn"},
                                      {"DeleteReplayPanel", "DeleteReplayNoBtn"},
                                      {"TutorialHandler", "showTutorial"},
                                      {"ExitPanel", "ExitNoClick"},
                                      {"LoadingPanel", nullptr, false}});

  // Any choice but Play itself overrides a pending first ride.
  for (engine::Button* button : canvas.GetComponentsInChildren<engine::Button>(true))
    if (button != &play) button->AddListener(Call(m, &MainMenuManager::Cancelloadscene));
}

std::string GhostCaption(bool on) { return on ? "Ghost: On" : "Ghost: Off"; }

// Gives other code the paint of a garage bike by its index. The reference is empty without a
// library, so callers must check it before use.
engine::MaterialRef BikePaint(World& world, int index) {
  auto* library = world.GetService<engine::MaterialLibrary>();
  return library ? library->Find(PaintMaterialName(index)) : engine::MaterialRef{};
}

// Has to run after the material library is added to the world, as InstallGame arranges. Without a
// library the paints are skipped, while the templates and the scene are registered all the same.
void RegisterMenuScenes(World& world) {
  if (auto* library = world.GetService<engine::MaterialLibrary>()) {
    for (int i = 0; i < kVehicleCount; ++i) {
      engine::MaterialRef paint = library->Get(PaintMaterialName(i));
      // Sets the stock colour just on a paint that has none yet, so registering again leaves a
      // colour set earlier in place.
      if (!paint->HasProperty("_SpecColor")) paint->SetColor("_SpecColor", kStockPaint[i]);
    }
  }
  // Each template captures its own i and builds in the world passed to it at the spawn. The names
  // match the entries of the menu's PlayerVehicles list.
  for (int i = 0; i < kVehicleCount; ++i)
    world.templates().Register(GarageModelName(i), [i](World& w) -> GameObject& { return BuildGarageModel(w, i); });
  world.scenes().Register(kMainMenuIndex, kMainMenuName, BuildMainMenu);
}

}  // namespace airtime
