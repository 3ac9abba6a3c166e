#include "game/art/game_art.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

#include "engine/core/world.h"
#include "engine/ui/animator.h"
#include "engine/ui/material.h"
#include "engine/ui/renderer.h"
#include "engine/vehicles/bike_animation_rig.h"
#include "engine/vehicles/bike_controller.h"
#include "engine/vehicles/car_controller.h"
#include "game/art/icons.h"
#include "game/art/models.h"
#include "game/art/rider_pose.h"
#include "game/art/textures.h"
#include "game/derby/ai_derby_script.h"
#include "game/derby/player_derby_script.h"

namespace airtime {

namespace {

using engine::Color;
using engine::Placement;
using engine::Quat;
using engine::Vec3;

constexpr float kLargePiece = 8.0f;

// A name shorter than the prefix simply compares unequal, because substr stops at the end of the
// string.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The digit at the end of a name ("bike3"), or `fallback`.
int TrailingNumber(std::string_view name, int fallback) {
  // Takes the whole run of digits at the end: "Level_Career_05" gives 5 and "bike12" gives 12,
  // while "bike" gives the fallback.
  size_t i = name.size();
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
  if (i == name.size()) return fallback;
  return std::atoi(std::string(name.substr(i)).c_str());
}

// Signs are dropped and sizes rounded to two decimals, so pieces of nearly equal size share one
// cached model. A road of 12 by 0.5 by -30 becomes "piece/road/12.00x0.50x30.00".
std::string Sized(std::string_view kind, Vec3 s) {
  return fmt::format("piece/{}/{:.2f}x{:.2f}x{:.2f}", kind, std::abs(s.x), std::abs(s.y), std::abs(s.z));
}

// Null for a root object; LevelOf relies on that to end its walk.
const engine::GameObject* Parent(const engine::GameObject& o) {
  const engine::Transform* p = o.transform().parent();
  return p ? &p->gameObject() : nullptr;
}

constexpr std::array<Color, kArtBikeCount> kJackets{{{0.85f, 0.15f, 0.12f, 1},
                                                     {0.1f, 0.35f, 0.8f, 1},
                                                     {0.15f, 0.15f, 0.15f, 1},
                                                     {0.95f, 0.6f, 0.1f, 1},
                                                     {0.2f, 0.65f, 0.3f, 1}}};

enum class Land { kCountry, kLake, kDesert, kCity, kArena, kGarage };

// 0 whole, 1 dented, 2 wrecked: from a derby car's health, or the paint's damage property.
int Damage(const engine::GameObject& car, const engine::MeshRenderer& r) {
  int health = 100;
  if (auto* p = car.GetComponent<PlayerDerbyScript>()) health = p->Health;
  if (auto* a = car.GetComponent<aiDerbyScript>()) health = a->Health;
  // Health 67 and up is whole, 34 to 66 dented, 33 and below wrecked. A car without a derby script
  // keeps the default of 100, and the paint's property can only raise the result, not lower it.
  int damage = health > 66 ? 0 : health > 33 ? 1 : 2;
  if (r.material && r.material->HasProperty(kDamageProperty))
    damage = std::max(damage, static_cast<int>(r.material->GetFloat(kDamageProperty)));
  // The property may hold any number, so the result is held to the states that have a model.
  return std::clamp(damage, 0, kCarDamageStates - 1);
}

// Callers pass true for `changes` where the model name carries a damage state, which can differ
// from one call to the next.
engine::Art::Choice Drawn(std::string model, bool changes = false, Vec3 offset = {}) {
  return {std::move(model), changes, offset};
}

class GameArt final : public engine::Art {
 public:
  Choice ModelFor(const engine::MeshRenderer& r) override {
    const engine::GameObject& o = r.gameObject();
    if (r.shape == engine::MeshShape::kNamed && !r.meshName.empty()) return Drawn(r.meshName);
    if (o.GetComponent<engine::BikeController>()) return Drawn(fmt::format("bike/{}", TrailingNumber(o.name(), 1)));
    if (o.GetComponent<engine::CarController>()) return Drawn(fmt::format("car/{}", Damage(o, r)), true);
    // A car drawn by parts: the body stands for the whole car, its wheels draw themselves.
    if (const engine::GameObject* car = Parent(o); car && car->GetComponent<engine::CarController>()) {
      if (o.name() == "Model")
        return Drawn(fmt::format("carbody/{}", Damage(*car, r)), true,
                     o.transform().localRotation().Inverse() * -o.transform().localPosition());
      if (o.name() == "Cabin") return Drawn("none");
      if (StartsWith(o.name(), "Wheel ")) return Drawn("carwheel");
    }
    if (o.CompareTag("Opponent")) return Drawn("opponent");
    const std::string& n = o.name();
    // The finish effect's stand-in: its particles are the effect; a 3 m ball would fill the held camera.
    if (n == "Compparticles") return Drawn("none");
    if (r.shape == engine::MeshShape::kBox) {
      const engine::GameObject* parent = Parent(o);
      const bool finish = parent && parent->name() == "FinishGate";
      if (StartsWith(n, "Road") || StartsWith(n, "Turn")) return Drawn(Sized("road", r.size));
      if (StartsWith(n, "Ramp")) return Drawn(Sized("ramp", r.size));
      // A wide flat block is a field to ride on (free ride's park), not a slab of concrete.
      if (StartsWith(n, "Block"))
        return Drawn(Sized(std::abs(r.size.x) > 50 && std::abs(r.size.z) > 50 ? "field" : "block", r.size));
      if (n == "Banner") return Drawn(Sized(finish ? "finish" : "marker", r.size));
      // A fall zone's floor is water; other floors (a derby arena's) keep their own colour.
      if (n == "Floor" && parent && StartsWith(parent->name(), "collider")) return Drawn(Sized("floor", r.size));
    }
    if (r.shape == engine::MeshShape::kCylinder && (n == "PostLeft" || n == "PostRight"))
      return Drawn(Sized("post", r.size));
    return {};
  }

  const engine::Model* FindModel(std::string_view name) override {
    // A failed build is stored too, as an empty optional, so an unknown name is tried once and
    // then answers null from the cache.
    auto it = models_.find(name);
    if (it == models_.end()) {
      std::optional<engine::Model> built = BuildNamedModel(name);
      it = models_.emplace(std::string(name), std::move(built)).first;
    }
    // The pointer stays valid for the life of this object: map entries do not move when others are
    // added, and none are erased.
    return it->second ? &*it->second : nullptr;
  }

  engine::RgbaImage Texture(std::string_view surface) override { return MakeTexture(surface); }
  engine::RgbaImage Sprite(std::string_view sprite) override { return MakeIcon(sprite); }

  void Figures(const engine::World& world, std::vector<Placement>& out) override {
    for (engine::BikeAnimationRig* rig : world.FindObjectsOfType<engine::BikeAnimationRig>()) {
      if (!rig->isActiveAndEnabled()) continue;
      RiderState s;
      if (auto* animator = rig->gameObject().GetComponent<engine::Animator>()) {
        // The game raises a trick's bool for as long as it lasts; a played state otherwise.
        s.animation = animator->currentState();
        // A later name in the list overrides an earlier one, so with both "Finish" and "stunt2"
        // raised the rider shows "stunt2".
        for (const char* trick : {"Finish", "stunt1", "stunt2", "stunt3", "stunt4"})
          if (animator->GetBool(trick)) s.animation = trick;
      }
      s.handsWeight = rig->handsWeight();
      s.feetWeight = rig->feetWeight();
      s.bodyPitch = rig->bodyPitch();
      s.bodyRoll = rig->bodyRoll();
      RiderJoints j = SolveRider(s);
      // The head follows the rig's own head object, which the game moves and tests against the street.
      const engine::Transform& t = rig->transform();
      // Turns the head's world position into an offset in the rig's frame, the frame PlaceRider is
      // given along with the joints. Without a "Head" child the solved position stays.
      if (const engine::Transform* head = t.Find("Head"))
        j.head = t.rotation().Inverse() * (head->position() - t.position());
      const engine::GameObject* bike = Parent(rig->gameObject());
      // The number is the jacket index as it stands: "bike3" wears kJackets[3], a bike without a
      // number wears entry 1, and too high a number is clamped to the last entry.
      const int index = bike ? TrailingNumber(bike->name(), 1) : 1;
      PlaceRider(j, t.position(), t.rotation(), kJackets[static_cast<size_t>(std::clamp(index, 0, kArtBikeCount - 1))],
                 out);
    }
  }

  std::vector<Placement> Scenery(const engine::World& world) override;

  engine::Sky SkyFor(const engine::Material* m) override {
    engine::Sky sky;
    // No material gives the default sky, as does a name with none of the words below.
    if (!m) return sky;
    const std::string& n = m->name();
    if (n.find("Dusk") != std::string::npos || n.find("Sunset") != std::string::npos) {
      sky = {{0.28f, 0.26f, 0.58f, 1}, {0.98f, 0.6f, 0.36f, 1}, {0.3f, 0.24f, 0.24f, 1}, 0.35f,
             {0.8f, -0.3f, 0.5f},      {0.85f, 0.6f, 0.5f, 1}};
    } else if (n.find("Cloud") != std::string::npos || n.find("Overcast") != std::string::npos) {
      sky = {{0.45f, 0.5f, 0.58f, 1}, {0.78f, 0.8f, 0.83f, 1}, {0.38f, 0.38f, 0.38f, 1}, 0.9f,
             {0.3f, -0.8f, 0.4f},     {0.74f, 0.76f, 0.78f, 1}};
    } else if (n.find("Night") != std::string::npos) {
      sky = {{0.04f, 0.06f, 0.16f, 1}, {0.22f, 0.24f, 0.4f, 1}, {0.1f, 0.1f, 0.14f, 1}, 0.2f,
             {0.2f, -0.6f, 0.6f},      {0.2f, 0.22f, 0.32f, 1}};
    }
    // Applied after the presets, so a material's own colours replace just these two and the rest
    // of the preset stays.
    if (m->HasProperty("_SkyTint")) sky.zenith = m->GetColor("_SkyTint");
    if (m->HasProperty("_GroundColor")) sky.ground = m->GetColor("_GroundColor");
    return sky;
  }

 private:
  std::map<std::string, std::optional<engine::Model>, std::less<>> models_;
};

// The level a course piece belongs to: the number its level root ends with ("Level_Career_05").
int LevelOf(const engine::GameObject& piece) {
  // Stops at the nearest object, the piece itself included, with "Level" in its name. Without one,
  // or when that name ends in no digit, the level is 0.
  for (const engine::GameObject* o = &piece; o; o = Parent(*o))
    if (o->name().find("Level") != std::string::npos) return TrailingNumber(o->name(), 0);
  return 0;
}

Land LandFor(const engine::World& world, int level) {
  // Tested from top to bottom, so a scene name with both "Free" and "Race" is a city. The level
  // counts only when no word matches: 2, 5 and 8 get the lake, 0, 1 and 3 the country.
  const std::string& scene = world.activeScene().name;
  if (scene == "MainMenu" || scene.find("Menu") != std::string::npos) return Land::kGarage;
  if (scene.find("Derby") != std::string::npos) return Land::kArena;
  if (scene.find("Free") != std::string::npos) return Land::kCity;
  if (scene.find("Racing") != std::string::npos || scene.find("Race") != std::string::npos ||
      scene.find("Second") != std::string::npos)
    return Land::kDesert;
  // Career levels alternate between a valley and a lake.
  return level % 3 == 2 ? Land::kLake : Land::kCountry;
}

// A course piece's footprint on the ground, widened: scenery keeps out of it.
struct Footprint {
  Vec3 centre;
  Quat inverse;
  Vec3 half;
  bool Covers(Vec3 p) const {
    // Testing in the piece's own frame lets a turned road be treated as a plain rectangle. Height
    // is ignored, so the ground under a raised piece is kept clear as well.
    const Vec3 local = inverse * (p - centre);
    return std::abs(local.x) < half.x && std::abs(local.z) < half.z;
  }
};

std::vector<Placement> GameArt::Scenery(const engine::World& world) {
  // Bounds of the large pieces (the courses), so the land lies below and round them.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  bool any = false;
  int level = 0;
  std::vector<Footprint> footprints;
  for (const engine::MeshRenderer* r : world.FindObjectsOfType<engine::MeshRenderer>()) {
    if (!r->gameObject().activeInHierarchy()) continue;
    const Vec3 size = engine::Scale(r->transform().lossyScale(), r->size);
    if (std::max({std::abs(size.x), std::abs(size.y), std::abs(size.z)}) < kLargePiece) continue;
    if (!any) level = LevelOf(r->gameObject());
    const Vec3 p = r->transform().position();
    const engine::GameObject* zone = Parent(r->gameObject());
    const bool floor = r->gameObject().name() == "Floor" && zone && StartsWith(zone->name(), "collider");
    const float reach = 0.5f * std::hypot(size.x, size.z);
    lo = {std::min(lo.x, p.x - reach), std::min(lo.y, p.y - 0.5f * std::abs(size.y)), std::min(lo.z, p.z - reach)};
    hi = {std::max(hi.x, p.x + reach), std::max(hi.y, p.y), std::max(hi.z, p.z + reach)};
    if (!floor)
      footprints.push_back(
          {p, r->transform().rotation().Inverse(), Vec3{std::abs(size.x), 0, std::abs(size.z)} * 0.5f + Vec3{4, 0, 4}});
    any = true;
  }
  const Land land = LandFor(world, level);
  if (!any) lo = hi = {};
  // Just below the lowest piece: the fall zones' floors, where there are any, so a fall lands on the land.
  const float groundY = any ? std::min(lo.y, 0.0f) - (land == Land::kGarage ? 0.02f : 0.3f) : 0.0f;
  const Vec3 centre{(lo.x + hi.x) / 2, groundY, (lo.z + hi.z) / 2};
  const float radius = std::max(60.0f, 0.5f * std::max(hi.x - lo.x, hi.z - lo.z) + 40);
  const float near = land == Land::kGarage ? radius * 0.8f : 10.0f;

  std::vector<Placement> out;
  const char* ground = "ground/grass";
  if (land == Land::kLake) ground = "ground/water";
  if (land == Land::kDesert || land == Land::kArena) ground = "ground/sand";
  if (land == Land::kGarage) ground = "ground/asphalt";
  out.push_back({ground, centre, {}, Vec3::One(), Color::White()});
  if (land == Land::kLake) out.push_back({"ground/grass", centre + Vec3{0, 0.3f, radius + 900}, {}, {0.6f, 1, 0.3f}});

  std::mt19937 rng(static_cast<uint32_t>(std::hash<std::string>{}(world.activeScene().name)) ^
                   static_cast<uint32_t>(static_cast<int>(lo.x) * 31 + static_cast<int>(lo.z) * 17));
  std::uniform_real_distribution<float> unit(0, 1);
  // A spot on the land between two distances from the centre, off every course piece; empty when none is found.
  auto ring = [&](float from, float to) -> std::optional<Vec3> {
    for (int tries = 0; tries < 8; ++tries) {
      const float a = 2 * engine::kPi * unit(rng), d = from + (to - from) * unit(rng);
      const Vec3 p{centre.x + std::cos(a) * d, groundY, centre.z + std::sin(a) * d};
      if (std::none_of(footprints.begin(), footprints.end(), [&](const Footprint& f) { return f.Covers(p); })) return p;
    }
    return std::nullopt;
  };
  auto place = [&](std::string model, std::optional<Vec3> at, Quat rotation, Vec3 scale) {
    if (at) out.push_back({std::move(model), *at, rotation, scale, Color::White()});
  };
  auto yaw = [&] { return Quat::Euler(0, 360 * unit(rng), 0); };
  // Far hills or a skyline make the horizon.
  for (int i = 0; i < 26; ++i) {
    const float s = 120 + 160 * unit(rng);
    if (land == Land::kCity || land == Land::kGarage) {
      const float h = 30 + 110 * unit(rng), w = 25 + 35 * unit(rng);
      place(fmt::format("building/{}", i % 4), ring(radius + 250, radius + 550), yaw(), {w, h, w});
    } else {
      place(i % 3 == 0 && land != Land::kDesert ? "mountain" : "hill", ring(radius + 380, radius + 650), yaw(),
            {s, s * (0.35f + 0.3f * unit(rng)), s});
    }
  }
  if (land == Land::kArena) {
    // Grandstands round the arena, facing in, clear of its edge: a crowd's ring, not a wall to hit.
    const float extent = 0.5f * std::max(hi.x - lo.x, hi.z - lo.z);
    constexpr int kStands = 10;
    for (int i = 0; i < kStands; ++i) {
      const float a = 2 * engine::kPi * (static_cast<float>(i) + 0.5f) / kStands;
      const Vec3 at{centre.x + std::cos(a) * (extent + 16), groundY, centre.z + std::sin(a) * (extent + 16)};
      const float width = 2 * (extent + 16) * std::sin(engine::kPi / kStands) * 0.85f;
      const float yawDegrees = std::atan2(std::cos(a), std::sin(a)) * 180 / engine::kPi;
      out.push_back({"stand", at, Quat::Euler(0, yawDegrees, 0), {width, 9, 12}, Color::White()});
    }
  }
  if (land == Land::kLake || land == Land::kArena) return out;
  // Trees and rocks round the course, kept off the course's own footprint below it.
  // The garage looks out over a yard: a few trees, far fewer than round a course.
  const int trees = land == Land::kDesert ? 0 : land == Land::kGarage ? 140 : land == Land::kCity ? 300 : 420;
  const int rocks = land == Land::kDesert ? 220 : 90;
  for (int i = 0; i < trees; ++i) {
    const float s = 0.8f + 0.6f * unit(rng);
    place(fmt::format("tree/{}", i % 6), ring(near, radius + 320), yaw(), {s, s, s});
  }
  for (int i = 0; i < rocks; ++i) {
    const float s = 0.6f + 2.2f * unit(rng) * unit(rng);
    place("rock", ring(near, radius + 320), yaw(), {s, s * 0.8f, s});
  }
  if (land == Land::kCity)
    for (int i = 0; i < 70; ++i) {
      const float h = 12 + 30 * unit(rng), w = 12 + 14 * unit(rng);
      place(fmt::format("building/{}", i % 4), ring(radius + 10, radius + 160), yaw(), {w, h, w});
    }
  return out;
}

}  // namespace

// Each call makes a new object with an empty model cache, so sharing one pointer avoids building
// the models again.
std::shared_ptr<engine::Art> CreateGameArt() { return std::make_shared<GameArt>(); }

}  // namespace airtime
