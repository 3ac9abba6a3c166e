#include "game/scenes/derby_scene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/particle_effect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/renderer.h"
#include "engine/ui/text.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/chase_camera.h"
#include "engine/vehicles/vehicle_builder.h"
#include "game/art/sound_car_effects.h"
#include "game/art/sound_cues.h"
#include "game/course/course_loader.h"
#include "game/derby/ai_derby_script.h"
#include "game/derby/derby_arena.h"
#include "game/derby/derby_autopilot.h"
#include "game/derby/derby_mode_igm.h"
#include "game/derby/derby_steering.h"
#include "game/derby/derby_tags.h"
#include "game/derby/follow_target.h"
#include "game/derby/hunter_pointers.h"
#include "game/derby/player_derby_script.h"
#include "game/level/on_screen_pads.h"
#include "game/scenes/scene_objects.h"
#include "game/scenes/scene_table.h"
#include "game/scenes/second_cues.h"
#include "game/scenes/stunt_hud_layout.h"

namespace airtime {

namespace {

using engine::GameObject;
using engine::Handle;
using engine::Vec3;
using namespace engine::anchors;  // NOLINT(google-build-using-namespace)

constexpr const char* kHealthBarTemplate = "DerbyHealthBar";
constexpr const char* kPickUpTemplate = "HealthPickUp";
constexpr float kOutOfBoundsGap = 1.0f;  // between the floor's edge and its trigger
constexpr float kOutOfBoundsReach = 30;
constexpr engine::Color kButtonColor{0.16f, 0.36f, 0.66f, 0.95f};
// Dark glass under white captions: readable on sand and concrete as on asphalt.
constexpr engine::Color kControlColor{0.06f, 0.07f, 0.1f, 0.58f};

// Registration and the manager's vehicle list both go through this function, so index 2 means
// "DerbyCar2" in either place.
std::string PlayerCarTemplate(int i) { return "DerbyCar" + std::to_string(i); }
std::string OpponentCarTemplate(int i) { return "OpponentCar" + std::to_string(i); }

using scene_objects::Label;
using scene_objects::Obj;
using scene_objects::SetLayerInChildren;
using scene_objects::Sound;

// Puts a text child over the button. The default background is added only when the button has no
// image yet, so a button with its own look must get its Image before this call.
void Caption(engine::World& world, GameObject& button, std::string text) {
  GameObject& label = world.CreateObject(button.name() + " Label", &button);
  label.AddComponent<engine::Text>().text = std::move(text);
  engine::RectOf(label).Stretch();
  if (!button.GetComponent<engine::Image>()) button.AddComponent<engine::Image>().color = kButtonColor;
}

// Makes a button that acts on the manager. The listener keeps a handle and looks it up at each
// click, so a click after the manager has gone does nothing. The callable is copied into the
// listener and outlives the scene builder, so it should capture handles by value, not references
// to locals.
template <class F>
GameObject& ManagerBtn(engine::World& world, std::string name, GameObject* parent, Handle<DerbyModeIGM> manager,
                       F call) {
  GameObject& o = Obj(world, std::move(name), parent);
  o.AddComponent<engine::Button>().AddListener([manager, call] {
    if (DerbyModeIGM* m = manager.Get()) {
      m->playButtonSound();
      call(*m);
    }
  });
  return o;
}

// The effect starts inactive and hangs on the car at a fixed local offset, so it moves with it.
// The car's script keeps the returned object and decides when it shows.
GameObject& Effect(engine::World& world, const char* name, GameObject& car, engine::ParticleKind kind, Vec3 at) {
  GameObject& o = Obj(world, name, &car, false);
  o.transform().SetLocalPosition(at);
  auto& fx = o.AddComponent<engine::ParticleEffect>();
  fx.kind = kind;
  fx.scale = 1.6f;
  return o;
}

engine::Quat Yaw(float degrees) { return engine::Quat::Euler({0, degrees, 0}); }

// The root's own box is the part that deals (player) or gives (AI) damage,
// the collider the damage rules test by name; a child "Body" box is the rest.
// The player hits with the whole front half, an AI car only with the tip of its nose.
struct CarShape {
  // Full sizes and centres in the car's own space, with z pointing to the nose.
  Vec3 rootSize, rootCentre, bodySize, bodyCentre;
};
// Along z the root box runs from -0.2 to 2.1 and the body box from -2.0 to -0.1. The 0.1 overlap
// leaves no gap between them, and the root reaches just past the model's nose at 2.0.
constexpr CarShape kPlayerShape{{1.8f, 0.75f, 2.3f}, {0, 0.75f, 0.95f}, {1.7f, 0.8f, 1.9f}, {0, 0.75f, -1.05f}};
// Here the root box covers only z 1.9 to 2.2, while the body box takes -2.0 to 2.0. The tip sticks
// out 0.2 beyond the body, so it can touch first in a head-on hit.
constexpr CarShape kOpponentShape{{0.8f, 0.45f, 0.3f}, {0, 0.7f, 2.05f}, {1.7f, 0.8f, 4.0f}, {0, 0.75f, 0}};

// Common base of both car kinds: the physics car, its two damage boxes, a simple look and the
// engine sound. The callers add the driver, the derby script and the layer. Physics is installed
// here as well, so a car built from its template doesn't rely on the scene builder having done it.
GameObject& BuildDerbyCar(engine::World& world, std::string name, const engine::CarSettings& settings,
                          engine::Color color, const char* tag, const CarShape& shape) {
  engine::PhysicsWorld::Install(world);
  GameObject& car = engine::BuildCar(world, std::move(name), {}, {}, settings);
  car.SetTag(tag);
  // The box that comes with the built car is reshaped rather than joined by another one, so the
  // root keeps a single damage box.
  if (auto* root = car.GetComponent<engine::BoxCollider>()) {
    root->SetSize(shape.rootSize);
    root->SetCenter(shape.rootCentre);
  }
  GameObject& body = Obj(world, "Body", &car);
  // The child carries the car's tag too, so a hit on either box reads as the same kind of car.
  body.SetTag(tag);
  auto& shell = body.AddComponent<engine::BoxCollider>();
  shell.SetSize(shape.bodySize);
  shell.SetCenter(shape.bodyCentre);
  GameObject& model = Obj(world, "Model", &car);
  model.transform().SetLocalPosition({0, 0.75f, 0});
  auto& look = model.AddComponent<engine::MeshRenderer>();
  look.size = {1.7f, 0.7f, 4.0f};
  look.color = color;
  GameObject& cabin = Obj(world, "Cabin", &car);
  // The cabin spans y 1.075 to 1.625 and the model below ends at 1.1, so they overlap slightly and
  // no slit shows between them.
  cabin.transform().SetLocalPosition({0, 1.35f, -0.35f});
  auto& cabinLook = cabin.AddComponent<engine::MeshRenderer>();
  cabinLook.size = {1.4f, 0.55f, 1.9f};
  // The cabin is the same paint at 60 percent, so a red of 0.85 becomes 0.51.
  cabinLook.color = {color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, 1};
  if (auto* controller = car.GetComponent<engine::CarController>())
    for (auto& wheel : controller->wheelTransforms)
      if (wheel) {
        auto& tyre = wheel->AddComponent<engine::MeshRenderer>();
        tyre.size = {0.3f, 0.72f, 0.72f};
        tyre.color = {0.08f, 0.08f, 0.08f, 1};
      }
  Sound(world, "EngineSound", &car, "car_engine", true);
  return car;
}

GameObject& BuildPlayerCar(engine::World& world, int index) {
  engine::CarSettings s;
  s.engineAcceleration += 0.5f * static_cast<float>(index);
  s.maxSpeedKmh += 8.0f * static_cast<float>(index);
  const float shade = 0.15f * static_cast<float>(index);
  GameObject& car = BuildDerbyCar(world, PlayerCarTemplate(index), s, {0.1f + shade, 0.45f, 0.95f - shade, 1},
                                  kPlayerTag, kPlayerShape);
  car.GetComponent<engine::CarController>()->usePlayerInput = true;
  car.AddComponent<DerbyAutopilot>();
  auto& script = car.AddComponent<PlayerDerbyScript>();
  script.Health = 100;
  // Smoke and fire share one spot over the bonnet, 1.4 ahead of the centre, so one can take over
  // from the other in place. The blast sits at the middle of the car.
  script.Smoke = Effect(world, "Smoke", car, engine::ParticleKind::kSmoke, {0, 1.1f, 1.4f});
  script.fireSmoke = Effect(world, "fireSmoke", car, engine::ParticleKind::kFire, {0, 1.1f, 1.4f});
  script.SmokeBlast = Effect(world, "SmokeBlast", car, engine::ParticleKind::kBlast, {0, 1, 0});
  script.impactSound = Sound(world, "ImpactSound", &car, "derby_impact");
  script.blastSound = Sound(world, "BlastSound", &car, "derby_blast");
  script.pickUpSound = Sound(world, "PickUpSound", &car, "health_pickup");
  art::AddCarSounds(world, car);
  // Comes last because it works on the children that exist by now. A part added after this line
  // would stay on its old layer and miss the layer rules.
  SetLayerInChildren(car, DerbyModeIGM::kPlayerLayer);
  return car;
}

// A red diamond on a post over the roof, seen from across the arena: this car is after you.
GameObject& HunterMarker(engine::World& world, GameObject& car) {
  GameObject& marker = Obj(world, "HunterMarker", &car, false);
  marker.transform().SetLocalPosition({0, 5.2f, 0});  // clear above the car's floating health bar and its number
  GameObject& gem = Obj(world, "HunterGem", &marker);
  gem.transform().SetLocalRotation(engine::Quat::Euler({45, 0, 45}));
  auto& look = gem.AddComponent<engine::MeshRenderer>();
  look.size = {1.2f, 1.2f, 1.2f};
  look.color = {1.0f, 0.1f, 0.05f, 1};
  GameObject& post = Obj(world, "HunterPost", &marker);
  post.transform().SetLocalPosition({0, -1.2f, 0});
  auto& postLook = post.AddComponent<engine::MeshRenderer>();
  postLook.shape = engine::MeshShape::kCylinder;
  postLook.size = {0.15f, 1.0f, 0.15f};
  postLook.color = {1.0f, 0.85f, 0.2f, 1};
  return marker;
}

GameObject& BuildOpponentCar(engine::World& world, int index) {
  static constexpr engine::Color kColors[] = {{0.85f, 0.2f, 0.15f, 1},  {0.95f, 0.6f, 0.1f, 1}, {0.3f, 0.7f, 0.25f, 1},
                                              {0.6f, 0.25f, 0.7f, 1},   {0.9f, 0.85f, 0.2f, 1}, {0.2f, 0.7f, 0.7f, 1},
                                              {0.75f, 0.75f, 0.75f, 1}, {0.5f, 0.3f, 0.15f, 1}};
  GameObject& car =
      BuildDerbyCar(world, OpponentCarTemplate(index), {}, kColors[index % 8], kOpponentTag, kOpponentShape);
  car.GetComponent<engine::CarController>()->usePlayerInput = false;
  auto& driver = car.AddComponent<engine::AIDriver>();
  driver.derby = true;
  auto& script = car.AddComponent<aiDerbyScript>();
  script.Smoke = Effect(world, "Smoke", car, engine::ParticleKind::kSmoke, {0, 1.1f, 1.4f});
  script.fireSmoke = Effect(world, "fireSmoke", car, engine::ParticleKind::kFire, {0, 1.1f, 1.4f});
  script.SmokeBlast = Effect(world, "SmokeBlast", car, engine::ParticleKind::kBlast, {0, 1, 0});
  script.impactSound = Sound(world, "ImpactSound", &car, "derby_impact");
  script.blastSound = Sound(world, "BlastSound", &car, "derby_blast");
  script.hunterMarker = HunterMarker(world, car);
  art::AddCarSounds(world, car);
  SetLayerInChildren(car, DerbyModeIGM::kOpponentLayer);
  return car;
}

GameObject& BuildHealthBar(engine::World& world) {
  GameObject& bar = world.CreateObject(kHealthBarTemplate);
  auto& rect = engine::RectOf(bar);
  rect.Place(kCentre, {90, 12});
  rect.followWorld = true;
  bar.AddComponent<engine::Image>().color = {0.05f, 0.05f, 0.05f, 0.8f};
  GameObject& fill = world.CreateObject("Fill", &bar);
  engine::RectOf(fill).Stretch(2);
  auto& image = fill.AddComponent<engine::Image>();
  image.color = engine::Color::Green();
  bar.AddComponent<FollowTarget>().HealthImage = &image;
  auto& number = world.CreateObject("Number", &bar).AddComponent<engine::Text>();
  number.fontSize = 14;
  engine::RectOf(number.gameObject()).Place({0.5f, 0}, {90, 20}, {0, -12});
  number.gameObject().AddComponent<BarNumber>().bar = &image;
  return bar;
}

// An upright cross of two crossed bars inside a wider pick-up zone. The bars carry no colliders,
// so the sphere on the root alone decides when the pick-up is reached.
GameObject& BuildPickUp(engine::World& world) {
  engine::PhysicsWorld::Install(world);
  GameObject& life = world.CreateObject(kPickUpTemplate);
  life.SetTag(kLifeTag);
  // The scene builder turns off collisions between this layer and the opponents', which leaves
  // pick-ups to the player. Moving the pick-up to another layer would lose that.
  life.SetLayer(kPickUpLayer);
  auto& zone = life.AddComponent<engine::SphereCollider>();
  zone.SetRadius(1.6f);
  // A trigger reports the touch without pushing back, so a car drives through instead of bumping
  // into it.
  zone.SetIsTrigger(true);
  GameObject& look = Obj(world, "Cross", &life);
  look.SetLayer(kPickUpLayer);
  auto& bar1 = look.AddComponent<engine::MeshRenderer>();
  bar1.size = {1.2f, 0.35f, 0.35f};
  bar1.color = {0.2f, 0.95f, 0.3f, 1};
  GameObject& upright = Obj(world, "CrossUp", &life);
  upright.SetLayer(kPickUpLayer);
  auto& bar2 = upright.AddComponent<engine::MeshRenderer>();
  bar2.size = {0.35f, 1.2f, 0.35f};
  bar2.color = {0.2f, 0.95f, 0.3f, 1};
  return life;
}

// Walls and hazards share this builder and differ in tag and colour. Collider and renderer take
// the same size, so what is seen is what is hit.
GameObject& Block(engine::World& world, std::string name, GameObject& parent, const ArenaBlock& b, engine::Color color,
                  const char* tag) {
  GameObject& o = Obj(world, std::move(name), &parent);
  o.SetTag(tag);
  // Half the height lifts the block so that it stands on the floor, whose top is at y 0. A block 3
  // high is centred at 1.5.
  o.transform().SetPositionAndRotation({b.x, b.height / 2, b.z}, Yaw(b.yaw));
  o.AddComponent<engine::BoxCollider>().SetSize({b.width, b.height, b.depth});
  auto& look = o.AddComponent<engine::MeshRenderer>();
  look.size = {b.width, b.height, b.depth};
  look.color = color;
  return o;
}

// Has no renderer, so the zone is invisible, and as a trigger it doesn't hold a car back. Cars
// meet it only as a collider with this tag.
void OutOfBounds(engine::World& world, GameObject& parent, std::string name, Vec3 centre, Vec3 size) {
  GameObject& o = Obj(world, std::move(name), &parent);
  o.SetTag(kOutOfBoundsTag);
  o.transform().SetPosition(centre);
  auto& box = o.AddComponent<engine::BoxCollider>();
  box.SetSize(size);
  box.SetIsTrigger(true);
}

// The floor's edge as a driver sees it coming: a red band with white kerb blocks just
// inside it, flat (no collider), so the drop is plain from the seat before a wheel is over it.
void ArenaRim(engine::World& world, GameObject& root, float width, float depth) {
  constexpr float kBand = 1.4f, kThick = 0.05f, kBlock = 2.0f, kEvery = 4.0f;
  GameObject& rim = Obj(world, "ArenaRim", &root);
  auto strip = [&](std::string name, Vec3 at, Vec3 size, engine::Color color) {
    GameObject& o = Obj(world, std::move(name), &rim);
    o.transform().SetPosition(at);
    auto& look = o.AddComponent<engine::MeshRenderer>();
    look.size = size;
    look.color = color;
  };
  const engine::Color red{0.85f, 0.08f, 0.06f, 1}, white{0.96f, 0.96f, 0.94f, 1};
  const float hw = width / 2, hd = depth / 2, y = kThick / 2;
  strip("Rim North", {0, y, hd - kBand / 2}, {width, kThick, kBand}, red);
  strip("Rim South", {0, y, -hd + kBand / 2}, {width, kThick, kBand}, red);
  strip("Rim East", {hw - kBand / 2, y, 0}, {kBand, kThick, depth - 2 * kBand}, red);
  strip("Rim West", {-hw + kBand / 2, y, 0}, {kBand, kThick, depth - 2 * kBand}, red);
  int n = 0;
  for (float x = -hw + kEvery / 2; x < hw - kBlock / 2; x += kEvery) {
    strip("Kerb " + std::to_string(n++), {x, y * 1.5f, hd - kBand / 2}, {kBlock, kThick * 1.5f, kBand}, white);
    strip("Kerb " + std::to_string(n++), {x, y * 1.5f, -hd + kBand / 2}, {kBlock, kThick * 1.5f, kBand}, white);
  }
  for (float z = -hd + kEvery / 2; z < hd - kBlock / 2; z += kEvery) {
    strip("Kerb " + std::to_string(n++), {hw - kBand / 2, y * 1.5f, z}, {kBand, kThick * 1.5f, kBlock}, white);
    strip("Kerb " + std::to_string(n++), {-hw + kBand / 2, y * 1.5f, z}, {kBand, kThick * 1.5f, kBlock}, white);
  }
}

// One arena under `levels`, inactive; its floor's renderer goes to `floors`.
Handle<LevelDataDerbyModeScript> BuildArena(engine::World& world, GameObject& levels, const ArenaData& a, int index,
                                            std::vector<Handle<engine::MeshRenderer>>& floors) {
  GameObject& root = Obj(world, "Arena " + std::to_string(a.level), &levels, false);
  auto& record = root.AddComponent<LevelDataDerbyModeScript>();
  auto& bounds = root.AddComponent<ArenaBounds>();
  bounds.halfWidth = a.floorWidth / 2;
  bounds.halfDepth = a.floorDepth / 2;
  record.LevelTimer = a.timer;
  record.respawningTime = a.respawn;
  record.Aispeed = a.aispeed;
  record.nextwaypoinypassRadius = a.passradius;
  record.totalAICars = static_cast<int>(a.cars.size());
  record.enviornmentno = index;

  GameObject& floor = Obj(world, "Floor", &root);
  floor.transform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<engine::BoxCollider>().SetSize({a.floorWidth, 1, a.floorDepth});
  auto& floorLook = floor.AddComponent<engine::MeshRenderer>();
  floorLook.size = {a.floorWidth, 1, a.floorDepth};
  floorLook.color = {0.45f, 0.4f, 0.33f, 1};
  floors.push_back(&floorLook);
  // Whatever falls off lands here instead of falling for ever.
  GameObject& pit = Obj(world, "Pit", &root);
  pit.transform().SetPosition({0, -40, 0});
  pit.AddComponent<engine::BoxCollider>().SetSize({a.floorWidth + 200, 1, a.floorDepth + 200});

  ArenaRim(world, root, a.floorWidth, a.floorDepth);

  for (const auto* blocks : {&a.walls, &a.hazards})
    for (const ArenaBlock& b : *blocks) bounds.obstacles.push_back({b.x, b.z, 0.5f * std::hypot(b.width, b.depth)});
  int n = 0;
  for (const ArenaBlock& w : a.walls)
    Block(world, "Wall " + std::to_string(n++), root, w, {0.5f, 0.5f, 0.55f, 1}, "Untagged");
  n = 0;
  for (const ArenaBlock& h : a.hazards)
    Block(world, "Hazard " + std::to_string(n++), root, h, {0.95f, 0.35f, 0.05f, 1}, kDestructorTag);

  const float hw = a.floorWidth / 2, hd = a.floorDepth / 2;
  const float reach = kOutOfBoundsReach, y = -6, tall = 16;
  OutOfBounds(world, root, "OutOfBounds East", {hw + kOutOfBoundsGap + reach / 2, y, 0},
              {reach, tall, a.floorDepth + 2 * (reach + kOutOfBoundsGap)});
  OutOfBounds(world, root, "OutOfBounds West", {-hw - kOutOfBoundsGap - reach / 2, y, 0},
              {reach, tall, a.floorDepth + 2 * (reach + kOutOfBoundsGap)});
  OutOfBounds(world, root, "OutOfBounds North", {0, y, hd + kOutOfBoundsGap + reach / 2},
              {a.floorWidth + 2 * kOutOfBoundsGap, tall, reach});
  OutOfBounds(world, root, "OutOfBounds South", {0, y, -hd - kOutOfBoundsGap - reach / 2},
              {a.floorWidth + 2 * kOutOfBoundsGap, tall, reach});

  auto spawn = [&](const ArenaSpot& s, int k) {
    GameObject& o = Obj(world, "SpawnPoint " + std::to_string(k), &root);
    o.transform().SetPositionAndRotation({s.x, 0.2f, s.z}, Yaw(s.yaw));
    record.spawnPoint.push_back(&o);
  };
  spawn(a.player, 0);
  for (size_t k = 0; k < a.cars.size(); ++k) spawn(a.cars[k], static_cast<int>(k) + 1);

  for (size_t k = 0; k < a.routes.size(); ++k) {
    GameObject& routeObject = Obj(world, "Route " + std::to_string(k), &root);
    auto& route = routeObject.AddComponent<engine::WaypointContainer>();
    const auto& points = a.routes[k].points;
    for (size_t j = 0; j < points.size(); ++j) {
      const ArenaSpot& p = points[j];
      const ArenaSpot& next = points[(j + 1) % points.size()];
      const float yaw = std::atan2(next.x - p.x, next.z - p.z) * 180.0f / 3.14159265f;
      GameObject& w = Obj(world, "Waypoint " + std::to_string(j), &routeObject);
      w.transform().SetPositionAndRotation({p.x, 0.2f, p.z}, Yaw(yaw));
      route.waypoints.push_back(&w);
    }
    record.waypoints.push_back(&route);
  }
  for (size_t k = 0; k < a.health.size(); ++k) {
    GameObject& o = Obj(world, "HealthSpawnPoint " + std::to_string(k), &root);
    o.transform().SetPosition({a.health[k].x, 1.0f, a.health[k].z});
    record.HealthSpawnPoint.push_back(&o);
  }
  return &record;
}

// Only the arena in play keeps its contents: every object costs each frame.
class UnplayedArenasPruner : public engine::Component {
 public:
  // Both handles are filled in by the scene builder after the component is added, so the work
  // waits for Start.
  Handle<DerbyModeIGM> manager;
  Handle<GameObject> levels;

  // Finds the record in play and empties the other arenas. Without a manager, a record or the
  // levels object it leaves everything standing, since it couldn't tell which arena to keep.
  void Start() override {
    const LevelDataDerbyModeScript* played = manager ? manager->ActiveRecord() : nullptr;
    if (!played || !levels) return;
    for (GameObject* root : levels->children()) {
      if (root == &played->gameObject()) continue;
      // A copy, so that destroying the parts can't upset the list being walked.
      const std::vector<GameObject*> parts = root->children();
      // Only the children go. The root stays with its record, so the manager's list of records
      // still points at live objects, but the floors of these arenas are gone, along with their
      // spawn points and routes.
      for (GameObject* part : parts) world().Destroy(*part);
    }
  }
};

// The start button goes once pressed; the countdown takes over the screen.
GameObject& StartButton(engine::World& world, GameObject& parent, Handle<DerbyModeIGM> m) {
  // The button needs a handle to itself because its listener runs long after this function has
  // returned. It hides itself even when the manager is no longer there.
  GameObject& start = Obj(world, "StartButton", &parent);
  Handle<GameObject> self(&start);
  start.AddComponent<engine::Button>().AddListener([m, self] {
    if (DerbyModeIGM* manager = m.Get()) manager->startTheRace();
    SetActive(self, false);
  });
  Caption(world, start, "START");
  return start;
}

// A square button that acts for as long as it is held. It can feed a vehicle input, call onHold
// with the new state, or both. With no input given, the callback is the only effect, which is how
// the wheel halves use it.
void HoldControl(engine::World& world, GameObject& parent, const char* name, const char* caption,
                 std::optional<engine::VehicleInput> input, engine::UiPoint anchor, engine::UiPoint at,
                 std::function<void(bool)> onHold = {}) {
  GameObject& o = world.CreateObject(name, &parent);
  engine::RectOf(o).Place(anchor, {130, 130}, at);
  o.AddComponent<engine::Image>().color = kControlColor;
  auto& hold = o.AddComponent<engine::HoldButton>();
  hold.input = input;
  // An empty std::function throws when called, so it is never added as a listener.
  if (onHold) hold.AddListener(std::move(onHold));
  GameObject& label = world.CreateObject(std::string(name) + " Label", &o);
  label.AddComponent<engine::Text>().text = caption;
  engine::RectOf(label).Stretch();
}

void Place(GameObject& o, engine::UiPoint anchor, engine::UiPoint size, engine::UiPoint at = {}) {
  engine::RectOf(o).Place(anchor, size, at);
}

}  // namespace

// A broken arena is logged and doesn't stop the build: the scene goes on with whatever arenas were
// loaded.
void BuildDerbyScene(engine::World& world) {
  const ArenaSetLoad set = LoadArenaSet(ContentDir());
  for (const ArenaError& e : set.errors) engine::LogError("{}", e.ToString());
  BuildDerbySceneFrom(world, set.arenas);
}

void BuildDerbySceneFrom(engine::World& world, const std::vector<std::optional<ArenaData>>& arenas) {
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Install(world);
  physics.IgnoreLayerCollision(kPickUpLayer, DerbyModeIGM::kOpponentLayer);

  GameObject& cameraObject = world.CreateObject("DerbyCamera");
  cameraObject.SetTag("MainCamera");
  cameraObject.AddComponent<engine::Camera>();
  auto& chase = cameraObject.AddComponent<engine::ChaseCamera>();
  chase.distance = 8;
  chase.height = 3.5f;

  GameObject& levels = world.CreateObject("Levels");
  std::vector<Handle<LevelDataDerbyModeScript>> records(1);
  std::vector<Handle<engine::MeshRenderer>> floors;
  size_t mostCars = 0;
  for (const auto& arena : arenas) {
    if (arena) {
      records.push_back(BuildArena(world, levels, *arena, static_cast<int>(floors.size()), floors));
      mostCars = std::max(mostCars, arena->cars.size());
    } else {
      records.emplace_back();
    }
  }

  GameObject& managerObject = world.CreateObject("DerbyModeIGM");
  auto& manager = managerObject.AddComponent<DerbyModeIGM>();
  Handle<DerbyModeIGM> m(&manager);
  manager.chaseCamera = &chase;
  manager.LevlesScript = std::move(records);
  for (int i = 0; i < kDerbyPlayerCars; ++i) manager.PlayerVehicles.push_back(PlayerCarTemplate(i));
  // One template per car the biggest arena holds; past the eight looks they repeat.
  for (size_t i = 0; i < std::max(mostCars, static_cast<size_t>(kDerbyOpponentCars)); ++i)
    manager.OpponentPlayers.push_back(OpponentCarTemplate(static_cast<int>(i) % kDerbyOpponentCars));
  manager.position = kHealthBarTemplate;
  manager.healthobject = kPickUpTemplate;
  manager.Rotateskybox = true;
  manager.enviornmentMeshRenderer = std::move(floors);
  if (auto* materials = world.GetService<engine::MaterialLibrary>()) {
    for (const char* sky : {"SkyboxDay", "SkyboxDusk", "SkyboxCloudy"})
      manager.Skyboxes.push_back(materials->Get(sky, "Skybox/Procedural"));
    const std::pair<const char*, engine::Color> skins[] = {{"ArenaDirt", {0.45f, 0.36f, 0.26f, 1}},
                                                           {"ArenaAsphalt", {0.22f, 0.22f, 0.24f, 1}},
                                                           {"ArenaSand", {0.76f, 0.66f, 0.45f, 1}},
                                                           {"ArenaConcrete", {0.55f, 0.55f, 0.52f, 1}}};
    for (const auto& [name, color] : skins) {
      engine::MaterialRef skin = materials->Get(name);
      skin->SetColor("_Color", color);
      manager.enviornmentMaterial.push_back(skin);
    }
  }
  manager.BackGroundMusic = Sound(world, "BackGroundMusic", &managerObject, "music_derby", true);
  manager.ButtonClickSound = Sound(world, "ButtonClickSound", &managerObject, "click");
  manager.ButtonBackSound = Sound(world, "ButtonBackSound", &managerObject, "back");
  manager.CountdownSound = Sound(world, "CountdownSound", &managerObject, "countdown_beep");
  manager.StartSound = Sound(world, "StartSound", &managerObject, "countdown_go");
  manager.positionCanvas = &world.CreateObject("positionCanvas");

  GameObject& canvas = world.CreateObject("Canvas");
  engine::RectOf(canvas).Stretch();
  GameObject& hud = Obj(world, "HUD", &canvas);
  engine::RectOf(hud).Stretch();
  manager.TimeShow = &Label(world, "TimeShow", "00:00", &hud);
  Place(manager.TimeShow->gameObject(), kTop, {240, 60}, {0, 40});
  manager.TimeShow->fontSize = 40;
  manager.TimeShow->gameObject().AddComponent<ClockPulse>();
  Place(Label(world, "CarsLeftCaption", "Cars left", &hud).gameObject(), kTopLeft, {160, 36}, {110, 110});
  manager.CarsLeftText = &Label(world, "CarsLeftText", "0", &hud);
  Place(manager.CarsLeftText->gameObject(), kTopLeft, {60, 36}, {230, 110});
  Place(Label(world, "ChancesLeftCaption", "Chances", &hud).gameObject(), kTopLeft, {160, 36}, {110, 150});
  manager.ChancesLeftText = &Label(world, "ChancesLeftText", "2", &hud);
  Place(manager.ChancesLeftText->gameObject(), kTopLeft, {60, 36}, {230, 150});
  GameObject& healthBar = Obj(world, "HealthBar", &hud);
  Place(healthBar, kTopLeft, {260, 26}, {160, 60});
  healthBar.AddComponent<engine::Image>().color = {0.05f, 0.05f, 0.05f, 0.8f};
  GameObject& healthFill = Obj(world, "HealthImage", &healthBar);
  engine::RectOf(healthFill).Stretch(3);
  auto& healthImage = healthFill.AddComponent<engine::Image>();
  healthImage.color = engine::Color::Green();
  manager.HealthImage = &healthImage;
  // The number says what the bar's colour says; at the bar's left end it lies on the fill.
  auto& healthNumber = Label(world, "HealthNumber", "100", &healthBar);
  healthNumber.fontSize = 20;
  Place(healthNumber.gameObject(), kLeft, {56, 26}, {34, 0});
  auto& healthCue = healthNumber.gameObject().AddComponent<BarNumber>();
  healthCue.bar = &healthImage;
  healthCue.onFill = true;
  Place(Label(world, "HealthCaption", "Health", &hud).gameObject(), kTopLeft, {120, 26}, {350, 60});
  manager.StartRaceText = &Label(world, "StartRaceText", "", &hud);
  Place(manager.StartRaceText->gameObject(), kCentre, {800, 140}, {0, -80});
  manager.StartRaceText->fontSize = 96;
  Place(StartButton(world, hud, m), kBottom, {300, 90}, {0, -120});
  GameObject& pointers = Obj(world, "HunterPointers", &hud);
  engine::RectOf(pointers).Stretch();
  auto& hunterPointers = pointers.AddComponent<HunterPointers>();
  hunterPointers.manager = m;
  hunterPointers.cameraObject = cameraObject;

  GameObject& pausePanel = Obj(world, "PausePanel", &canvas, false);
  manager.PausePanel = pausePanel;
  Handle<GameObject> pause(&pausePanel);
  GameObject& pauseBtn =
      ManagerBtn(world, "PauseBtn", &hud, m, [pause](DerbyModeIGM& g) { g.PauseButton(pause.Get()); });
  Place(pauseBtn, kTopRight, {110, 56}, {-70, 40});
  Caption(world, pauseBtn, "Pause");

  GameObject& controls = Obj(world, "DriveControls", &hud);
  controls.AddComponent<OnScreenPads>();
  engine::RectOf(controls).Stretch();
  auto& steering = controls.AddComponent<DerbySteering>();
  Handle<DerbySteering> steer(&steering);
  GameObject& steerButtons = Obj(world, "SteerButtons", &controls);
  engine::RectOf(steerButtons).Stretch();
  HoldControl(world, steerButtons, "LeftControl", "<", engine::VehicleInput::kLeft, kBottomLeft, {90, -90});
  HoldControl(world, steerButtons, "RightControl", ">", engine::VehicleInput::kRight, kBottomLeft, {240, -90});
  GameObject& wheel = Obj(world, "SteeringWheel", &controls);
  engine::RectOf(wheel).Stretch();
  HoldControl(world, wheel, "WheelLeft", "(", std::nullopt, kBottomLeft, {90, -90}, [steer](bool held) {
    if (steer) steer->wheelLeft = held;
  });
  HoldControl(world, wheel, "WheelRight", ")", std::nullopt, kBottomLeft, {240, -90}, [steer](bool held) {
    if (steer) steer->wheelRight = held;
  });
  steering.steerButtons = steerButtons;
  steering.steeringWheel = wheel;
  HoldControl(world, controls, "ThrottleControl", "GO", engine::VehicleInput::kThrottle, kBottomRight, {-90, -90});
  HoldControl(world, controls, "BrakeControl", "BRAKE", engine::VehicleInput::kBrake, kBottomRight, {-240, -90});
  manager.OptionalItems = {pauseBtn, controls};
  manager.controlButtons = controls;

  GameObject& crack = Obj(world, "CrackPanel", &canvas, false);
  engine::RectOf(crack).Stretch();
  auto& tint = crack.AddComponent<engine::Image>();
  tint.color = {0.6f, 0.05f, 0.02f, 0.12f};
  tint.catchesPointer = false;  // the pads under the cracks still drive
  // A cracked windscreen out of flat strokes: a red rim and a burst of cracks from the top right.
  const engine::Color rim{0.75f, 0.05f, 0.02f, 0.45f};
  const engine::Color line{0.08f, 0.08f, 0.1f, 0.75f};
  struct Stroke {
    engine::UiPoint anchor, size, at;
    bool rimStroke;
  };
  const Stroke strokes[] = {
      {kTop, {1280, 18}, {0, 9}, true},         {kBottom, {1280, 18}, {0, -9}, true},
      {kLeft, {18, 720}, {9, 0}, true},         {kRight, {18, 720}, {-9, 0}, true},
      {kTopLeft, {260, 4}, {820, 190}, false},  {kTopLeft, {4, 210}, {950, 95}, false},
      {kTopLeft, {180, 4}, {1040, 120}, false}, {kTopLeft, {4, 160}, {700, 270}, false},
      {kTopLeft, {220, 4}, {590, 350}, false},  {kTopLeft, {4, 120}, {1130, 240}, false},
      {kTopLeft, {140, 4}, {1060, 300}, false}, {kTopLeft, {4, 90}, {480, 395}, false},
      {kTopLeft, {120, 4}, {420, 440}, false},  {kTopLeft, {90, 4}, {1000, 60}, false},
  };
  int strokeCount = 0;
  for (const Stroke& st : strokes) {
    GameObject& o = Obj(world, "Crack " + std::to_string(strokeCount++), &crack);
    Place(o, st.anchor, st.size, st.at);
    auto& stroke = o.AddComponent<engine::Image>();
    stroke.color = st.rimStroke ? rim : line;
    stroke.catchesPointer = false;
  }
  manager.CrackPanel = crack;

  ManagerBtn(world, "ResumeButton", &pausePanel, m, [pause](DerbyModeIGM& g) { g.ResumeButton(pause.Get()); });
  ManagerBtn(world, "Pause_RestartLevel", &pausePanel, m, [](DerbyModeIGM& g) { g.RestartLevel(); });
  ManagerBtn(world, "Pause_LoadScene", &pausePanel, m, [](DerbyModeIGM& g) { g.LoadScene(kMainMenuName); });

  auto restartAndMenu = [&](GameObject& panel) {
    ManagerBtn(world, "RestartLevel", &panel, m, [](DerbyModeIGM& g) { g.RestartLevel(); });
    ManagerBtn(world, "LoadScene", &panel, m, [](DerbyModeIGM& g) { g.LoadScene(kMainMenuName); });
  };

  GameObject& complete = Obj(world, "MissionCompletePanel", &canvas, false);
  manager.MissionCompletePanel = complete;
  art::AddShowSound(complete, "fanfare");
  Label(world, "CompleteText", "Every opponent wrecked!", &complete);
  manager.currentPoints = &Label(world, "currentPoints", "0", &complete);
  manager.TotalPoints = &Label(world, "TotalPoints", "0", &complete);
  GameObject& next = Obj(world, "NextBTN", &complete);
  manager.NextBTN = next;
  ManagerBtn(world, "NextLevel", &next, m, [](DerbyModeIGM& g) {
    g.NextLevel();
    g.RestartLevel();
  });
  restartAndMenu(complete);

  GameObject& fail = Obj(world, "MissionFailPanel", &canvas, false);
  manager.MissionFailPanel = fail;
  art::AddShowSound(fail, "fail");
  Label(world, "FailText", "Your car is out of the derby", &fail);
  restartAndMenu(fail);

  GameObject& timeUp = Obj(world, "timeFinishedPanel", &canvas, false);
  manager.timeFinishedPanel = timeUp;
  art::AddShowSound(timeUp, "fail");
  Label(world, "TimeUpText", "Time is up!", &timeUp);
  GameObject& video = ManagerBtn(world, "WatchVideoBTN", &timeUp, m, [](DerbyModeIGM& g) { g.WatchVideoForTime(); });
  Caption(world, video, "+60 s for a video");
  manager.WatchVideoButton = video;
  restartAndMenu(timeUp);

  GameObject& noReward = Obj(world, "noRewardPanel", &canvas, false);
  manager.noRewardPanel = noReward;
  Handle<GameObject> noRewardHandle(&noReward);
  Label(world, "NoRewardText", "No video available right now", &noReward);
  ManagerBtn(world, "DeactivatePanel", &noReward, m,
             [noRewardHandle](DerbyModeIGM& g) { g.DeactivatePanel(noRewardHandle.Get()); });

  auto& pruner = world.CreateObject("UnplayedArenas").AddComponent<UnplayedArenasPruner>();
  pruner.manager = m;
  pruner.levels = levels;

  // Panels, their texts and the shared captions as in the stunt scenes.
  LayOutStuntHud(world);
  AddLevelPageKeys(world);
}

// Has to run before the scene is loaded or a template is asked for by name. Registering only
// stores the builders; no car exists until one is requested.
void RegisterDerbyScene(engine::World& world, int buildIndex) {
  world.scenes().Register(buildIndex, kDerbySceneName, BuildDerbyScene);
  // Each lambda copies i, so every template keeps its own index after the loop has ended.
  for (int i = 0; i < kDerbyPlayerCars; ++i)
    world.templates().Register(PlayerCarTemplate(i),
                               [i](engine::World& w) -> GameObject& { return BuildPlayerCar(w, i); });
  for (int i = 0; i < kDerbyOpponentCars; ++i)
    world.templates().Register(OpponentCarTemplate(i),
                               [i](engine::World& w) -> GameObject& { return BuildOpponentCar(w, i); });
  world.templates().Register(kHealthBarTemplate, BuildHealthBar);
  world.templates().Register(kPickUpTemplate, BuildPickUp);
}

}  // namespace airtime
