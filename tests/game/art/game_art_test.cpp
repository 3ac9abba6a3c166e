// The art's choices for a world: vehicles drawn by what they are, course
// pieces by their names and sizes, stand-ins hidden, riders posed where their
// rigs are, and scenery that lies below the course and never on it.

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/material.h"
#include "engine/ui/renderer.h"
#include "engine/vehicles/vehicle_builder.h"
#include "game/art/game_art.h"

namespace airtime {
namespace {

using engine::GameObject;
using engine::MeshShape;
using engine::Vec3;

// World and art for one test. Physics is installed in the constructor, so it is there before a
// test builds a bike or a car.
struct ArtWorld {
  engine::World world;
  std::shared_ptr<engine::Art> art = CreateGameArt();
  ArtWorld() { engine::PhysicsWorld::Install(world); }

  // Gives an object the renderer that ModelFor is asked about. No material is set here, so a test
  // that needs one adds it through the returned reference.
  engine::MeshRenderer& Look(GameObject& o, MeshShape shape = MeshShape::kBox, Vec3 size = Vec3::One()) {
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.shape = shape;
    r.size = size;
    return r;
  }
  // Makes a box-shaped course piece. The parent matters as well as the name: a "Banner" becomes a
  // finish piece under FinishGate and a marker piece under Marker00.
  engine::MeshRenderer& Piece(std::string name, Vec3 at, Vec3 size, GameObject* parent = nullptr) {
    GameObject& o = world.CreateObject(std::move(name), parent);
    o.transform().SetPosition(at);
    return Look(o, MeshShape::kBox, size);
  }
};

TEST(GameArt, ObjectsAreDrawnByWhatTheyAre) {
  ArtWorld a;
  auto& bike = a.Look(engine::BuildBike(a.world, "bike3", {}));
  auto& car = a.Look(engine::BuildCar(a.world, "Derby car", {10, 0, 0}));
  // The car needs a material of its own because the damage is set on it further down. Until then
  // no damage is set and the expected model is car/0.
  car.material = std::make_shared<engine::Material>("CarPaint");
  GameObject& gate = a.world.CreateObject("FinishGate");
  GameObject& fall = a.world.CreateObject("collider_2");
  GameObject& arena = a.world.CreateObject("Arena");
  GameObject& marker = a.world.CreateObject("Marker00");
  struct Case {
    engine::MeshRenderer* renderer;
    std::string model;
  };
  // For a kNamed shape the mesh name is itself the model name, whatever the object is called.
  engine::MeshRenderer* named = &a.Look(a.world.CreateObject("Display"), MeshShape::kNamed);
  named->meshName = "bike/4";
  // Piece names carry the size with two decimals, so {6, 0.5, 10} reads 6.00x0.50x10.00. An empty
  // model means the art has no choice of its own, as for the crate or the arena's floor, while
  // "none" is a real name.
  const Case cases[] = {
      {&bike, "bike/3"},
      {&car, "car/0"},
      {&a.Piece("Road004", {}, {8, 1, 40}), "piece/road/8.00x1.00x40.00"},
      {&a.Piece("Ramp012", {}, {6, 0.5f, 10}), "piece/ramp/6.00x0.50x10.00"},
      {&a.Piece("Banner", {}, {9, 0.7f, 0.2f}, &gate), "piece/finish/9.00x0.70x0.20"},
      {&a.Piece("Banner", {}, {9, 0.7f, 0.2f}, &marker), "piece/marker/9.00x0.70x0.20"},
      {&a.Look(a.world.CreateObject("Compparticles"), MeshShape::kSphere, {3, 3, 3}), "none"},
      {&a.Piece("Floor", {}, {200, 0.2f, 400}, &fall), "piece/floor/200.00x0.20x400.00"},
      {&a.Piece("Floor", {}, {80, 1, 80}, &arena), ""},
      {named, "bike/4"},
      {&a.Piece("Crate", {}, {1, 1, 1}), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a.art->ModelFor(*c.renderer).model, c.model) << c.renderer->name();
    // Empty answers have nothing to look up, but "none" must still be found like the other names.
    if (!c.model.empty()) {
      EXPECT_NE(a.art->FindModel(c.model), nullptr) << c.model;
    }
  }
  // Damage shows as the scene raises it: the car is asked again every frame.
  EXPECT_TRUE(a.art->ModelFor(car).changes);
  car.material->SetFloat(kDamageProperty, 2);
  EXPECT_EQ(a.art->ModelFor(car).model, "car/2");
  car.material->SetFloat(kDamageProperty, 9);
  EXPECT_EQ(a.art->ModelFor(car).model, "car/2") << "a damage past the last state clamps";
  // A bike's model does not depend on damage, so its answer is not marked as changing.
  EXPECT_FALSE(a.art->ModelFor(bike).changes);
}

// The bike stands away from the origin on purpose: a part placed in the bike's own coordinates
// would end up about nine units off and fail the distance check.
TEST(GameArt, RidersArePosedOnTheirBikes) {
  ArtWorld a;
  GameObject& bike = engine::BuildBike(a.world, "bike0", {5, 2, 7});
  a.world.Step();
  std::vector<engine::Placement> parts;
  a.art->Figures(a.world, parts);
  ASSERT_GT(parts.size(), 10u);
  const Vec3 head = bike.transform().Find("Character")->Find("Head")->position();
  bool helmet = false;
  for (const engine::Placement& p : parts) {
    EXPECT_NE(a.art->FindModel(p.model), nullptr) << p.model;
    // Measured from a point one unit above the bike, roughly (5, 3, 7) here, so the limit of 1.5
    // takes in the whole rider.
    EXPECT_LT((p.position - (bike.transform().position() + Vec3{0, 1, 0})).Length(), 1.5f) << p.model;
    if (p.model == "rider/helmet") helmet = (p.position - head).Length() < 1e-3f;
  }
  EXPECT_TRUE(helmet) << "the helmet follows the rig's head object";

  bike.SetActive(false);
  // Emptied first, so parts from the first call cannot be taken for a rider of the hidden bike.
  parts.clear();
  a.art->Figures(a.world, parts);
  EXPECT_TRUE(parts.empty()) << "a hidden bike's rider is drawn";
}

// Two roads meet in an L. The first covers x -4 to 4 and z 0 to 200, the second x 0 to 120 and z
// 196 to 204, and both have their underside at y = 9.5.
TEST(GameArt, SceneryLiesBelowTheCourseAndOffIt) {
  ArtWorld a;
  GameObject& level = a.world.CreateObject("Level_Career_01");
  a.Piece("Road000", {0, 10, 100}, {8, 1, 200}, &level);
  a.Piece("Road001", {60, 10, 200}, {120, 1, 8}, &level);
  a.world.Step();
  const std::vector<engine::Placement> props = a.art->Scenery(a.world);
  ASSERT_GT(props.size(), 100u);
  // The ground comes first in the list and has to lie below the roads' underside.
  EXPECT_EQ(props.front().model.substr(0, 7), "ground/");
  EXPECT_LT(props.front().position.y, 9.5f);
  for (const engine::Placement& p : props) {
    EXPECT_NE(a.art->FindModel(p.model), nullptr) << p.model;
    // Only trees and rocks must keep clear of the roads, since the ground is meant to run beneath
    // them.
    if (p.model.substr(0, 5) != "tree/" && p.model != "rock") continue;
    // The road's half width of 4 plus a margin of 2 gives 6, and the same 2 is added at both ends,
    // hence -2 and 202.
    const bool underFirst = std::abs(p.position.x) < 6 && p.position.z > -2 && p.position.z < 202;
    const bool underSecond = std::abs(p.position.z - 200) < 6 && p.position.x > -2 && p.position.x < 122;
    EXPECT_FALSE(underFirst || underSecond) << p.model << " stands under the road at " << engine::ToString(p.position);
  }
  // The same scene gets the same land.
  const std::vector<engine::Placement> again = a.art->Scenery(a.world);
  // Stops here if the counts differ. With equal counts, the last placement stands for the whole
  // list.
  ASSERT_EQ(again.size(), props.size());
  EXPECT_EQ(engine::ToString(again.back().position), engine::ToString(props.back().position));
}

// The three materials differ in nothing but their names, so any difference between the skies comes
// from the name.
TEST(GameArt, SkiesDifferByName) {
  ArtWorld a;
  engine::Material day("SkyboxDay"), dusk("SkyboxDusk"), cloudy("SkyboxCloudy");
  const engine::Sky d = a.art->SkyFor(&day), k = a.art->SkyFor(&dusk), c = a.art->SkyFor(&cloudy);
  EXPECT_NE(engine::ToString(d.horizon), engine::ToString(k.horizon));
  EXPECT_NE(engine::ToString(d.horizon), engine::ToString(c.horizon));
  EXPECT_GT(c.clouds, d.clouds);
}

}  // namespace
}  // namespace airtime
