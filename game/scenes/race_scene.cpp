#include "game/scenes/race_scene.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/renderer.h"
#include "engine/ui/text.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/bike_autopilot.h"
#include "engine/vehicles/bike_camera_rig.h"
#include "engine/vehicles/bike_controller.h"
#include "engine/vehicles/vehicle_builder.h"
#include "engine/vehicles/waypoint_container.h"
#include "game/art/sound_bike_effects.h"
#include "game/art/sound_cues.h"
#include "game/course/course_builder.h"
#include "game/course/course_loader.h"
#include "game/level/on_screen_pads.h"
#include "game/progress/progress_keys.h"
#include "game/progress/world_services.h"
#include "game/race/ai_data.h"
#include "game/race/finish_line.h"
#include "game/race/opponent_follow.h"
#include "game/race/opponent_pace.h"
#include "game/race/player_race_script.h"
#include "game/race/race_mode_igm.h"
#include "game/race/race_place.h"
#include "game/scenes/menu_scene.h"
#include "game/scenes/scene_objects.h"
#include "game/scenes/second_cues.h"
#include "game/scenes/stunt_courses.h"
#include "game/scenes/stunt_hud_layout.h"
#include "game/scenes/stunt_scenes.h"
#include "game/scenes/viewer_scene.h"
#include "game/stunt/stunt_manager_base.h"

namespace airtime {

using engine::GameObject;
using engine::Handle;
using engine::UiPoint;
using engine::Vec3;

namespace {

constexpr const char* kMainMenu = "MainMenu";
constexpr const char* kRedLight = "RedLight";
constexpr const char* kGreenLight = "GreenLight";
// Checkpoints stand a metre above the road and the bike's origin is on it:
// a reach of 1 m would only count a checkpoint passed dead centre.
constexpr float kCheckpointReach = 3.0f;
// The opponents' waypoints lie 2 m apart: passing within 4 m keeps the driver
// aiming a little ahead, and one that runs wide still turns back for it.
constexpr float kWaypointPassRadius = 4.0f;
constexpr Vec3 kFollowVolume{3.0f, 2.5f, 4.0f};

// The per-level riding of one opponent, kept on its route's object.
class RouteSkill : public engine::Component {
 public:
  float topSpeed = 16;
  float turnAcceleration = 5;
};

// OpponentPace reads its level's skill from the route it was given.
class SkillFromRoute : public engine::Component {
 public:
  // BuildOpponent gives the driver no route, so this looks again every frame until one has been
  // assigned.
  void Update() override {
    auto* driver = GetComponent<engine::AIDriver>();
    auto* pace = GetComponent<OpponentPace>();
    const engine::WaypointContainer* route = driver ? driver->waypointsContainer.Get() : nullptr;
    if (!pace || !route) return;
    if (auto* skill = route->GetComponent<RouteSkill>()) {
      pace->topSpeed = skill->topSpeed;
      pace->turnAcceleration = skill->turnAcceleration;
    }
    // Reached once a route is there, even one without a RouteSkill, in which case the pace keeps
    // the values it had. A route assigned later is not read unless this component is enabled
    // again.
    SetEnabled(false);
  }
};

// The autopilot rides the checkpoints the rider follows.
class RaceAutopilotRoute : public engine::Component {
 public:
  // BuildRaceBike leaves the rider's path unset, so the hand-over waits for Start. The path has to
  // be filled by then, because it is passed on just this once.
  void Start() override {
    auto* rider = GetComponent<PlayerRaceScript>();
    auto* pilot = GetComponent<engine::BikeAutopilot>();
    if (rider && pilot) pilot->SetPathFromObjects(rider->path);
  }
};

// The lights show the colour of their picture, and each one lit beeps.
class StartLightLook : public engine::Component {
 public:
  Handle<engine::AudioSource> beep;
  Handle<engine::AudioSource> go;
  void Update() override {
    auto* image = GetComponent<engine::Image>();
    // Only a changed sprite gets past this check, so a lamp that stays lit beeps once and not on
    // every frame.
    if (!image || image->sprite == shown_) return;
    shown_ = image->sprite;
    if (shown_ == kRedLight) {
      image->color = {0.95f, 0.12f, 0.1f, 1};
      if (beep) beep->Play();
    } else if (shown_ == kGreenLight) {
      image->color = {0.15f, 0.9f, 0.25f, 1};
      // The four lamps share one source. Letting Light0 alone play it keeps the sound from being
      // started again by each lamp that turns green. This relies on the object names given in
      // BuildRaceScene.
      if (go && gameObject().name() == "Light0") go->Play();
    } else {
      image->color = {0.18f, 0.18f, 0.2f, 1};
    }
  }

 private:
  // Differs from both light names and from an unset sprite, so the first Update passes the
  // comparison and gives the lamp its starting colour.
  std::string shown_ = "-";
};

// No intro runs in the race: the intro camera shows the grid through the
// lights and hands over at the release, unless the player skipped it.
class RaceIntro : public engine::Component {
 public:
  Handle<RaceModeIGM> manager;
  // Behind the lights the clock shows the whole level time it will count down from.
  void Start() override {
    RaceModeIGM* m = manager.Get();
    if (!m || !m->TimeShow) return;
    // The fraction is cut off, not rounded: a timer of 125.7 becomes 125 and is formatted as 2
    // minutes and 5 seconds.
    const int whole = static_cast<int>(m->timer);
    m->TimeShow->text = FormatCountdown(whole / 60, whole % 60);
  }
  void Update() override {
    RaceModeIGM* m = manager.Get();
    // An active skip button is taken as the sign that the intro is still on. While it is hidden
    // there is nothing to hand over.
    if (!m || !m->SkipButton || !m->SkipButton->activeSelf()) return;
    const engine::RigidBody* body = m->PlayerBody();
    // A body without constraints means the bike has been released. Calling the button's own
    // handler sends the automatic hand-over down the same path as a skip by the player.
    if (body && body->constraints() == engine::RigidbodyConstraints::None) m->SkipBtn();
  }
};

using scene_objects::Label;
using scene_objects::Obj;
using scene_objects::SetLayerInChildren;
using scene_objects::Sound;

// Makes a button whose click resolves the manager's handle first, so a click after the manager is
// gone does nothing. The listener keeps its own copy of `call`, which runs long after the builder
// has returned: it must not capture the builder's locals by reference.
template <class F>
GameObject& ManagerBtn(engine::World& world, std::string name, GameObject* parent, Handle<RaceModeIGM> manager,
                       F call) {
  GameObject& o = Obj(world, std::move(name), parent);
  o.AddComponent<engine::Button>().AddListener([manager, call] {
    if (RaceModeIGM* m = manager.Get()) call(*m);
  });
  return o;
}

// At race speed a key held for a moment should nudge the line, not change
// lanes: the steering comes in over two seconds and lets go at once.
engine::BikeSettings RaceBikeSettings(engine::BikeSettings s) {
  s.keySteerRiseTime = 2.0f;
  s.keySteerFallTime = 0.15f;
  s.stickSteerExponent = 2;
  return s;
}

GameObject& BuildRaceBike(engine::World& world, int index) {
  engine::PhysicsWorld::Install(world);
  GameObject& bike =
      engine::BuildBike(world, "RaceBike" + std::to_string(index), {}, {}, RaceBikeSettings(StuntBikeSettings(index)));
  bike.SetTag(FinishLine::kPlayerTag);
  auto& look = bike.AddComponent<engine::MeshRenderer>();
  look.size = {0.4f, 1.0f, 2.0f};
  look.color = {0.2f + 0.15f * static_cast<float>(index), 0.3f, 0.8f - 0.1f * static_cast<float>(index), 1};
  look.material = BikePaint(world, index);
  auto& pilot = bike.AddComponent<engine::BikeAutopilot>();
  pilot.targetSpeed = 24;
  auto& rider = bike.AddComponent<PlayerRaceScript>();
  rider.DstanceFromPoint = kCheckpointReach;
  bike.AddComponent<RaceAutopilotRoute>();
  art::AddBikeSounds(world, bike);
  art::AddCountChime(world, bike, "checkpoint", [script = engine::Handle<PlayerRaceScript>(&rider)] {
    const PlayerRaceScript* s = script.Get();
    return s ? s->counter : 0;
  });
  SetLayerInChildren(bike, RaceModeIGM::kPlayerLayer);
  return bike;
}

constexpr engine::Color kOpponentColors[kRaceOpponentTemplates] = {{0.85f, 0.15f, 0.15f, 1},
                                                                   {0.95f, 0.65f, 0.1f, 1},
                                                                   {0.2f, 0.7f, 0.3f, 1},
                                                                   {0.6f, 0.25f, 0.75f, 1},
                                                                   {0.9f, 0.9f, 0.9f, 1}};

GameObject& BuildOpponent(engine::World& world, int index) {
  engine::PhysicsWorld::Install(world);
  // All opponents ride with the settings of bike 1. What sets them apart is their colour and the
  // skill stored on their route.
  GameObject& bike = engine::BuildBike(world, "Opponent" + std::to_string(index), {}, {}, StuntBikeSettings(1));
  bike.SetTag(FinishLine::kOpponentTag);
  // Without this the opponent would answer to the player's controls as well as to its AI driver.
  bike.GetComponent<engine::BikeController>()->usePlayerInput = false;
  // Stays empty when the world has no material library. The renderer then has just its plain
  // colour, and AiData gets no material.
  engine::MaterialRef body;
  if (auto* materials = world.GetService<engine::MaterialLibrary>()) {
    // The index is part of the material's name, so a colour set for one opponent does not land on
    // another's material.
    body = materials->Get(fmt::format("OpponentBody{}", index), OpponentFollow::kReflectiveShader);
    // The remainder keeps the lookup inside the table: with five colours, index 7 would take
    // colour 2.
    body->SetColor("_Color", kOpponentColors[index % kRaceOpponentTemplates]);
  }
  auto& look = bike.AddComponent<engine::MeshRenderer>();
  look.size = {0.4f, 1.0f, 2.0f};
  look.material = body;
  look.color = kOpponentColors[index % kRaceOpponentTemplates];
  // Asked before the driver: it sets the driver's speed, and brakes past the finish.
  bike.AddComponent<OpponentPace>();
  auto& driver = bike.AddComponent<engine::AIDriver>();
  driver.nextWaypointPassRadius = kWaypointPassRadius;
  driver.lookAheadPerSpeed = 0.5f;
  bike.AddComponent<SkillFromRoute>();
  auto& data = bike.AddComponent<AiData>();
  // This is the same reference the renderer was given, so a change made through AiData reaches the
  // material the bike is drawn with.
  if (body) data.carMaterials.push_back(body);
  art::AddBikeSounds(world, bike);
  SetLayerInChildren(bike, RaceModeIGM::kOpponentLayer);
  return bike;
}

// --- levels ----------------------------------------------------------------------

GameObject& Marker(engine::World& world, std::string name, GameObject& parent, Vec3 at, engine::Quat rotation) {
  GameObject& o = world.CreateObject(std::move(name), &parent);
  o.transform().SetPositionAndRotation(at, rotation);
  return o;
}

struct LoadedRaceSet {
  CourseSetLoad levels;
};

// Returns shared ownership, so a caller can go on using its set even if a call with another
// content path replaces the cached one meanwhile.
std::shared_ptr<const LoadedRaceSet> LoadRaceSet(const std::filesystem::path& content) {
  // A restart reloads the scene: the files are read once per run.
  static std::mutex mutex;
  static std::shared_ptr<const LoadedRaceSet> cached;
  static std::filesystem::path cachedFor;
  // Held while the files load, so a second caller waits for the finished set instead of reading
  // everything again.
  const std::lock_guard lock(mutex);
  // Only the path is compared. Files edited during the run are not read again, and a set with
  // course errors is kept just like a complete one.
  if (cached && cachedFor == content) return cached;
  auto loaded = std::make_shared<LoadedRaceSet>();
  loaded->levels = LoadCourseSet(CourseMode::kRace, content);
  cached = loaded;
  cachedFor = content;
  return cached;
}

}  // namespace

std::string RaceLevelRootName(int level) { return "RaceLevel" + std::to_string(level); }

LevelDataRaceModeScript* BuildRaceLevel(engine::World& world, const CourseData& course, GameObject* parent) {
  CourseObjects built = BuildCourse(world, course, parent, /*active=*/false);
  if (GameObject* points = built.checkpoints.Get()) AddCheckpointGates(course, *points);
  GameObject& root = *built.root;
  root.SetName(RaceLevelRootName(course.level));
  auto& record = root.AddComponent<LevelDataRaceModeScript>();
  record.checkpoints = built.checkpoints;
  record.CheckPointsArea = built.CheckPointsArea;
  for (auto& marker : built.CheckPointsArea) SetActive(marker, false);
  record.CameraPosition = built.CameraPosition;
  if (GameObject* camera = built.CameraPosition.Get())
    camera->transform().SetLocalEulerAngles({22, course.camera.yaw, 0});
  record.LevelTimer = built.LevelTimer;
  record.spawnPoint.push_back(built.spawnPoint);

  GameObject& grid = Obj(world, "Grid", &root);
  GameObject& routes = Obj(world, "Routes", &root);
  for (size_t k = 0; k < course.opponents.size(); ++k) {
    const CourseOpponent& o = course.opponents[k];
    record.spawnPoint.emplace_back(
        &Marker(world, fmt::format("Grid{}", k + 1), grid, o.spawn.position, CourseRotation(o.spawn.yaw)));
    GameObject& route = Obj(world, fmt::format("Route{}", k + 1), &routes);
    for (size_t i = 0; i < o.route.size(); ++i) {
      const Vec3 next = o.route[std::min(i + 1, o.route.size() - 1)];
      const Vec3 prev = o.route[i > 0 ? i - 1 : 0];
      const Vec3 d = next - prev;
      const float yaw = std::atan2(d.x, d.z) * engine::kRad2Deg;
      Marker(world, fmt::format("Waypoint{:03}", i), route, o.route[i], CourseRotation(yaw));
    }
    auto& container = route.AddComponent<engine::WaypointContainer>();
    container.CollectChildren();
    auto& skill = route.AddComponent<RouteSkill>();
    skill.topSpeed = o.speed;
    skill.turnAcceleration = 4.0f + 1.5f * o.cut;
    record.waypoints.emplace_back(&container);
  }
  record.totalAICars = static_cast<int>(course.opponents.size());

  for (const CourseZoneObject* zone : built.ZonesTagged(ZoneTag(ZoneKind::kFinishLine))) {
    GameObject* line = zone->object.Get();
    if (!line) continue;
    // Winnable: no opponent is counted before the race starts.
    line->AddComponent<FinishLine>().position = 0;
    const engine::Transform& t = line->transform();
    const Vec3 side = t.rotation() * Vec3::Right();
    const Vec3 at = t.position() + side * 9.0f + Vec3{0, 4, 0} - t.rotation() * Vec3::Forward() * 6.0f;
    GameObject& cam = Marker(world, "finishCameraTargetPosition", root, at, {});
    cam.transform().LookAt(t.position(), Vec3::Up());
    record.finishCameraTargetPosition = cam;
  }

  GameObject& follow = Obj(world, "OpponentFollow", &root);
  auto& volume = follow.AddComponent<engine::BoxCollider>();
  volume.SetSize(kFollowVolume);
  volume.SetIsTrigger(true);
  follow.AddComponent<OpponentFollow>();
  return &record;
}

std::vector<Handle<LevelDataRaceModeScript>> BuildRaceLevels(engine::World& world, GameObject& parent) {
  // Starts with one empty entry, so that a level number can be used directly as an index.
  std::vector<Handle<LevelDataRaceModeScript>> records(1);
  const std::filesystem::path content = ContentDir();
  // Without a content directory the caller still gets the empty entry 0, and the loader is not
  // called.
  if (content.empty()) return records;
  const std::shared_ptr<const LoadedRaceSet> loaded = LoadRaceSet(content);
  LogCourseErrors(loaded->levels.errors);
  for (int level = 1; level <= loaded->levels.count(); ++level) {
    const CourseData* course = loaded->levels.Level(level);
    // An unusable course still takes up a slot. If level 2 has no course, records[2] is an empty
    // handle and level 3 stays at records[3], so users must check the handle before reading a
    // level.
    records.emplace_back(course ? BuildRaceLevel(world, *course, &parent) : nullptr);
  }
  // Entry 0 is present in any case, so fewer than two entries means that the set held no levels at
  // all.
  if (records.size() < 2) engine::LogError("Race scene: no race course loaded; there is nothing to race");
  return records;
}

namespace {

void LayOutRaceHud(engine::World& world) {
  using namespace engine::anchors;  // NOLINT(google-build-using-namespace)
  if (GameObject* place = world.FindIncludingInactive("PositionShow")) {
    engine::RectOf(*place).Place(kTop, {240, 50}, {0, 95});
    if (auto* t = place->GetComponent<engine::Text>()) t->fontSize = 32;
  }
  auto place = [&](const char* name, UiPoint anchor, UiPoint size, UiPoint position, int font) {
    if (GameObject* o = world.FindIncludingInactive(name)) {
      engine::RectOf(*o).Place(anchor, size, position);
      if (auto* t = o->GetComponent<engine::Text>(); t && font > 0) t->fontSize = font;
    }
  };
  if (GameObject* info = world.FindIncludingInactive("RaceInfo")) engine::RectOf(*info).Stretch();
  place("PositionCaption", kTop, {120, 40}, {-190, 95}, 22);
  place("SpeedShow", kTopLeft, {220, 50}, {140, 40}, 32);
  place("ProgressStrip", kTop, {560, 14}, {0, 165}, 0);
  place("ProgressStart", kTop, {100, 30}, {-340, 165}, 18);
  place("ProgressFinish", kTop, {100, 30}, {340, 165}, 18);
  if (GameObject* skip = world.FindIncludingInactive("SkipButton"))
    engine::RectOf(*skip).Place(kBottom, {160, 56}, {0, -70});
  if (GameObject* panel = world.FindIncludingInactive("LightsPanel")) {
    engine::RectOf(*panel).Place(kCentre, {520, 150}, {0, -150});
    float x = -195;
    for (GameObject* light : panel->children()) {
      if (!light->GetComponent<engine::Image>()) continue;  // the beeps ride along on the panel
      engine::RectOf(*light).Place(kCentre, {110, 110}, {x, 0});
      x += 130;
    }
  }
}

}  // namespace

void BuildRaceScene(engine::World& world) {
  engine::PhysicsWorld::Install(world);
  GameObject& rigObject = world.CreateObject("BikeCam");
  auto& rig = rigObject.AddComponent<engine::BikeCameraRig>();
  GameObject& camera = Obj(world, "BikeCamera", &rigObject);
  camera.SetTag("MainCamera");
  camera.AddComponent<engine::Camera>();

  GameObject& levels = world.CreateObject("Levels");
  std::vector<Handle<LevelDataRaceModeScript>> records = BuildRaceLevels(world, levels);

  GameObject& managerObject = world.CreateObject("RaceModeIGM");
  auto& manager = managerObject.AddComponent<RaceModeIGM>();
  Handle<RaceModeIGM> m(&manager);
  manager.cameraRig = &rig;
  rig.obstacleLayers = ~(1u << RaceModeIGM::kOpponentLayer);
  manager.LevlesScript = std::move(records);
  for (int i = 0; i < kBikeCount; ++i) manager.PlayerVehicles.push_back("RaceBike" + std::to_string(i));
  for (int i = 0; i < kRaceOpponentTemplates; ++i) manager.OpponentPlayers.push_back("Opponent" + std::to_string(i));
  manager.Rotateskybox = true;
  if (auto* materials = world.GetService<engine::MaterialLibrary>())
    for (const char* sky : {"SkyboxDay", "SkyboxDusk", "SkyboxCloudy"})
      manager.Skyboxes.push_back(materials->Get(sky, "Skybox/Procedural"));
  manager.BackGroundMusic = Sound(world, "BackGroundMusic", &managerObject, "music_race", true);
  manager.ButtonClickSound = Sound(world, "ButtonClickSound", &managerObject, "click");
  manager.ButtonBackSound = Sound(world, "ButtonBackSound", &managerObject, "back");
  manager.RedLight = kRedLight;
  manager.GreenLight = kGreenLight;

  GameObject& canvas = world.CreateObject("Canvas");
  GameObject& hud = Obj(world, "HUD", &canvas);
  manager.TimeShow = &Label(world, "TimeShow", "00:00", &hud);
  manager.TimeShow->gameObject().AddComponent<ClockPulse>();
  engine::Text& place = Label(world, "PositionShow", "", &hud);
  auto& placer = place.gameObject().AddComponent<RacePlace>();
  placer.manager = m;
  placer.label = &place;

  GameObject& pausePanel = Obj(world, "PausePanel", &canvas, false);
  manager.PausePanel = pausePanel;
  Handle<GameObject> pause(&pausePanel);
  GameObject& pauseBtn = ManagerBtn(world, "PauseBtn", &hud, m, [pause](RaceModeIGM& g) {
    g.playButtonSound();
    g.PauseButton(pause.Get());
  });
  GameObject& resetBtn = ManagerBtn(world, "ResetCar", &hud, m, [](RaceModeIGM& g) {
    ++g.world().input().resets;
    g.ResetCar();
  });
  GameObject& controls = Obj(world, "Controls", &hud);
  controls.AddComponent<OnScreenPads>();
  manager.controlButtons = controls;
  // The race's progress: a strip with every rider's marker on it, the player's speed, each with its caption.
  GameObject& info = Obj(world, "RaceInfo", &hud);
  Label(world, "PositionCaption", "Place", &info);
  placer.speed = &Label(world, "SpeedShow", "0 km/h", &info);
  GameObject& strip = Obj(world, "ProgressStrip", &info);
  strip.AddComponent<engine::Image>().color = {0.05f, 0.06f, 0.1f, 0.6f};
  Label(world, "ProgressStart", "Start", &info);
  Label(world, "ProgressFinish", "Finish", &info);
  for (int i = 0; i <= kRaceOpponentTemplates; ++i) {
    GameObject& marker = Obj(world, fmt::format("ProgressMarker{}", i), &strip, false);
    // The player's marker stands out by size and its "You" tag, not by colour alone.
    marker.AddComponent<engine::Image>().color =
        i == 0 ? engine::Color{1, 0.8f, 0.15f, 1} : engine::Color{0.9f, 0.92f, 0.95f, 1};
    engine::RectOf(marker).Place({0, 0.5f}, i == 0 ? UiPoint{14, 34} : UiPoint{10, 22});
    if (i == 0) {
      auto& you = Label(world, "ProgressYou", "You", &marker);
      you.fontSize = 18;
      engine::RectOf(you.gameObject()).Place({0.5f, 0}, {60, 24}, {0, -16});
    }
    placer.markers.emplace_back(&marker);
  }
  manager.OptionalItems = {pauseBtn, resetBtn, controls, place.gameObject(), info};
  manager.PauseBtn = pauseBtn;
  manager.SkipButton = ManagerBtn(world, "SkipButton", &hud, m, [](RaceModeIGM& g) { g.SkipBtn(); });

  GameObject& lights = Obj(world, "LightsPanel", &canvas, false);
  lights.AddComponent<engine::Image>().color = {0.05f, 0.05f, 0.07f, 0.85f};
  lights.AddComponent<engine::Animator>().SetBool(RaceModeIGM::kSlideDown, true);
  Handle<engine::AudioSource> beep = Sound(world, "LightBeep", &lights, "race_light_beep");
  Handle<engine::AudioSource> go = Sound(world, "LightGo", &lights, "race_light_go");
  manager.LightsPanel = lights;
  for (int i = 0; i < 4; ++i) {
    GameObject& light = Obj(world, fmt::format("Light{}", i), &lights);
    auto& image = light.AddComponent<engine::Image>();
    auto& look = light.AddComponent<StartLightLook>();
    look.beep = beep;
    look.go = go;
    manager.Lights.emplace_back(&image);
  }

  ManagerBtn(world, "ResumeButton", &pausePanel, m, [pause](RaceModeIGM& g) {
    g.playButtonBackSound();
    g.ResumeButton(pause.Get());
  });
  auto restartAndMenu = [&](GameObject& panel) {
    ManagerBtn(world, "RestartLevel", &panel, m, [](RaceModeIGM& g) {
      g.world().SetTimeScale(1);
      g.RestartLevel();
    });
    ManagerBtn(world, "LoadScene", &panel, m, [](RaceModeIGM& g) {
      g.world().SetTimeScale(1);
      g.LoadScene(kMainMenu);
    });
  };
  restartAndMenu(pausePanel);

  GameObject& complete = Obj(world, "MissionCompletePanel", &canvas, false);
  manager.MissionCompletePanel = complete;
  art::AddShowSound(complete, "fanfare");
  Label(world, "CompleteText", "You win!", &complete);
  manager.currentPoints = &Label(world, "currentPoints", "0", &complete);
  manager.TotalPoints = &Label(world, "TotalPoints", "0", &complete);
  GameObject& next = Obj(world, "NextBTN", &complete);
  manager.NextBTN = next;
  ManagerBtn(world, "NextLevel", &next, m, [](RaceModeIGM& g) {
    g.NextLevel();
    Store(g.world()).SetInt(kCurrentLevel, g.currentLevel + 1);
    g.LoadScene(kRaceSceneName);
  });
  restartAndMenu(complete);
  ManagerBtn(world, "RaceGhostBtn", &complete, m, [](RaceModeIGM& g) {
    g.world().SetTimeScale(1);
    RaceLastRunAgain(g.world());
    g.RestartLevel();
  });

  GameObject& fail = Obj(world, "MissionFailPanel", &canvas, false);
  manager.MissionFailPanel = fail;
  art::AddShowSound(fail, "fail");
  manager.LevelFailInfo = &Label(world, "LevelFailInfo", "", &fail);
  restartAndMenu(fail);

  GameObject& timeUp = Obj(world, "timeFinishedPanel", &canvas, false);
  manager.timeFinishedPanel = timeUp;
  art::AddShowSound(timeUp, "fail");
  Label(world, "TimeUpText", "Time is up!", &timeUp);
  restartAndMenu(timeUp);

  GameObject& noReward = Obj(world, "noRewardPanel", &canvas, false);
  manager.noRewardPanel = noReward;
  Label(world, "NoRewardText", "No video available on this device", &noReward);
  // A modal panel needs its own way out.
  Handle<GameObject> noRewardHandle(&noReward);
  ManagerBtn(world, "DeactivatePanel", &noReward, m,
             [noRewardHandle](RaceModeIGM& g) { g.DeactivatePanel(noRewardHandle.Get()); });

  world.CreateObject("RaceIntro").AddComponent<RaceIntro>().manager = m;

  LayOutStuntHud(world);
  AddLevelPageKeys(world);
  LayOutRaceHud(world);
}

void RegisterRaceScene(engine::World& world) {
  world.scenes().Register(kSecondModeIndex, kRaceSceneName, BuildRaceScene);
  // The builders run later, when a template is spawned, so each lambda captures its own copy of
  // the index.
  for (int i = 0; i < kBikeCount; ++i)
    world.templates().Register("RaceBike" + std::to_string(i),
                               [i](engine::World& w) -> GameObject& { return BuildRaceBike(w, i); });
  for (int i = 0; i < kRaceOpponentTemplates; ++i)
    world.templates().Register("Opponent" + std::to_string(i),
                               [i](engine::World& w) -> GameObject& { return BuildOpponent(w, i); });
}

}  // namespace airtime
