#include "game/scenes/stunt_courses.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/progress_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/course/course_builder.h"
#include "game/course/course_loader.h"
#include "game/progress/progress_keys.h"
#include "game/scenes/second_cues.h"
#include "game/stunt/add_force.h"
#include "game/stunt/animation_handler.h"
#include "game/stunt/autopilot_pace.h"
#include "game/stunt/checkpoint_gate.h"
#include "game/stunt/finish_ai.h"
#include "game/stunt/ingame_manager.h"
#include "game/stunt/jump_cam_handler.h"
#include "game/stunt/look_at_target.h"
#include "game/stunt/path_follow.h"

namespace airtime {

using engine::GameObject;
using engine::Handle;

namespace {

// FinishAI fails the level whenever a rival arrives, also after the player
// has finished, which would freeze the level before its result. Once the
// run is over the zone goes.
class FinishAIGuard : public engine::Component {
 public:
  void Update() override {
    IngameManager* manager = IngameManager::instance.Get();
    // The guard deactivates its own object, so it has to sit on the same object as the FinishAI it
    // stops. Nothing here turns the zone on again.
    if (manager && manager->GameFinished) gameObject().SetActive(false);
  }
};

void AttachZoneSettings(const CourseZoneObject& zone) {
  GameObject* object = zone.object.Get();
  if (!object) return;
  switch (zone.kind) {
    case ZoneKind::kForce:
      object->AddComponent<AddForce>().force = zone.force;
      break;
    case ZoneKind::kAnimate: {
      auto& handler = object->AddComponent<animationHandler>();
      handler.spineController = zone.spline;
      handler.Speed = zone.speed;
      handler.freeze = zone.freeze;
      handler.UseVelocity = zone.useVelocity;
      break;
    }
    case ZoneKind::kFinalJump: {
      // An empty camPos still gets the handler; just the LookATTarget on the camera position is
      // left out.
      auto& handler = object->AddComponent<jumpCamHandler>();
      handler.camPos = zone.camPos;
      // The scene's camera rig is found when the jump starts.
      if (GameObject* cam = zone.camPos.Get()) cam->AddComponent<LookATTarget>().CamPosScript = &handler;
      break;
    }
    case ZoneKind::kFinishAI:
      object->AddComponent<FinishAI>();
      object->AddComponent<FinishAIGuard>();
      break;
    default:
      break;
  }
}

// Not the inverse of CourseModeOf: kRace maps to the career set, which maps back to kCareer. The
// return after the switch covers a value outside the enum.
LevelSet LevelSetOf(CourseMode mode) {
  switch (mode) {
    case CourseMode::kCareer:
    case CourseMode::kRace:
      return LevelSet::kCareer;
    case CourseMode::kRacing:
      return LevelSet::kRacing;
    case CourseMode::kFreeRide:
      return LevelSet::kFreeRide;
  }
  return LevelSet::kCareer;
}

// What a set's folder holds: names, sizes and times of its files.
std::string FolderSignature(const std::filesystem::path& dir) {
  // A folder that can't be opened gives an empty signature. Entries are joined in the order the
  // iterator yields them, so a changed order also counts as a change and costs one more read.
  std::string signature;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, which ends the loop: one unreadable entry must not cut the scan short.
    std::error_code entryError;
    const auto size = it->file_size(entryError);
    const auto time = it->last_write_time(entryError).time_since_epoch().count();
    // A 120-byte file a.txt with time count 5 adds "a.txt:120:5;".
    signature += it->path().filename().string() + ':' + std::to_string(entryError ? 0 : size) + ':' +
                 std::to_string(entryError ? 0 : time) + ';';
  }
  return signature;
}

// One cache entry. The mode decides whether levels or freeRide is filled; the other stays as
// constructed.
struct LoadedSet {
  std::string signature;
  CourseSetLoad levels;
  CourseLoadResult freeRide;
};

// Reading and checking a course file simulates its jumps, and a stunt scene
// is loaded again on every restart: a level is read again only when its
// set's folder has changed. Only the level played is read at all.
std::shared_ptr<const LoadedSet> LoadSet(CourseMode mode, const std::filesystem::path& content, int level) {
  static std::mutex mutex;
  static std::map<std::tuple<CourseMode, std::string, int>, std::shared_ptr<const LoadedSet>> cache;
  const std::filesystem::path dir = CourseSetDir(mode, content);
  // Taken before the files are read: if one changes during the load, the stored signature is
  // already out of date and the next call reads again.
  std::string signature = FolderSignature(dir);
  // Held through the load as well, so a second caller waits for the entry instead of reading the
  // same level twice.
  const std::lock_guard lock(mutex);
  // Free ride uses 0 for any level, so its one course has one entry. A new key starts as a null
  // pointer, which the test below treats as not loaded.
  auto& entry = cache[{mode, dir.string(), mode == CourseMode::kFreeRide ? 0 : level}];
  if (entry && entry->signature == signature) return entry;
  auto loaded = std::make_shared<LoadedSet>();
  loaded->signature = std::move(signature);
  if (mode == CourseMode::kFreeRide)
    loaded->freeRide = LoadFreeRide(content);
  else
    loaded->levels = LoadCourseSetLevel(mode, content, level);
  // Replacing an entry leaves callers of the old one unharmed, as their shared_ptr keeps it alive.
  entry = loaded;
  return entry;
}

// The level the scene's manager will play, as it reads it from the store.
int StoredLevel(const engine::World& world, LevelSet set) {
  // The defaults differ: with nothing saved, career gives 0 and racing gives 1. A career level 0
  // without a course then takes the level 1 fallback in BuildStuntLevels.
  const auto* store = world.GetService<engine::ProgressStore>();
  if (!store) return 1;
  switch (set) {
    case LevelSet::kCareer:
      return store->GetInt(kCurrentLevel, 0);
    case LevelSet::kRacing:
      return store->GetInt(kCurrentLevelRacingNew, 1);
    case LevelSet::kFreeRide:
      return 1;
  }
  return 1;
}

// The take-off of every jump the bike flies (not the spline rides).
std::vector<TakeOff> TakeOffs(const CourseData& course) {
  std::vector<TakeOff> out;
  for (const CourseJump& jump : course.jumps) {
    const size_t gapIndex = static_cast<size_t>(jump.gapSegment);
    // A gap at index 0 has no segment before it to serve as kicker. A negative gapSegment becomes
    // a huge size_t in the cast and fails the range test.
    if (jump.speed <= 0 || gapIndex == 0 || gapIndex >= course.track.size()) continue;
    const TrackSegment& gap = course.track[gapIndex];
    const TrackSegment& kicker = course.track[gapIndex - 1];
    TakeOff t;
    t.kickerStart = kicker.start;
    t.lip = jump.lip;
    t.speed = jump.speed;
    // The kink is the rise in slope where the kicker begins: from 0.1 to 0.4 gives 0.3, and a drop
    // gives 0. It is measured just within one chain.
    if (gapIndex >= 2 && course.track[gapIndex - 2].chain == kicker.chain)
      t.kink = std::max(0.0f, kicker.startSlope - course.track[gapIndex - 2].endSlope);
    t.pointAfter = -1;
    // Takes the first match in list order, and strictly past the gap's start: with points at 10,
    // 20 and 30 and a gap at 20, index 2 is chosen.
    for (size_t i = 0; i < course.path.size(); ++i)
      if (course.path[i].chain == gap.chain && course.path[i].along > gap.along) {
        t.pointAfter = static_cast<int>(i);
        break;
      }
    if (t.pointAfter >= 0) out.push_back(t);
  }
  return out;
}

CourseMode CourseModeOf(LevelSet set) {
  switch (set) {
    case LevelSet::kCareer:
      return CourseMode::kCareer;
    case LevelSet::kRacing:
      return CourseMode::kRacing;
    case LevelSet::kFreeRide:
      return CourseMode::kFreeRide;
  }
  return CourseMode::kCareer;
}

// The leading empty handle makes index equal level: a count of 3 gives four elements.
std::vector<Handle<LevelDataScript>> StandIns(engine::World& world, LevelSet set, GameObject& parent, int count) {
  std::vector<Handle<LevelDataScript>> records(1);
  for (int level = 1; level <= count; ++level)
    records.emplace_back(BuildLevelCourse(world, set, level, &parent).record);
  return records;
}

}  // namespace

void AddCheckpointGates(const CourseData& course, GameObject& checkpoints) {
  const std::vector<GameObject*> points = checkpoints.children();
  for (size_t i = 0; i < points.size() && i < course.path.size(); ++i)
    points[i]->AddComponent<CheckpointGate>().halfWidth = 0.5f * RoadWidthBelow(course, course.path[i].position);
}

namespace {

// Under each checkpoint's banner, its place in the order: the next gate is told by more than its colour, and a
// player sees how many are left.
void AddMarkerNumbers(engine::World& world, const std::vector<Handle<GameObject>>& markers) {
  for (size_t i = 0; i < markers.size(); ++i) {
    GameObject* marker = markers[i].Get();
    engine::Transform* banner = marker ? marker->transform().Find("Banner") : nullptr;
    if (!banner) continue;
    GameObject& label = world.CreateObject("MarkerNumber", &banner->gameObject());
    // Under the banner, in the gate's opening: above it, it would meet the HUD's signs on the screen's top.
    label.transform().SetLocalPosition({0, -1.8f, 0});
    auto& rect = engine::RectOf(label);
    rect.Place(engine::anchors::kCentre, {260, 40});
    rect.followWorld = true;
    auto& text = label.AddComponent<engine::Text>();
    text.text = fmt::format("Checkpoint {} / {}", i + 1, markers.size());
    text.fontSize = 24;
    label.AddComponent<NearFade>();
  }
}

}  // namespace

LevelCourse BuildStuntCourse(engine::World& world, const CourseData& course, GameObject* parent) {
  CourseObjects built = BuildCourse(world, course, parent, /*active=*/false);
  if (GameObject* points = built.checkpoints.Get()) AddCheckpointGates(course, *points);
  GameObject& root = *built.root;
  root.SetName(LevelRootName(LevelSetOf(course.mode), course.mode == CourseMode::kFreeRide ? 1 : course.level));
  auto& record = root.AddComponent<LevelDataScript>();
  record.checkpoints = built.checkpoints;
  record.spawnPoint = built.spawnPoint;
  record.CheckPointsArea = built.CheckPointsArea;
  AddMarkerNumbers(world, record.CheckPointsArea);
  record.CameraPosition = built.CameraPosition;
  record.LevelTimer = built.LevelTimer;
  record.Compparticles = built.Compparticles;

  auto& speeds = root.AddComponent<LevelPathSpeeds>();
  speeds.speeds.reserve(course.path.size());
  for (const PathPoint& p : course.path) speeds.speeds.push_back(p.speed);
  speeds.takeOffs = TakeOffs(course);

  for (const CourseZoneObject& zone : built.zones) AttachZoneSettings(zone);

  if (GameObject* flyer = built.flyby.Get()) {
    auto& follow = flyer->AddComponent<pathFollow>();
    follow.PathGroup = built.flybyPath;
    follow.movingSpeed = built.flybySpeed;
    follow.damping = built.flybyDamping;
    follow.DistanceFrompoint = built.flybyReach;
  }
  return {&root, &record};
}

std::vector<Handle<LevelDataScript>> BuildStuntLevels(engine::World& world, LevelSet set, GameObject& parent,
                                                      int fallbackCount) {
  const std::filesystem::path content = ContentDir();
  const CourseMode mode = CourseModeOf(set);
  std::vector<Handle<LevelDataScript>> records(1);  // element 0 is never played
  const std::shared_ptr<const LoadedSet> loaded =
      content.empty() ? std::make_shared<const LoadedSet>() : LoadSet(mode, content, StoredLevel(world, set));
  if (set == LevelSet::kFreeRide) {
    const CourseLoadResult& course = loaded->freeRide;
    LogCourseErrors(course.errors);
    if (!course.ok()) {
      engine::LogError("Stunt scene: the free-ride course did not load; riding the stand-in course");
      return StandIns(world, set, parent, 1);
    }
    records.emplace_back(BuildStuntCourse(world, *course.course, &parent).record);
    return records;
  }
  // Only the level played is built; the manager falls back to level 1 when
  // the stored one has no record.
  const int asked = StoredLevel(world, set);
  const CourseSetLoad* levels = &loaded->levels;
  LogCourseErrors(levels->errors);
  int level = asked;
  const CourseData* course = levels->Level(asked);
  if (!course && asked >= 1 && asked <= levels->count() && asked <= fallbackCount) {
    // A damaged course costs only its own level: it is ridden as its stand-in, the others stay as shipped.
    engine::LogError("Stunt scene: {} level {} did not load; riding its stand-in level", ModeName(mode), asked);
    records.resize(static_cast<size_t>(levels->count()) + 1);
    records[static_cast<size_t>(asked)] = BuildLevelCourse(world, set, asked, &parent).record;
    return records;
  }
  std::shared_ptr<const LoadedSet> first;
  if (!course && asked != 1) {
    first = LoadSet(mode, content, 1);
    for (const CourseError& e : first->levels.errors)
      if (std::none_of(levels->errors.begin(), levels->errors.end(),
                       [&e](const CourseError& seen) { return seen.ToString() == e.ToString(); }))
        engine::LogError("{}", e.ToString());
    levels = &first->levels;
    level = 1;
    course = levels->Level(1);
  }
  if (!course) {
    engine::LogError("Stunt scene: no {} course loaded; riding {} stand-in levels", ModeName(mode), fallbackCount);
    return StandIns(world, set, parent, fallbackCount);
  }
  records.resize(static_cast<size_t>(levels->count()) + 1);
  records[static_cast<size_t>(level)] = BuildStuntCourse(world, *course, &parent).record;
  return records;
}

}  // namespace airtime
