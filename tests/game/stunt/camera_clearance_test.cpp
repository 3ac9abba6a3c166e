// The cameras of the stunt scenes keep clear of what they show: on every
// shipped level, from the intro through the ride and its jump camera to the
// held finish view, no drawn object comes within the camera's near range or
// fills the view from right in front of it. Objects count as the window
// draws them: a stand-in the art does not draw (the finish effect's ball) does not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/ui/renderer.h"
#include "game/art/game_art.h"
#include "game/scenes/stunt_scenes.h"
#include "game/stunt/levels_handler_new.h"
#include "tests/game/stunt/stunt_fixture.h"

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

struct ShippedLevel {
  const char* scene;
  int level;
};

std::vector<ShippedLevel> AllLevels() {
  std::vector<ShippedLevel> out;
  for (int level = 1; level <= kCareerStuntLevelCount; ++level) out.push_back({"2", level});
  for (int level = 1; level <= kRacingStuntLevelCount; ++level) out.push_back({"4", level});
  return out;
}

class CameraClearance : public ::testing::TestWithParam<ShippedLevel> {};

TEST_P(CameraClearance, NoDrawnObjectWithinTheNearRangeFromIntroToFinish) {
  const ShippedLevel& l = GetParam();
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
  ASSERT_FALSE(LevelsHandlerNew::showOldBike);
  auto art = CreateGameArt();
  IngameManager& m = g.manager();
  const double dt = g.world().time().fixedDeltaTime;
  g.world().input().autopilot = true;
  int worst = 0;
  std::string report;
  double finishedFor = 0;
  const int maxFrames = static_cast<int>((m.ActiveRecord()->LevelTimer + 30) / dt);
  for (int frame = 0; frame < maxFrames && finishedFor < 3.5; ++frame) {
    g.game->Frames(1);
    if (m.GameFinished) finishedFor += dt;
    const engine::Camera* camera = ShownCamera(g.world());
    ASSERT_NE(camera, nullptr);
    const engine::Vec3 eye = camera->transform().position();
    const engine::Vec3 view = camera->transform().rotation() * engine::Vec3::Forward();
    for (const engine::MeshRenderer* r : g.world().FindObjectsOfType<engine::MeshRenderer>()) {
      if (!r->isActiveAndEnabled() || art->ModelFor(*r).model == "none") continue;
      const Reach reach = ReachOf(*r, eye, view);
      const bool inside = reach.distance < kClearance;
      const bool blocked = reach.ray < kBlockedView;
      if ((inside || blocked) && worst++ < 5)
        report += fmt::format("  {:.2f} s, camera '{}' at {}: '{}' {} ({:.2f} m)\n", frame * dt, camera->name(),
                              engine::ToString(eye), r->name(), inside ? "within reach" : "fills the view",
                              inside ? reach.distance : reach.ray);
    }
  }
  EXPECT_TRUE(m.GameFinished) << "the ride did not reach the finish";
  EXPECT_EQ(worst, 0) << worst << " frames and objects too close to the camera, the first:\n" << report;
}

INSTANTIATE_TEST_SUITE_P(Shipped, CameraClearance, ::testing::ValuesIn(AllLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& row) {
                           return std::string(row.param.scene[0] == '2' ? "Career" : "Racing") +
                                  std::to_string(row.param.level);
                         });

}  // namespace
}  // namespace airtime::test
