#include <gtest/gtest.h>

#include <string>

#include "game/course/course_loader.h"
#include "game/derby/derby_arena.h"

namespace airtime::test {
namespace {

constexpr const char* kGood = R"(level 2
title "Test Pit"
timer 200
floor size 60 60
hazard at 19 19 size 3 1 3
player at 0 -15
car at -15 0 yaw 90
route points -15 10  -15 -10  -5 -15
car at 15 0
route points 15 10  15 -10  5 -15
car at 0 15
route points -10 15  10 15  0 5
health at 0 0
)";

TEST(DerbyArena, ReadsAGoodArena) {
  ArenaLoadResult r = ParseArena(kGood, "arena02.arena");
  // The streamed part runs only on failure, so front() is not called on an empty list.
  ASSERT_TRUE(r.errors.empty()) << r.errors.front().ToString();
  ASSERT_TRUE(r.arena);
  EXPECT_EQ(r.arena->cars.size(), 3u);
  EXPECT_EQ(r.arena->cars[0].yaw, 90);
  EXPECT_EQ(r.arena->routes[2].points.size(), 3u);
  EXPECT_EQ(r.arena->timer, 200);
  EXPECT_EQ(r.arena->respawn, 20) << "defaults where the file is silent";
}

// Changes the first match only and works on a copy. A text that does not occur makes replace
// throw, so a stale case cannot pass unnoticed.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// One edit of kGood and the full error text it must cause. The name becomes part of the test's
// name, so it must be unique and made of letters and digits.
struct BadCase {
  const char* name;
  std::string from, to;
  const char* message;
};

class DerbyArenaErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(DerbyArenaErrors, NameFileLineFieldAndReason) {
  const BadCase& c = GetParam();
  ArenaLoadResult r = ParseArena(Replace(kGood, c.from, c.to), "arena02.arena");
  EXPECT_FALSE(r.arena);
  ASSERT_FALSE(r.errors.empty());
  // Only the first error is compared; an edit may cause others after it.
  EXPECT_EQ(r.errors.front().ToString(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DerbyArenaErrors,
    ::testing::Values(
        BadCase{"NotANumber", "timer 200", "timer 2oo", "arena02.arena:3: timer: '2oo' is not a number"},
        BadCase{"NumberOutOfRange", "timer 200", "timer 1e308",
                "arena02.arena:3: timer: '1e308' is a number out of range"},
        BadCase{"TimerRange", "timer 200", "timer 5", "arena02.arena:3: timer: 5 is outside 30 to 1800"},
        BadCase{"UnknownField", "car at 15 0", "car at 15 0 speed 3",
                "arena02.arena:9: car: unknown field 'speed' (it takes at, yaw)"},
        BadCase{
            "UnknownStatement", "health at 0 0", "healht at 0 0",
            "arena02.arena:13: healht: unknown statement (level, title, timer, respawn, aispeed, passradius, floor, "
            "wall, hazard, player, car, route, health)"},
        BadCase{"OffTheFloor", "car at 15 0\n", "car at 29 0\n",
                "arena02.arena:9: car: (29, 0) is not 3 m inside the 60 x 60 floor"},
        BadCase{"TooClose", "car at 15 0\n", "car at -13 2\n",
                "arena02.arena:9: car: starts 2.8 m from the start on line 7; at least 6 m apart"},
        BadCase{"PlayerNearTheEdge", "player at 0 -15", "player at 0 -20",
                "arena02.arena:6: player: (0, -20) is 10 m from the floor's edge; the player starts at least 12 m "
                "inside"},
        BadCase{"HazardNearTheEdge", "hazard at 19 19 size 3 1 3", "hazard at 24 20 size 3 1 3",
                "arena02.arena:5: hazard at: (24, 20) reaches 3.9 m from the floor's edge; hazards keep 8 m clear of "
                "it"},
        BadCase{"OddRoute", "15 10  15 -10  5 -15", "15 10  15 -10  5",
                "arena02.arena:10: route points: takes X Z pairs; an odd count of numbers given"},
        BadCase{"ShortRoute", "15 10  15 -10  5 -15", "15 10  15 -10",
                "arena02.arena:10: route points: 2 points; a route needs at least 3"},
        BadCase{"OnAHazard", "health at 0 0", "health at 18 18",
                "arena02.arena:13: health: (18, 18) is on or next to the block of line 5"},
        BadCase{"LevelNotTheFile", "level 2", "level 3",
                "arena02.arena: level: 3 does not match the file name (arena02)"},
        BadCase{"TooFewCars", "car at 0 15\nroute points -10 15  10 15  0 5\n", "",
                "arena02.arena: car: 2 AI cars; an arena has 3 to 8"},
        BadCase{"NoPickUp", "health at 0 0\n", "",
                "arena02.arena: health: no pick-up points; an arena needs at least one"},
        BadCase{"OpenQuote", "\"Test Pit\"", "\"Test Pit", "arena02.arena:2: line: a quote is not closed"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DerbyArena, ShippedSetLoadsAndGetsHarder) {
  ArenaSetLoad set = LoadArenaSet(ContentDir());
  for (const ArenaError& e : set.errors) ADD_FAILURE() << e.ToString();
  ASSERT_EQ(set.arenas.size(), static_cast<size_t>(kDerbyArenaCount));

  ArenaData easy = *ParseArena(kGood, "arena02.arena").arena;
  ArenaData hard = easy;
  hard.level = 3;
  hard.cars.pop_back();
  hard.floorWidth = 80;
  // The later arena has 2 cars against 3 and a floor 80 wide against 60. Both count as easier, so
  // two errors are due, cars first.
  const auto errors = CheckArenaOrder({easy, hard});
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].field, "car");
  EXPECT_EQ(errors[1].field, "floor");
}

}  // namespace
}  // namespace airtime::test
