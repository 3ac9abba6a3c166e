#include "game/course/course_builder.h"

#include <map>

#include <fmt/format.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/spline.h"
#include "engine/tween/spline_mover.h"
#include "engine/ui/renderer.h"
#include "game/course/course_validator.h"

namespace airtime {

using engine::Color;
using engine::GameObject;
using engine::Handle;
using engine::MeshShape;
using engine::Vec3;
using engine::World;

namespace {

constexpr Color kMarkerColor{1.0f, 0.85f, 0.1f, 1};
constexpr Color kFinishColor{0.95f, 0.95f, 0.95f, 1};
constexpr Color kEffectColor{1.0f, 0.75f, 0.2f, 1};
constexpr Color kFloorColor{0.2f, 0.45f, 0.75f, 1};
constexpr Color kOpponentColor{0.85f, 0.15f, 0.15f, 1};
constexpr Vec3 kOpponentSize{0.8f, 1.4f, 2.0f};
constexpr float kGateHeight = 5.0f;

std::string_view PieceName(SolidBox::Kind kind) {
  switch (kind) {
    case SolidBox::Kind::kRoad:
      return "Road";
    case SolidBox::Kind::kRamp:
      return "Ramp";
    case SolidBox::Kind::kTurn:
      return "Turn";
    case SolidBox::Kind::kBox:
      return "Block";
  }
  return "Block";
}

// Career level 3 becomes "Level_career_03"; the free ride ignores its level number.
std::string RootName(const CourseData& c) {
  if (c.mode == CourseMode::kFreeRide) return "FreeRide";
  return fmt::format("Level_{}_{:02}", ModeName(c.mode), c.level);
}

void AddRenderer(GameObject& o, MeshShape shape, Vec3 size, Color color) {
  auto& r = o.AddComponent<engine::MeshRenderer>();
  r.shape = shape;
  r.size = size;
  r.color = color;
}

// The pose is in course coordinates, not relative to `parent`, so callers must not subtract the
// parent's position first.
GameObject& Place(World& world, std::string name, GameObject& parent, Vec3 position, float yaw) {
  GameObject& o = world.CreateObject(std::move(name), &parent);
  o.SetLayer(kCourseLayer);
  o.transform().SetPositionAndRotation(position, CourseRotation(yaw));
  return o;
}

// Two posts and a banner across a road `width` wide, standing on `base`.
void AddGate(World& world, GameObject& parent, float width, Color color) {
  // Posts stand 0.4 outside the road edge: a width of 8 puts them at -4.4 and 4.4 under a banner
  // 9.2 long. The parts get renderers but no colliders, so a gate does not stop a bike.
  const float half = 0.5f * width + 0.4f;
  for (float side : {-half, half}) {
    GameObject& post = world.CreateObject(side < 0 ? "PostLeft" : "PostRight", &parent);
    // Raised by half its height, so the post's foot rests on the parent's origin.
    post.transform().SetLocalPosition({side, 0.5f * kGateHeight, 0});
    AddRenderer(post, MeshShape::kCylinder, {0.35f, kGateHeight, 0.35f}, color);
  }
  GameObject& banner = world.CreateObject("Banner", &parent);
  banner.transform().SetLocalPosition({0, kGateHeight, 0});
  AddRenderer(banner, MeshShape::kBox, {2 * half + 0.4f, 0.7f, 0.2f}, color);
}

}  // namespace

// The hit names a solid by its index in c.solids. With nothing below the point the width falls
// back to 8, the default width of a track segment.
float RoadWidthBelow(const CourseData& c, Vec3 p) {
  const auto hit = SurfaceBelow(c, p);
  return hit ? c.solids[static_cast<size_t>(hit->solid)].size.x : 8.0f;
}

// The pointers lead into this object's own zones, so they hold only while it lives and the vector
// is not changed. An unknown tag gives an empty list.
std::vector<const CourseZoneObject*> CourseObjects::ZonesTagged(std::string_view tag) const {
  std::vector<const CourseZoneObject*> out;
  for (const auto& z : zones)
    if (ZoneTag(z.kind) == tag) out.push_back(&z);
  return out;
}

CourseObjects BuildCourse(World& world, const CourseData& c, GameObject* parent, bool active) {
  engine::PhysicsWorld::Install(world);
  CourseObjects out;
  out.LevelTimer = c.timer;
  out.mode = c.mode;
  out.level = c.level;
  out.title = c.title;

  GameObject& root = world.CreateObject(RootName(c), parent);
  // Built whole before anything in it wakes.
  root.SetActive(false);
  root.SetLayer(kCourseLayer);
  out.root = root;

  GameObject& geometry = world.CreateObject("Geometry", &root);
  out.geometry = geometry;
  for (size_t i = 0; i < c.solids.size(); ++i) {
    const SolidBox& s = c.solids[i];
    // The number is the index in c.solids over all kinds, so "Ramp002" is the third solid, not the
    // third ramp.
    GameObject& piece = world.CreateObject(fmt::format("{}{:03}", PieceName(s.kind), i), &geometry);
    piece.SetTag(std::string(kStreetTag));
    piece.SetLayer(kCourseLayer);
    piece.transform().SetPositionAndRotation(s.center, s.rotation());
    AddRenderer(piece, MeshShape::kBox, s.size, s.color);
    // The same size as the drawn box, so the bike rides on the surface the player sees.
    piece.AddComponent<engine::BoxCollider>().SetSize(s.size);
  }

  GameObject& points = world.CreateObject("checkpoints", &root);
  out.checkpoints = points;
  for (size_t i = 0; i < c.path.size(); ++i)
    Place(world, fmt::format("Point{:02}", i), points, c.path[i].position, c.path[i].yaw);

  GameObject& markers = world.CreateObject("CheckPointsArea", &root);
  if (c.mode != CourseMode::kFreeRide)
    for (size_t i = 1; i + 1 < c.path.size(); ++i) {
      const PathPoint& p = c.path[i];
      // Path points float pointHeight above the road, so this brings the gate's foot down to it.
      // The width lookup below still uses the raised point, which starts the search above the
      // surface.
      const Vec3 base = p.position - Vec3{0, c.pointHeight, 0};
      GameObject& marker = Place(world, fmt::format("Marker{:02}", i - 1), markers, base, p.yaw);
      AddGate(world, marker, RoadWidthBelow(c, p.position), kMarkerColor);
      marker.SetActive(i == 1);
      out.CheckPointsArea.emplace_back(marker);
    }

  out.spawnPoint = Place(world, "spawnPoint", root, c.spawn.position, c.spawn.yaw);
  out.CameraPosition = Place(world, "CameraPosition", root, c.camera.position, c.camera.yaw);
  GameObject& effect = Place(world, "Compparticles", root, c.effect, 0);
  AddRenderer(effect, MeshShape::kSphere, {3, 3, 3}, kEffectColor);
  effect.SetActive(false);
  out.Compparticles = effect;

  GameObject& splines = world.CreateObject("Splines", &root);
  std::map<std::string, Handle<GameObject>, std::less<>> splineGroups;
  for (const auto& s : c.splines) {
    GameObject& group = world.CreateObject(fmt::format("Spline_{}", s.name), &splines);
    for (size_t i = 0; i < s.points.size(); ++i) Place(world, fmt::format("P{:02}", i), group, s.points[i], 0);
    // Zones and the flyby find their group through this map. Spline names need to be unique, since
    // a later group replaces an earlier one of the same name.
    splineGroups[s.name] = group;
  }

  GameObject& zones = world.CreateObject("Zones", &root);
  std::map<ZoneKind, int> seen;
  for (const auto& z : c.zones) {
    const std::string tag(ZoneTag(z.kind));
    // Counts per kind, for names only: "force", then "force_2", "force_3". The tag set below stays
    // the plain one, so tests on it match every zone of the kind.
    const int nth = ++seen[z.kind];
    GameObject& zone = Place(world, nth == 1 ? tag : fmt::format("{}_{}", tag, nth), zones, z.center, z.yaw);
    zone.SetTag(tag);
    auto& trigger = zone.AddComponent<engine::BoxCollider>();
    trigger.SetSize(z.size);
    trigger.SetIsTrigger(true);

    // The settings are copied for every kind, though each is meant for one kind only; the others
    // just carry the defaults or file values along.
    CourseZoneObject record;
    record.kind = z.kind;
    record.object = zone;
    record.force = z.force;
    record.speed = z.speed;
    record.freeze = z.freeze;
    record.useVelocity = z.useVelocity;
    // A name without a group leaves the handle empty, so users of the record must test it.
    if (auto it = splineGroups.find(z.spline); it != splineGroups.end()) record.spline = it->second;
    if (z.kind == ZoneKind::kFinalJump) {
      // CameraPosition() already applies the zone's centre and yaw, and Place takes course
      // coordinates, so being a child of the zone does not shift it twice.
      GameObject& cam = Place(world, "camPos", zone, z.CameraPosition(), z.yaw);
      record.camPos = cam;
    }
    if (z.kind == ZoneKind::kFinish || z.kind == ZoneKind::kFinishLine) {
      // Starts from the bottom face of the trigger box. The 0.8 taken off the width cancels the
      // 0.4 AddGate adds on each side: a zone 10 wide gets its posts at -5 and 5, on its side
      // faces.
      GameObject& gate = Place(world, "FinishGate", zone, z.center - Vec3{0, 0.5f * z.size.y, 0}, z.yaw);
      AddGate(world, gate, z.size.x - 0.8f, kFinishColor);
    }
    if (z.kind == ZoneKind::kCollider) {
      // A thin slab drawn across the top face of the trigger. It has no collider, so it does not
      // hold the bike up and the trigger beneath can be entered.
      GameObject& floor = Place(world, "Floor", zone, z.center + Vec3{0, 0.5f * z.size.y, 0}, z.yaw);
      AddRenderer(floor, MeshShape::kBox, {z.size.x, 0.2f, z.size.z}, kFloorColor);
    }
    // With several such zones the last one wins.
    if (z.kind == ZoneKind::kFinishAI) out.FinishAI = zone;
    out.zones.push_back(record);
  }

  GameObject& opponents = world.CreateObject("Opponents", &root);
  // A race's opponents are bikes the race scene spawns on the grid.
  for (size_t i = 0; i < c.opponents.size() && c.mode != CourseMode::kRace; ++i) {
    const CourseOpponent& o = c.opponents[i];
    GameObject& rider = world.CreateObject(fmt::format("Opponent{}", i + 1), &opponents);
    rider.SetTag(std::string(kOpponentTag));
    rider.SetLayer(kOpponentLayer);
    if (!o.route.empty()) rider.transform().SetPosition(o.route.front());
    AddRenderer(rider, MeshShape::kBox, kOpponentSize, kOpponentColor);
    rider.AddComponent<engine::BoxCollider>().SetSize(kOpponentSize);
    auto& body = rider.AddComponent<engine::RigidBody>();
    // The mover sets where the rider goes, so gravity and impacts must not move the body as well.
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    auto& mover = rider.AddComponent<engine::SplineMover>();
    mover.speed = o.speed;
    // The route goes in before SetDistance, so that distance 0 refers to this route's start.
    mover.SetSpline(engine::Spline(o.route));
    mover.SetDistance(0);
    out.opponents.emplace_back(rider);
  }

  if (c.flyby) {
    if (auto it = splineGroups.find(c.flyby->spline); it != splineGroups.end()) {
      // Cannot be null here, as the groups were built from the same c.splines. The spline needs at
      // least one point, because the flyer starts on its first.
      const CourseSpline* s = c.FindSpline(c.flyby->spline);
      GameObject& flyer = Place(world, "Flyby", root, s->points.front(), 0);
      out.flyby = flyer;
      out.flybyPath = it->second;
      out.flybySpeed = c.flyby->speed;
      out.flybyDamping = c.flyby->damping;
      out.flybyReach = c.flyby->reach;
    }
  }

  if (active) root.SetActive(true);
  return out;
}

}  // namespace airtime
