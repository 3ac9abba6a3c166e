/*
 * Builds a stunt level in code: a 200 m straight with tagged trigger zones, path points, markers,
 * a spawn point and a camera anchor. Child and Zone create the objects at positions local to their
 * parent, and BuildLevelCourse puts the handles a manager needs into the LevelDataScript on the
 * root. The root is switched off before anything is added under it and is returned that way, so
 * the caller has to activate it.
 */
#include "game/stunt/level_course.h"

#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/renderer.h"
#include "game/stunt/add_force.h"

namespace airtime {

namespace {

constexpr float kRoadLength = 200;
constexpr float kRoadWidth = 8;
constexpr int kPathPoints = 10;
constexpr float kPointSpacing = 20;

engine::GameObject& Child(engine::World& world, engine::GameObject& parent, std::string name, engine::Vec3 position) {
  engine::GameObject& o = world.CreateObject(std::move(name), &parent);
  o.transform().SetLocalPosition(position);
  return o;
}

// Makes a box that detects what enters it without blocking the way. The tag is what tells one kind
// of zone from another.
engine::GameObject& Zone(engine::World& world, engine::GameObject& parent, std::string name, std::string tag,
                         engine::Vec3 position, engine::Vec3 size) {
  engine::GameObject& zone = Child(world, parent, std::move(name), position);
  zone.SetTag(std::move(tag));
  auto& box = zone.AddComponent<engine::BoxCollider>();
  box.SetSize(size);
  box.SetIsTrigger(true);
  return zone;
}

}  // namespace

std::string LevelRootName(LevelSet levelSet, int levelNumber) {
  const char* setName = levelSet == LevelSet::kCareer   ? "Level"
                        : levelSet == LevelSet::kRacing ? "RacingLevel"
                                                        : "FreeRide";
  return setName + std::to_string(levelNumber);
}

// A flat road along world yaw 0 with path points every 20 m, a push, a flip
// zone on the straight, a fall zone below and the finish at the far end.
LevelCourse BuildLevelCourse(engine::World& world, LevelSet levelSet, int levelNumber, engine::GameObject* parent) {
  engine::PhysicsWorld::Install(world);
  engine::GameObject& root = world.CreateObject(LevelRootName(levelSet, levelNumber), parent);
  root.SetActive(false);
  auto& record = root.AddComponent<LevelDataScript>();

  // Centred at y -0.5 and z 100 with a height of 1 and a length of 200, the road runs from z 0 to
  // z 200 and its surface lies at y 0.
  engine::GameObject& road = Child(world, root, "Road", {0, -0.5f, kRoadLength / 2});
  // HeadFollow crashes the bike on contact with this tag.
  road.SetTag("Street");
  auto& mesh = road.AddComponent<engine::MeshRenderer>();
  mesh.size = {kRoadWidth, 1, kRoadLength};
  road.AddComponent<engine::BoxCollider>().SetSize(mesh.size);
  // With a length of 400 centred on the road, the zone covers z -100 to 300, so it also lies under
  // a bike that leaves the road up to 100 m beyond either end.
  Zone(world, root, "FallZone", "collider", {0, -20, kRoadLength / 2}, {200, 2, 400});

  engine::GameObject& spawn = Child(world, root, "SpawnPoint", {0, 0.6f, 2});
  record.spawnPoint = spawn;
  engine::GameObject& anchor = Child(world, root, "CameraPosition", {0, 4, -8});
  record.CameraPosition = anchor;

  engine::GameObject& points = Child(world, root, "Checkpoints", {});
  record.checkpoints = points;
  engine::GameObject& markers = Child(world, root, "Markers", {});
  for (int i = 0; i < kPathPoints; ++i) {
    // Point 0 lands at z 10 and point 9 at z 190, which keeps the path 10 m inside both ends of
    // the road.
    const engine::Vec3 at{0, 0.5f, kPointSpacing * static_cast<float>(i + 1) - 10};
    Child(world, points, "Point" + std::to_string(i), at);
    // The last two points are only targets: no marker stands there.
    if (i < kPathPoints - 2) {
      engine::GameObject& marker = Child(world, markers, "Marker" + std::to_string(i), at);
      // Only the first marker starts out visible. The list ends up with 8 markers for 10 points,
      // so the two must not be indexed as if they had equal length.
      marker.SetActive(i == 0);
      record.CheckPointsArea.emplace_back(marker);
    }
  }

  engine::GameObject& push = Zone(world, root, "ForceZone", "force", {0, 1, 30}, {kRoadWidth, 2, 2});
  push.AddComponent<AddForce>().force = {0, 0, 5};
  Zone(world, root, "FlipZone", "flip", {0, 1, 70}, {kRoadWidth, 2, 2});

  // Free ride gets a second flip zone instead of a finish, and a limit of 0 because the managers
  // switch its timer off.
  if (levelSet == LevelSet::kFreeRide) {
    Zone(world, root, "FlipZone2", "flip", {0, 1, 140}, {kRoadWidth, 2, 2});
    record.LevelTimer = 0;
  } else {
    Zone(world, root, "Finish", "finish", {0, 1, kRoadLength - 20}, {kRoadWidth, 4, 2});
    // Career time grows with the level number: level 1 gets 65 s and level 4 gets 80 s. Racing
    // levels get 90 s each.
    record.LevelTimer = levelSet == LevelSet::kCareer ? 60.0f + 5.0f * static_cast<float>(levelNumber) : 90.0f;
  }

  engine::GameObject& effect = Child(world, root, "Compparticles", {0, 2, kRoadLength - 10});
  effect.SetActive(false);
  record.Compparticles = effect;
  return {&root, &record};
}

}  // namespace airtime
