// The human-like rider (tests/support/human_rider.h) wins races 1 to 3 on
// bike 0, the bike every player owns, pressing and releasing the controls
// only, four times a second, from what a player sees. With RIDE_TRACE set,
// its decisions are printed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/game/race/race_fixture.h"
#include "tests/support/human_rider.h"

namespace airtime::test {
namespace {

// A racer's style on the race bike, whose keys steer in gently.
HumanRiderStyle Racer() {
  HumanRiderStyle s;
  s.cruiseSpeed = 24;
  s.bendGrip = 5;
  s.sight = 60;
  s.steerSecondsPerDegree = 0.03;
  s.steerLead = 0.6f;
  return s;
}

class HumanRaces : public ::testing::TestWithParam<int> {};

TEST_P(HumanRaces, WinsOnBikeZero) {
  RaceGame g(GetParam(), {{"SelectedVehicle", 0}});
  RaceModeIGM& m = g.manager();
  std::vector<engine::Vec3> road = {m.ActiveRecord()->spawnPoint.front()->transform().position()};
  for (const auto& p : g.rider().path) road.push_back(p->transform().position());
  HumanBikeRider rider(g.world(), g.bike(), road, Racer());
  const double dt = g.world().time().fixedDeltaTime;
  double t = 0;
  for (; t < m.timer + 10 && !g.Shown(m.MissionCompletePanel) && !g.Shown(m.MissionFailPanel) &&
         !g.Shown(m.timeFinishedPanel);
       t += dt) {
    rider.Frame();
    g.game->Frames(1);
  }
  if (std::getenv("RIDE_TRACE")) std::cout << "race " << GetParam() << "\n" << rider.trace();
  EXPECT_TRUE(g.Shown(m.MissionCompletePanel))
      << fmt::format("after {:.1f} s, checkpoint {} of {}\n", t, g.rider().counter, g.rider().path.size())
      << rider.trace().substr(rider.trace().size() > 3000 ? rider.trace().size() - 3000 : 0);
  EXPECT_GT(rider.presses(), 0);
}

INSTANTIATE_TEST_SUITE_P(FirstRaces, HumanRaces, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace airtime::test
