// The replay viewer: a moment reached by seeking or stepping is the moment reached by playing, every
// speed reaches the end in its share of the time, and the keys, the gamepad and the timeline drive it.

#include "game/viewer/replay_viewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/input_router.h"
#include "engine/render/scene_view.h"
#include "engine/store/memory_store.h"
#include "game/replay/replay_session.h"
#include "game/scenes/game_setup.h"
#include "game/scenes/scene_table.h"
#include "game/scenes/stunt_scenes.h"
#include "game/scenes/viewer_scene.h"
#include "tests/support/scene_test_context.h"

namespace airtime {
namespace {

constexpr uint64_t kSeed = 7;
constexpr uint32_t kRideSteps = 600;
constexpr uint64_t kHashStart = 14695981039346656037ull;

// Throttle held, with a steer one way and the other and a lean, changing every quarter second.
uint8_t RiderBits(uint32_t step) {
  static constexpr uint8_t kPattern[] = {0x01, 0x05, 0x01, 0x09, 0x01, 0x21, 0x01, 0x11};
  return kPattern[(step / 15) % 8];
}

struct RecordedRide {
  Replay replay;
  std::vector<uint64_t> hashes;  // the ride's poses after each step, [0] before the first
};

// Ten seconds of career level 1 recorded as the game records a ride, with its poses step by step.
const RecordedRide& Ride() {
  static const RecordedRide ride = [] {
    engine::World world(engine::WorldOptions{1.0f / 60.0f, kSeed});
    GameConfig config;
    config.store = std::make_unique<engine::MemoryStore>(std::vector<std::pair<std::string, int32_t>>{});
    InstallGame(world, std::move(config));
    Store(world).SetInt("CurrentLevel", 1);
    Store(world).SetInt("CurrentLevelRacingNew", 1);
    world.LoadSceneNow(kCareerSceneName);
    Replay header;
    header.physicsIdentity = BuildPhysicsIdentity();
    header.scene = kCareerSceneName;
    header.seed = kSeed;
    header.fixedHz = 60;
    header.level = 1;
    ReplaySession session;
    session.Record(world, header);
    RecordedRide out;
    out.hashes.push_back(HashPoses(world, kHashStart));
    for (uint32_t i = 0; i < kRideSteps; ++i) {
      const uint8_t bits = RiderBits(i);
      for (int b = 0; b < engine::kVehicleInputCount; ++b)
        world.input().Set(static_cast<engine::VehicleInput>(b), (bits >> b) & 1u);
      world.Step();
      out.hashes.push_back(HashPoses(world, kHashStart));
    }
    out.replay = session.Finish();
    return out;
  }();
  return ride;
}

class ReplayViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Ride().replay.Steps(), kRideSteps);
    WatchReplay(ctx.world(), Ride().replay);
    ctx.Frames(1);
    viewer = ctx.world().FindObjectOfType<ReplayViewer>();
    ASSERT_NE(viewer, nullptr);
    viewer->Pause();
    viewer->SeekTo(0);
  }
  uint64_t Hash() const { return HashPoses(*viewer->ride(), kHashStart); }
  uint64_t Recorded(uint32_t step) const { return Ride().hashes.at(std::min(step, kRideSteps)); }

  test::SceneTestContext ctx;
  ReplayViewer* viewer = nullptr;
};

TEST_F(ReplayViewerTest, PlayingFromTheStartRidesTheRecordedRide) {
  EXPECT_EQ(Hash(), Recorded(0));
  viewer->Play();
  for (uint32_t step = 1; step <= kRideSteps; ++step) {
    ctx.Frames(1);
    ASSERT_EQ(viewer->step(), step);
    ASSERT_EQ(Hash(), Recorded(step)) << "at step " << step;
  }
  ctx.Frames(1);
  EXPECT_TRUE(viewer->paused()) << "the end pauses the ride";
  EXPECT_EQ(Hash(), Recorded(kRideSteps));
}

TEST_F(ReplayViewerTest, SeekingThenPlayingEqualsPlayingThere) {
  struct Case {
    uint32_t from, to, play;
  };
  // Forward, back, back to the start, to the end, past the end, and to where the ride already is.
  const Case cases[] = {{0, 300, 30},  {450, 120, 60}, {200, 0, 10}, {100, kRideSteps, 0}, {50, kRideSteps + 500, 0},
                        {333, 333, 7}, {599, 598, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.from << " to " << c.to << ", then " << c.play);
    viewer->SeekTo(c.from);
    viewer->SeekTo(c.to);
    const uint32_t at = std::min(c.to, kRideSteps);
    EXPECT_EQ(viewer->step(), at);
    EXPECT_EQ(Hash(), Recorded(at));
    if (c.play == 0) continue;
    viewer->Play();
    ctx.Frames(static_cast<int>(c.play));
    viewer->Pause();
    EXPECT_EQ(viewer->step(), std::min(at + c.play, kRideSteps));
    EXPECT_EQ(Hash(), Recorded(at + c.play));
  }
}

TEST_F(ReplayViewerTest, PlayAtTheEndWatchesItAgainFromTheStart) {
  viewer->SeekTo(kRideSteps);
  viewer->Play();
  EXPECT_EQ(viewer->step(), 0u);
  ctx.Frames(5);
  EXPECT_EQ(viewer->step(), 5u);
  EXPECT_EQ(Hash(), Recorded(5));
}

TEST_F(ReplayViewerTest, AStepBackThenForwardReturnsToTheSamePose) {
  for (uint32_t at : {1u, 137u, 420u, kRideSteps}) {
    SCOPED_TRACE(at);
    viewer->SeekTo(at);
    const uint64_t here = Hash();
    viewer->StepBack();
    EXPECT_EQ(viewer->step(), at - 1);
    EXPECT_EQ(Hash(), Recorded(at - 1));
    viewer->StepForward();
    EXPECT_EQ(viewer->step(), at);
    EXPECT_EQ(Hash(), here);
    EXPECT_TRUE(viewer->paused());
  }
  viewer->SeekTo(0);
  viewer->StepBack();
  EXPECT_EQ(viewer->step(), 0u) << "no step before the first";
  viewer->SeekTo(kRideSteps);
  viewer->StepForward();
  EXPECT_EQ(viewer->step(), kRideSteps) << "no step past the end";
  EXPECT_EQ(Hash(), Recorded(kRideSteps));
}

// Every seek back rides the run again from its start: its analytics events were sent when it was ridden.
TEST_F(ReplayViewerTest, RidingARunAgainSendsNoAnalyticsEvent) {
  engine::LogCapture log;
  viewer->SeekTo(300);
  viewer->SeekTo(10);
  viewer->Play();
  ctx.Frames(30);
  EXPECT_EQ(log.Count("Analytics:"), 0u);
}

TEST_F(ReplayViewerTest, EachSpeedReachesTheEndInItsShareOfTheTime) {
  struct Case {
    int faster;  // presses of Faster (negative: Slower) from normal speed
    float speed;
  };
  const Case cases[] = {{-2, 0.25f}, {-1, 0.5f}, {0, 1.0f}, {1, 2.0f}, {2, 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    while (viewer->speed() > 1.0f) viewer->Slower();
    while (viewer->speed() < 1.0f) viewer->Faster();
    for (int i = 0; i < c.faster; ++i) viewer->Faster();
    for (int i = 0; i > c.faster; --i) viewer->Slower();
    ASSERT_EQ(viewer->speed(), c.speed);
    viewer->SeekTo(0);
    viewer->Play();
    const int frames = static_cast<int>(std::ceil(kRideSteps / c.speed));
    ctx.Frames(frames - 1);
    EXPECT_FALSE(viewer->atEnd()) << "a frame early, at step " << viewer->step();
    ctx.Frames(1);
    EXPECT_TRUE(viewer->atEnd()) << "at step " << viewer->step() << " of " << kRideSteps;
    EXPECT_EQ(Hash(), Recorded(kRideSteps));
  }
  viewer->Faster();
  viewer->Faster();
  viewer->Faster();
  EXPECT_EQ(viewer->speed(), 4.0f) << "4x is the fastest";
}

TEST_F(ReplayViewerTest, KeysAndTheGamepadDriveIt) {
  engine::InputRouter router(ctx.world());
  auto key = [&](engine::Key k) {
    router.KeyDown(k);
    router.KeyUp(k);
  };
  viewer->SeekTo(100);
  key(engine::Key::kSpace);
  EXPECT_FALSE(viewer->paused());
  key(engine::Key::kSpace);
  EXPECT_TRUE(viewer->paused());
  key(engine::Key::kRight);
  EXPECT_EQ(viewer->step(), 101u);
  key(engine::Key::kLeft);
  key(engine::Key::kLeft);
  EXPECT_EQ(viewer->step(), 99u);
  key(engine::Key::kUp);
  EXPECT_EQ(viewer->speed(), 2.0f);
  key(engine::Key::kDown);
  key(engine::Key::kDown);
  EXPECT_EQ(viewer->speed(), 0.5f);
  key(engine::Key{'c'});
  EXPECT_EQ(viewer->camera(), ReplayViewer::CameraMode::kOrbit);
  key(engine::Key{'c'});
  EXPECT_EQ(viewer->camera(), ReplayViewer::CameraMode::kTrackside);
  key(engine::Key{'c'});
  EXPECT_EQ(viewer->camera(), ReplayViewer::CameraMode::kChase);
  // The viewer's keys do not ride in the game's world beneath it.
  router.KeyDown(engine::Key::kLeft);
  EXPECT_FALSE(ctx.world().input().Held(engine::VehicleInput::kLeft));
  router.KeyUp(engine::Key::kLeft);
  EXPECT_EQ(viewer->step(), 98u);

  auto pad = [&](bool engine::GamepadState::*button) {
    engine::GamepadState state;
    state.*button = true;
    router.Gamepad(state);
    router.Gamepad({});
  };
  pad(&engine::GamepadState::south);
  EXPECT_FALSE(viewer->paused());
  pad(&engine::GamepadState::south);
  EXPECT_TRUE(viewer->paused());
  pad(&engine::GamepadState::dpadRight);
  EXPECT_EQ(viewer->step(), 99u);
  pad(&engine::GamepadState::dpadLeft);
  EXPECT_EQ(viewer->step(), 98u);
  pad(&engine::GamepadState::rightShoulder);
  EXPECT_EQ(viewer->step(), 398u) << "five seconds on";
  pad(&engine::GamepadState::leftShoulder);
  pad(&engine::GamepadState::leftShoulder);
  EXPECT_EQ(viewer->step(), 0u) << "five seconds back, not before the start";
  pad(&engine::GamepadState::dpadUp);
  EXPECT_EQ(viewer->speed(), 1.0f);
  pad(&engine::GamepadState::north);
  EXPECT_EQ(viewer->camera(), ReplayViewer::CameraMode::kOrbit);
  EXPECT_EQ(Hash(), Recorded(0));
}

TEST_F(ReplayViewerTest, ATapOnTheTimelineSeeksThere) {
  const engine::UiFrame ui = ctx.Ui();
  const engine::UiItem* bar = ui.Find("ReplayTimeline", engine::UiItemKind::kImage);
  ASSERT_NE(bar, nullptr);
  for (float share : {0.75f, 0.1f, 0.0f, 1.0f}) {
    SCOPED_TRACE(share);
    const float x = std::min(bar->rect.x + share * bar->rect.width, bar->rect.x + bar->rect.width - 0.01f);
    EXPECT_EQ(ctx.Tap(x, bar->rect.y + bar->rect.height / 2), "ReplayTimeline");
    const auto expected = static_cast<uint32_t>(std::lround(share * kRideSteps));
    EXPECT_NEAR(viewer->step(), expected, 1);
    EXPECT_EQ(Hash(), Recorded(viewer->step()));
  }
}

TEST_F(ReplayViewerTest, LeavingHandsTheWindowAndKeysBack) {
  engine::SceneView* view = ctx.world().GetService<engine::SceneView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->world, viewer->ride());
  viewer->NextCamera();
  viewer->Play();
  ctx.Frames(3);
  EXPECT_TRUE(view->ownCamera) << "the orbit camera is the viewer's";
  engine::InputRouter router(ctx.world());
  router.KeyDown(engine::Key::kEscape);
  router.KeyUp(engine::Key::kEscape);
  ctx.Frames(2);
  EXPECT_EQ(ctx.world().activeScene().name, kMainMenuName);
  EXPECT_EQ(view->world, nullptr);
  EXPECT_FALSE(view->ownCamera);
  EXPECT_FALSE(ctx.world().input().keyPress);
  EXPECT_FALSE(ctx.world().input().padPress);
}

}  // namespace
}  // namespace airtime
