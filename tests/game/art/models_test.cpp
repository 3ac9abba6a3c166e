// The models made in code: meshes that are well formed, bikes that fit the
// physics they stand for and differ from each other, cars whose damage shows,
// names that parse or are refused, and a rider whose hands and feet reach
// the bars and pegs unless a trick takes them away.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/art/models.h"
#include "game/art/rider_pose.h"

namespace airtime {
namespace {

using engine::Vec3;

struct Bounds {
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  size_t triangles = 0;
};

// Checks every section's mesh and returns the model's bounds.
Bounds CheckModel(const engine::Model& m, const std::string& what) {
  Bounds b;
  EXPECT_FALSE(m.sections.empty()) << what;
  for (const engine::ModelSection& s : m.sections) {
    const engine::MeshData& mesh = s.mesh;
    EXPECT_EQ(mesh.normals.size(), mesh.positions.size()) << what << " " << s.surface;
    EXPECT_EQ(mesh.uvs.size(), mesh.positions.size()) << what << " " << s.surface;
    EXPECT_EQ(mesh.indices.size() % 3, 0u) << what;
    for (uint32_t i : mesh.indices) EXPECT_LT(i, mesh.positions.size()) << what << " " << s.surface;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
      const Vec3 p = mesh.positions[i];
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << what;
      if (std::abs(mesh.normals[i].Length() - 1.0f) > 1e-3f) {
        ADD_FAILURE() << what << " " << s.surface << ": vertex " << i << " has no unit normal";
        return b;
      }
      b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
      b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
    }
    b.triangles += mesh.indices.size() / 3;
  }
  return b;
}

TEST(BikeModel, EachBikeStandsOnItsTyresWithinItsBodyAndLooksItsOwn) {
  std::set<size_t> shapes;
  for (int v = 0; v < kArtBikeCount; ++v) {
    const std::string what = "bike " + std::to_string(v);
    const engine::Model m = BuildBikeModel(v);
    const Bounds b = CheckModel(m, what);
    // Tyres touch y = 0 at the physics' wheel anchors (radius 0.32 at z = +-0.72).
    EXPECT_NEAR(b.lo.y, 0.0f, 0.01f) << what;
    EXPECT_NEAR(b.hi.z, 0.72f + 0.32f, 0.12f) << what;
    EXPECT_LT(b.lo.z, -0.9f) << what;
    EXPECT_LT(b.hi.y, 1.35f) << what;
    EXPECT_LT(std::max(-b.lo.x, b.hi.x), 0.45f) << what << ": wider than a handlebar";
    // Paint for the garage colour, rubber tyres, metal: a bike and not a block.
    std::set<std::string> surfaces;
    bool painted = false;
    for (const auto& s : m.sections) {
      surfaces.insert(s.surface);
      painted |= s.paint;
    }
    EXPECT_TRUE(painted) << what;
    EXPECT_TRUE(surfaces.contains("rubber") && surfaces.contains("metal")) << what;
    EXPECT_GT(b.triangles, 1500u) << what;
    shapes.insert(b.triangles);
  }
  EXPECT_EQ(shapes.size(), static_cast<size_t>(kArtBikeCount)) << "two garage bikes are built alike";
  // Out-of-range variants clamp rather than read past the styles.
  EXPECT_EQ(CheckModel(BuildBikeModel(-3), "bike -3").triangles, CheckModel(BuildBikeModel(0), "bike 0").triangles);
  EXPECT_EQ(CheckModel(BuildBikeModel(99), "bike 99").triangles, CheckModel(BuildBikeModel(4), "bike 4").triangles);
}

TEST(CarModel, DamageLowersTheRoofAndChangesTheBody) {
  float lastRoof = 1e9f;
  for (int d = 0; d < kCarDamageStates; ++d) {
    const Bounds b = CheckModel(BuildCarModel(d), "car " + std::to_string(d));
    EXPECT_NEAR(b.lo.y, 0.0f, 0.02f);
    EXPECT_LT(b.hi.y, lastRoof) << "damage " << d << " does not show on the roof";
    lastRoof = b.hi.y;
  }
}

TEST(NamedModels, NamesParseOrAreRefused) {
  struct Case {
    const char* name;
    bool known;
  };
  const Case cases[] = {
      {"bike/2", true},
      {"car/1", true},
      {"piece/road/8x1x40", true},
      {"piece/post/0.35x5x0.35", true},
      {"tree/3", true},
      {"rock", true},
      {"hill", true},
      {"ground/grass", true},
      {"building/1", true},
      {"coin", true},
      {"opponent", true},
      {"rider/helmet", true},
      {"none", true},
      {"bike/", false},
      {"bike/two", false},
      {"piece/road/8x1", false},
      {"piece/road/0x1x1", false},
      {"piece/road/8x1x40x", false},
      {"rider/tail", false},
      {"castle", false},
  };
  for (const Case& c : cases) {
    std::optional<engine::Model> m = BuildNamedModel(c.name);
    EXPECT_EQ(m.has_value(), c.known) << c.name;
    if (m && std::string(c.name) != "none") CheckModel(*m, c.name);
  }
}

TEST(NamedModels, CoursePiecesFillTheirBoxAndOnlyVehiclesAndRidersCast) {
  const Bounds road = CheckModel(*BuildNamedModel("piece/road/8x1x40"), "road");
  EXPECT_NEAR(road.lo.x, -4, 1e-4f);
  EXPECT_NEAR(road.hi.z, 20, 1e-4f);
  EXPECT_NEAR(road.lo.y, -0.5f, 1e-4f);
  EXPECT_LE(road.hi.y, 0.5f + 0.13f) << "kerbs stand low";
  // The shadow map is fitted round the casters near the camera: a course piece among them would stretch it.
  for (const char* name : {"piece/road/8x1x40", "piece/block/2x2x2", "piece/post/0.3x4x0.3", "coin"})
    EXPECT_FALSE(BuildNamedModel(name)->castShadows) << name;
  for (const char* name : {"bike/0", "car/0", "carwheel", "rider/torso", "opponent"})
    EXPECT_TRUE(BuildNamedModel(name)->castShadows) << name;
}

TEST(RiderPose, HandsAndFeetHoldOnAndLimbsKeepTheirLength) {
  const RiderJoints held = SolveRider({});
  const RiderJoints let = SolveRider({"", 0, 0, 0, 0});
  for (int i = 0; i < 2; ++i) {
    // Held: the hands reach the grips, which stand in front of the shoulders at bar height.
    EXPECT_GT(held.hand[i].z, held.shoulder[i].z);
    EXPECT_GT(engine::Distance(held.hand[i], let.hand[i]), 0.1f) << "the grip weight changes nothing";
    EXPECT_NEAR(engine::Distance(held.shoulder[i], held.elbow[i]), 0.3f, 1e-3f);
    EXPECT_NEAR(engine::Distance(held.hip[i], held.knee[i]), 0.42f, 1e-3f);
    EXPECT_LT(held.foot[i].y, held.knee[i].y);
  }
  EXPECT_GT(held.head.y, held.neck.y);
}

TEST(RiderPose, TricksMoveTheLimbsTheirOwnWay) {
  const RiderJoints ride = SolveRider({});
  struct Case {
    const char* animation;
    bool handsMove, feetMove;
  };
  const Case cases[] = {{"stunt1", false, true},
                        {"stunt2", true, false},
                        {"stunt3", false, true},
                        {"stunt4", true, true},
                        {"Finish", true, false}};
  for (const Case& c : cases) {
    // The rig's weights stay at "holding on": the trick still wins.
    const RiderJoints j = SolveRider({c.animation, 1, 1, 0, 0});
    const float hands = engine::Distance(j.hand[0], ride.hand[0]) + engine::Distance(j.hand[1], ride.hand[1]);
    const float feet = engine::Distance(j.foot[0], ride.foot[0]) + engine::Distance(j.foot[1], ride.foot[1]);
    EXPECT_EQ(hands > 0.2f, c.handsMove) << c.animation;
    EXPECT_EQ(feet > 0.2f, c.feetMove) << c.animation;
  }
  EXPECT_GT(SolveRider({"Finish", 1, 1, 0, 0}).hand[0].y, ride.head.y) << "arms up at the finish";
}

}  // namespace
}  // namespace airtime
