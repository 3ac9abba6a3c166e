// On a real course, the camera is back on its rig behind the bike within a
// second of everything that takes it away: the intro, a Reset, a fall zone,
// the old-bike panel's respawn and the final-jump camera.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/vehicles/bike_camera_rig.h"
#include "tests/game/stunt/stunt_fixture.h"

namespace airtime::test {
namespace {

enum class Away { kIntro, kReset, kFallZone, kOldBikeRespawn, kFinalJump };

struct CameraCase {
  const char* name;
  Away away;
};

engine::GameObject* FirstTagged(StuntGame& g, const std::string& tag) {
  for (engine::GameObject* o : g.world().FindObjectsWithTag(tag))
    if (o->activeInHierarchy()) return o;
  return nullptr;
}

class CameraBackOnItsRig : public ::testing::TestWithParam<CameraCase> {};

TEST_P(CameraBackOnItsRig, WithinASecond) {
  const Away away = GetParam().away;
  // Level 7 has a final-jump camera; bike 4 needs no upgrade.
  StuntGame g("2", {{"CurrentLevel", 7}, {"SelectedVehicle", 4}, {"car4", 1}});
  g.Begin();
  const engine::BikeCameraRig& rig = *g.manager().BikeCam;
  engine::GameObject& camera = *g.manager().RigCamera();
  if (away != Away::kIntro && away != Away::kFinalJump) {
    // Past the first path point, then far along and high above it, the rig following.
    g.bike().transform().SetPosition(g.rider().path.at(0)->transform().position());
    g.game->Frames(1);
    ASSERT_EQ(g.rider().counter, 1);
    g.bike().transform().SetPosition(g.rider().path.at(0)->transform().position() + engine::Vec3{40, 30, 60});
    g.game->Seconds(1);
  }
  switch (away) {
    case Away::kIntro:
      break;
    case Away::kReset:
      ASSERT_TRUE(g.game->Click("ResetCar"));
      break;
    case Away::kFallZone: {
      engine::GameObject* fall = FirstTagged(g, "collider");
      ASSERT_NE(fall, nullptr);
      g.bike().transform().SetPosition(fall->transform().position());
      g.game->Frames(2);
      ASSERT_LT(engine::Distance(g.bike().transform().position(), g.rider().path.at(0)->transform().position()), 2)
          << "the fall zone put the bike back";
      break;
    }
    case Away::kOldBikeRespawn:
      g.manager().oldBikePanel->SetActive(true);
      g.game->Frames(1);
      ASSERT_TRUE(g.game->Click("rewspawnClick"));
      break;
    case Away::kFinalJump: {
      engine::GameObject* jump = FirstTagged(g, "finaljump");
      ASSERT_NE(jump, nullptr);
      g.bike().transform().SetPosition(jump->transform().position());
      g.Enter(*jump);
      g.game->Frames(1);
      ASSERT_NE(camera.parent(), &rig.gameObject()) << "the jump camera took it";
      g.game->Seconds(4);
      break;
    }
  }
  g.game->Seconds(1);
  const engine::Vec3 bike = g.bike().transform().position();
  EXPECT_LT(engine::Distance(camera.transform().position(), rig.transform().position()), 2.0f);
  EXPECT_EQ(camera.parent(), &rig.gameObject());
  EXPECT_NEAR(engine::Distance(rig.transform().position(), bike), std::hypot(rig.distance, rig.height), 2.0f)
      << "the rig is behind the bike";
}

INSTANTIATE_TEST_SUITE_P(Career7, CameraBackOnItsRig,
                         ::testing::Values(CameraCase{"Intro", Away::kIntro}, CameraCase{"Reset", Away::kReset},
                                           CameraCase{"FallZone", Away::kFallZone},
                                           CameraCase{"OldBikeRespawn", Away::kOldBikeRespawn},
                                           CameraCase{"FinalJump", Away::kFinalJump}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace airtime::test
