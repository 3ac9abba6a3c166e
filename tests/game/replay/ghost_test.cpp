// Runs recorded in play and their ghosts: a level's run is saved with its own result and time, its
// ghost rides the poses of that run beside the player without touching anything of the player's,
// and the time against it shows at the checkpoints.

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/renderer.h"
#include "engine/ui/text.h"
#include "game/replay/ghost_rider.h"
#include "game/replay/run_recorder.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

namespace fs = std::filesystem;

SceneTestOptions Career(int level, std::vector<std::pair<std::string, int32_t>> more = {}) {
  SceneTestOptions o;
  o.keys = {{"CurrentLevel", level}, {"SelectedVehicle", 0}};
  o.keys.insert(o.keys.end(), more.begin(), more.end());
  o.ads.outcome = engine::AdsOutcome::kNoFill;
  return o;
}

// The autopilot rides career level `level` until the run's result is in, at most `seconds`.
void Ride(SceneTestContext& game, double seconds) {
  game.world().input().autopilot = true;
  RunRecorder* recorder = RunRecorder::Of(game.world());
  ASSERT_NE(recorder, nullptr);
  for (int frame = 0; frame < seconds * 60 && !recorder->lastRun(); ++frame) game.Frames(1);
  ASSERT_TRUE(recorder->lastRun()) << "the run never ended";
}

void CopyReplays(const SceneTestContext& from, const SceneTestContext& to) {
  fs::copy(from.dataDir() / "replays", to.dataDir() / "replays", fs::copy_options::recursive);
}

// Every pose but the ghost's: what the player's world is.
uint64_t PlayerWorldHash(engine::World& world) {
  uint64_t h = 1469598103934665603ull;
  for (engine::GameObject* root : world.RootObjects()) {
    std::vector<engine::GameObject*> stack{root};
    while (!stack.empty()) {
      engine::GameObject* o = stack.back();
      stack.pop_back();
      if (o->name() == kGhostName || o->name() == kGhostDifferenceName) continue;
      const engine::Vec3 p = o->transform().position();
      for (float v : {p.x, p.y, p.z}) h = (h ^ std::bit_cast<uint32_t>(v)) * 1099511628211ull;
      for (engine::GameObject* c : o->children()) stack.push_back(c);
    }
  }
  return h;
}

TEST(GhostTest, AFinishedRunIsSavedWithTheLevelsTimeAndBecomesTheGhost) {
  SceneTestContext game(Career(1));
  ASSERT_TRUE(game.Load("StuntCareer"));
  EXPECT_EQ(game.world().Find(kGhostName), nullptr) << "no best run yet";
  Ride(game, 60);
  const RunRecorder& recorder = *RunRecorder::Of(game.world());
  const Replay& run = *recorder.lastRun();
  EXPECT_EQ(run.result, ReplayResult::kFinished);
  EXPECT_EQ(run.scene, "StuntCareer");
  EXPECT_EQ(run.level, 1);
  // The level's time is when the finish was crossed, and the recording ends there.
  EXPECT_EQ(run.timeMs, static_cast<uint32_t>(std::llround(run.Steps() * 1000.0 / 60)));
  EXPECT_FALSE(run.splitsMs.empty());
  EXPECT_TRUE(std::is_sorted(run.splitsMs.begin(), run.splitsMs.end()));
  EXPECT_LE(run.splitsMs.back(), run.timeMs);
  // Ten a second from the first step, and the finish's own.
  const uint32_t stride = PoseStride(60);
  EXPECT_EQ(run.poses.size(), (run.Steps() + stride - 1) / stride + ((run.Steps() - 1) % stride != 0));
  ASSERT_TRUE(recorder.lastSaved());
  EXPECT_TRUE(recorder.lastSaved()->newGhost);
  EXPECT_TRUE(fs::exists(game.dataDir() / "replays" / ReplayLibrary::GhostFileName("StuntCareer", 1)));
}

TEST(GhostTest, TheGhostRidesTheBestRunBesideThePlayerAndTouchesNothing) {
  SceneTestContext first(Career(1));
  ASSERT_TRUE(first.Load("StuntCareer"));
  Ride(first, 60);
  const Replay best = *RunRecorder::Of(first.world())->lastRun();

  // The same ride again with the ghost on, and with it off.
  SceneTestContext withGhost(Career(1));
  SceneTestContext without(Career(1, {{"GhostOn", 0}}));
  CopyReplays(first, withGhost);
  CopyReplays(first, without);
  ASSERT_TRUE(withGhost.Load("StuntCareer"));
  ASSERT_TRUE(without.Load("StuntCareer"));
  withGhost.world().input().autopilot = true;
  without.world().input().autopilot = true;
  withGhost.Frames(1);
  without.Frames(1);
  engine::GameObject* ghost = withGhost.world().Find(kGhostName);
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(without.world().Find(kGhostName), nullptr) << "\"GhostOn\" 0 shows no ghost";
  EXPECT_EQ(ghost->GetComponent<engine::RigidBody>(), nullptr);
  EXPECT_TRUE(ghost->GetComponents<engine::Collider>().empty());
  auto* look = ghost->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(look, nullptr);
  ASSERT_NE(look->material, nullptr);
  EXPECT_EQ(look->material->name(), kGhostMaterialName);
  EXPECT_TRUE(look->material->shader().starts_with("Transparent"));

  engine::GameObject* bike = withGhost.world().FindWithTag("Player");
  ASSERT_NE(bike, nullptr);
  float widest = 0;
  bool sawDifference = false;
  RunRecorder& recorder = *RunRecorder::Of(withGhost.world());
  for (uint32_t step = 2; step <= best.Steps(); ++step) {
    withGhost.Frames(1);
    without.Frames(1);
    ASSERT_EQ(PlayerWorldHash(withGhost.world()), PlayerWorldHash(without.world()))
        << "the ghost changed the player's world at step " << step;
    widest = std::max(widest, engine::Distance(ghost->transform().position(), bike->transform().position()));
    if (withGhost.IsActive(kGhostDifferenceName)) {
      sawDifference = true;
      EXPECT_EQ(withGhost.TextOf(kGhostDifferenceName), "+0.00 s") << "the same ride is level with its ghost";
    }
  }
  // Riding the same inputs, the ghost is where the bike is (poses are kept ten times a second, to the millimetre).
  EXPECT_LT(widest, 0.6f);
  EXPECT_LT(engine::Distance(ghost->transform().position(), bike->transform().position()), 0.01f)
      << "the ghost reaches the finish at the recorded time";
  EXPECT_TRUE(sawDifference);
  ASSERT_TRUE(recorder.lastRun());
  EXPECT_EQ(recorder.lastRun()->timeMs, best.timeMs);
  EXPECT_FALSE(recorder.lastSaved()->newGhost) << "an equal time keeps the ghost";
}

TEST(GhostTest, TheTimeAgainstTheGhostIsGreenAheadAndRedBehind) {
  SceneTestContext first(Career(1));
  ASSERT_TRUE(first.Load("StuntCareer"));
  Ride(first, 60);
  Replay best = *RunRecorder::Of(first.world())->lastRun();
  ASSERT_GE(best.splitsMs.size(), 2u);
  // A ghost 1.24 s slower to the first checkpoint and 0.8 s faster to the second.
  best.splitsMs[0] += 1240;
  best.splitsMs[1] -= 800;
  ASSERT_EQ(SaveReplayFile(first.dataDir() / "replays" / ReplayLibrary::GhostFileName("StuntCareer", 1), best), "");

  SceneTestContext game(Career(1));
  CopyReplays(first, game);
  ASSERT_TRUE(game.Load("StuntCareer"));
  game.world().input().autopilot = true;
  std::vector<std::pair<std::string, engine::Color>> shown;
  for (uint32_t step = 0; step < best.Steps() && shown.size() < 2; ++step) {
    game.Frames(1);
    engine::GameObject* label = game.world().Find(kGhostDifferenceName);
    if (!label) continue;
    const std::string text = label->GetComponent<engine::Text>()->text;
    if (shown.empty() || shown.back().first != text)
      shown.emplace_back(text, label->GetComponent<engine::Text>()->color);
  }
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].first, "-1.24 s");
  EXPECT_GT(shown[0].second.g, shown[0].second.r) << "ahead is green";
  EXPECT_EQ(shown[1].first, "+0.80 s");
  EXPECT_GT(shown[1].second.r, shown[1].second.g) << "behind is red";
}

TEST(GhostTest, TheSettingsButtonTurnsTheGhostOffAndOn) {
  SceneTestOptions o;
  o.ads.outcome = engine::AdsOutcome::kNoFill;
  SceneTestContext game(o);
  ASSERT_TRUE(game.Load("MainMenu"));
  game.Seconds(1);
  ASSERT_TRUE(game.Click("SettingsBtn")) << game.lastError();
  EXPECT_EQ(game.TextOf("GhostBtn Label"), "Ghost: On");
  ASSERT_TRUE(game.Click("GhostBtn")) << game.lastError();
  EXPECT_EQ(game.store().GetInt("GhostOn", 1), 0);
  EXPECT_EQ(game.TextOf("GhostBtn Label"), "Ghost: Off");
  ASSERT_TRUE(game.Click("GhostBtn")) << game.lastError();
  EXPECT_EQ(game.store().GetInt("GhostOn", 0), 1);
  EXPECT_EQ(game.TextOf("GhostBtn Label"), "Ghost: On");
}

TEST(GhostTest, DifferencesReadInHundredthsWithTheirSign) {
  struct Case {
    int64_t player, ghost;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{10000, 11240, "-1.24 s"},
                                         {10800, 10000, "+0.80 s"},
                                         {5000, 5000, "+0.00 s"},
                                         {1000, 2235, "-1.24 s"},
                                         {1004, 1000, "+0.00 s"},
                                         {70000, 10000, "+60.00 s"}})
    EXPECT_EQ(FormatGhostDifference(c.player, c.ghost), c.text) << c.player << " against " << c.ghost;
}

TEST(GhostTest, PosesKeepTheirPlaceAndTurnThroughTheFile) {
  for (const auto& [position, rotation] : std::vector<std::pair<engine::Vec3, engine::Quat>>{
           {{0, 0, 0}, engine::Quat::Identity()},
           {{-12.3456f, 4.5f, 1234.5f}, engine::Quat::Euler(30, 200, -10)},
           {{0.0004f, -0.0006f, 7}, engine::Quat::Euler(179, 0, 90)}}) {
    const ReplayPose p = QuantisePose(position, rotation);
    EXPECT_LT(engine::Distance(GhostPosition(p), position), 0.001f);
    EXPECT_LT(engine::Angle(GhostRotation(p), rotation), 0.1f);
  }
}

}  // namespace
}  // namespace airtime::test
