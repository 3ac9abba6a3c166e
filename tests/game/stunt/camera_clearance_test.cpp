// The cameras of the stunt and race scenes keep clear of what they show: on
// every shipped level, ridden by the autopilot and by the human-like rider,
// from the intro through the ride and its jump camera to the held finish
// view, no drawn object (the gates' posts and banners included) comes within
// the camera's near range or fills the view from right in front of it. Objects count as the window
// draws them: a stand-in the art does not draw (the finish effect's ball) does not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/ui/renderer.h"
#include "game/art/game_art.h"
#include "game/scenes/stunt_scenes.h"
#include "game/stunt/old_bike_flag.h"
#include "tests/game/race/race_fixture.h"
#include "tests/game/stunt/stunt_fixture.h"
#include "tests/support/human_rider.h"

namespace airtime::test {
namespace {

// Nearer than this to the eye, an object is cut by the near plane or fills the screen.
constexpr float kClearance = 0.8f;
// An object the view ray meets this close hides what the camera is there to show.
constexpr float kBlockedView = 2.5f;

const engine::Camera* ShownCamera(const engine::World& world) {
  const engine::Camera* chosen = nullptr;
  for (const engine::Camera* c : world.FindObjectsOfType<engine::Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!chosen) chosen = c;
  }
  return chosen;
}

// Distance from p to the renderer's box, and where a ray from p along dir enters it (or a large number).
struct Reach {
  float distance;
  float ray;
};

Reach ReachOf(const engine::MeshRenderer& r, engine::Vec3 p, engine::Vec3 dir) {
  const engine::Transform& t = r.transform();
  const engine::Vec3 size = engine::Scale(t.lossyScale(), r.size);
  const engine::Vec3 h{std::abs(size.x) / 2, std::abs(size.y) / 2, std::abs(size.z) / 2};
  const engine::Quat inv = t.rotation().Inverse();
  const engine::Vec3 local = inv * (p - t.position()), d = inv * dir;
  const engine::Vec3 out{std::max(std::abs(local.x) - h.x, 0.0f), std::max(std::abs(local.y) - h.y, 0.0f),
                         std::max(std::abs(local.z) - h.z, 0.0f)};
  float enter = 0, leave = 1e9f;
  const float o[3] = {local.x, local.y, local.z}, v[3] = {d.x, d.y, d.z}, e[3] = {h.x, h.y, h.z};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(v[i]) < 1e-6f) {
      if (std::abs(o[i]) > e[i]) leave = -1;
      continue;
    }
    float a = (-e[i] - o[i]) / v[i], b = (e[i] - o[i]) / v[i];
    if (a > b) std::swap(a, b);
    enter = std::max(enter, a);
    leave = std::min(leave, b);
  }
  return {out.Length(), enter <= leave ? enter : 1e9f};
}

// Every frame's shown camera against every drawn object: the first few too close, and how many in all.
class ClearanceCheck {
 public:
  explicit ClearanceCheck(engine::World& world) : world_(world), art_(CreateGameArt()) {}

  void Frame(double t) {
    const engine::Camera* camera = ShownCamera(world_);
    if (!camera) {
      ++faults_;
      report_ += fmt::format("  {:.2f} s: no camera shown\n", t);
      return;
    }
    const engine::Vec3 eye = camera->transform().position();
    const engine::Vec3 view = camera->transform().rotation() * engine::Vec3::Forward();
    for (const engine::MeshRenderer* r : world_.FindObjectsOfType<engine::MeshRenderer>()) {
      if (!r->isActiveAndEnabled() || art_->ModelFor(*r).model == "none") continue;
      const Reach reach = ReachOf(*r, eye, view);
      const bool inside = reach.distance < kClearance;
      const bool blocked = reach.ray < kBlockedView;
      if ((inside || blocked) && faults_++ < 5) {
        const engine::Transform* parent = r->transform().parent();
        report_ += fmt::format("  {:.2f} s, camera '{}' at {}: '{}' of '{}' {} ({:.2f} m)\n", t, camera->name(),
                               engine::ToString(eye), r->name(), parent ? parent->gameObject().name() : "",
                               inside ? "within reach" : "fills the view", inside ? reach.distance : reach.ray);
      }
    }
  }
  void Expect() const {
    EXPECT_EQ(faults_, 0) << faults_ << " frames and objects too close to the camera, the first:\n" << report_;
  }

 private:
  engine::World& world_;
  std::shared_ptr<engine::Art> art_;
  int faults_ = 0;
  std::string report_;
};

enum class Rider { kAutopilot, kHuman };

struct Ride {
  ShippedLevel level;
  Rider rider;
};

std::vector<Ride> AllRides() {
  std::vector<Ride> out;
  for (Rider rider : {Rider::kAutopilot, Rider::kHuman})
    for (const ShippedLevel& l : AllShippedLevels()) out.push_back({l, rider});
  return out;
}

class CameraClearance : public ::testing::TestWithParam<Ride> {};

// The autopilot on the best bike, and the human-like rider, whose line through
// the gates is a player's: the cameras keep clear of the gates' posts and banners too.
TEST_P(CameraClearance, NoDrawnObjectWithinTheNearRangeFromIntroToFinish) {
  const ShippedLevel& l = GetParam().level;
  const bool human = GetParam().rider == Rider::kHuman;
  // The best bike, owned: no upgrade notice stops the ride.
  StuntGame g(l.scene, {{"CurrentLevel", l.level},
                        {"CurrentLevelRacingNew", l.level},
                        {"SelectedVehicle", 4},
                        {"car1", 1},
                        {"car2", 1},
                        {"car3", 1},
                        {"car4", 1},
                        {"TotalPoints", 100000}});
  g.Begin();
  ASSERT_FALSE(OldBikeFlag::Of(g.world()).showOldBike);
  IngameManager& m = g.manager();
  const double dt = g.world().time().fixedDeltaTime;
  std::vector<engine::Vec3> road = {m.spawnPoint->transform().position()};
  for (const auto& p : g.rider().path) road.push_back(p->transform().position());
  HumanBikeRider person(g.world(), g.bike(), road);
  g.world().input().autopilot = !human;
  ClearanceCheck check(g.world());
  double finishedFor = 0;
  const int maxFrames = static_cast<int>((m.ActiveRecord()->LevelTimer + 30) / dt);
  for (int frame = 0; frame < maxFrames && finishedFor < 3.5; ++frame) {
    if (human && !m.GameFinished) person.Frame();
    g.game->Frames(1);
    if (m.GameFinished) finishedFor += dt;
    check.Frame(frame * dt);
  }
  EXPECT_TRUE(m.GameFinished) << "the ride did not reach the finish";
  check.Expect();
}

INSTANTIATE_TEST_SUITE_P(Shipped, CameraClearance, ::testing::ValuesIn(AllRides()),
                         [](const ::testing::TestParamInfo<Ride>& row) {
                           return LevelName(row.param.level) +
                                  (row.param.rider == Rider::kHuman ? "ByHuman" : "ByAutopilot");
                         });

class RaceCameraClearance : public ::testing::TestWithParam<int> {};

// The race: the intro camera over the grid, then the chase camera through the race's gates to the line.
TEST_P(RaceCameraClearance, NoDrawnObjectWithinTheNearRangeFromGridToFinish) {
  RaceGame g(GetParam(), {{"SelectedVehicle", 4}});
  RaceModeIGM& m = g.manager();
  g.world().input().autopilot = true;
  ClearanceCheck check(g.world());
  const double dt = g.world().time().fixedDeltaTime;
  double t = 0;
  for (; t < m.timer + 10 && !g.Shown(m.MissionCompletePanel) && !g.Shown(m.MissionFailPanel); t += dt) {
    g.game->Frames(1);
    check.Frame(t);
  }
  EXPECT_TRUE(g.Shown(m.MissionCompletePanel) || g.Shown(m.MissionFailPanel)) << "the race did not end";
  check.Expect();
}

INSTANTIATE_TEST_SUITE_P(Shipped, RaceCameraClearance, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& row) { return "Race" + std::to_string(row.param); });

}  // namespace
}  // namespace airtime::test
