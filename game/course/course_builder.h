#pragma once
// Turns a loaded course into scene objects: solid pieces with colliders, the
// path points, checkpoint markers, spawn and camera anchors, the completion
// effect, trigger zones tagged for the rider, spline groups and opponents.
// The stunt code attaches its components (the level record, zone settings,
// FinishAI, pathFollow, LookATTarget) to what this returns.
//
// Layers: course geometry, zones, markers and anchors on kCourseLayer (0);
// opponents on kOpponentLayer (10).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "game/course/course_data.h"

namespace airtime {

inline constexpr int kCourseLayer = 0;
// The stunt scene switches collisions between layers 8 and 10 off, so an
// opponent passes through a player's bike on layer 8.
inline constexpr int kOpponentLayer = 10;
// Solid pieces carry it: the rider's head collider crashes the bike on it.
inline constexpr std::string_view kStreetTag = "Street";
inline constexpr std::string_view kOpponentTag = "opponent";
inline constexpr std::string_view kFinishAITag = "FinishAI";

// A trigger zone and the settings its component needs.
struct CourseZoneObject {
  ZoneKind kind = ZoneKind::kCollider;
  engine::Handle<engine::GameObject> object;  // tagged ZoneTag(kind), with a trigger box
  engine::Vec3 force;                         // force: AddForce.force
  engine::Handle<engine::GameObject> spline;  // Animate: spineController; its children are the control points
  float speed = 20;                           // Animate: Speed
  bool freeze = false;                        // Animate: freeze
  bool useVelocity = false;                   // Animate: UseVelocity
  engine::Handle<engine::GameObject> camPos;  // finaljump: the camera position (for jumpCamHandler.camPos)
};

struct CourseObjects {
  engine::Handle<engine::GameObject> root;
  engine::Handle<engine::GameObject> geometry;     // parent of the solid pieces
  engine::Handle<engine::GameObject> checkpoints;  // its children, in order, are the path points
  // Marker i stands at path point i + 1 and shows while the rider heads there;
  // marker 0 starts shown, the rest hidden. None on the free-ride course.
  std::vector<engine::Handle<engine::GameObject>> CheckPointsArea;
  engine::Handle<engine::GameObject> spawnPoint;
  engine::Handle<engine::GameObject> CameraPosition;
  engine::Handle<engine::GameObject> Compparticles;  // starts hidden
  std::vector<CourseZoneObject> zones;
  std::vector<engine::Handle<engine::GameObject>> opponents;  // tagged "opponent", riding their spline
  engine::Handle<engine::GameObject> FinishAI;                // empty when the course has none
  // The flyby: an object to carry along the points under flybyPath (pathFollow's PathGroup).
  engine::Handle<engine::GameObject> flyby;
  engine::Handle<engine::GameObject> flybyPath;
  float flybySpeed = 1;
  float flybyDamping = 1;
  float flybyReach = 1;

  // Per-level settings.
  float LevelTimer = 120;
  CourseMode mode = CourseMode::kCareer;
  int level = 0;
  std::string title;

  // The zones of one tag ("finish", "flip3", "Animate", "FinishAI"...), in file order.
  std::vector<const CourseZoneObject*> ZonesTagged(std::string_view tag) const;
};

// Builds `course` under `parent` (a root object when null) at the file's world
// coordinates. Installs the world's physics if it has none. With `active`
// false the root stays inactive, as a scene keeps the levels it does not play.
CourseObjects BuildCourse(engine::World& world, const CourseData& course, engine::GameObject* parent = nullptr,
                          bool active = true);

// The width of the road piece under `point` (8 m where there is none).
float RoadWidthBelow(const CourseData& course, engine::Vec3 point);

}  // namespace airtime
