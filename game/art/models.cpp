#include "game/art/models.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "game/art/mesh_builder.h"
#include "game/art/rider_pose.h"

namespace airtime {

namespace {

using engine::Color;
using engine::Model;
using engine::ModelSection;
using engine::Quat;
using engine::Vec3;

constexpr Color kChrome{0.78f, 0.8f, 0.84f, 1};
constexpr Color kDarkMetal{0.22f, 0.23f, 0.25f, 1};
constexpr Color kRubber{0.09f, 0.09f, 0.1f, 1};
constexpr Color kLeather{0.12f, 0.11f, 0.1f, 1};
constexpr float kWheelRadius = 0.32f;
constexpr float kAxleZ = 0.72f;

// Sections by surface, built up part by part. A deque: a builder handed out keeps
// pointing at its section while later parts add sections.
class ModelMaker {
 public:
  // Parts that agree in surface, tint, paint and unlit share one section, so a bike's many chrome
  // pieces end up in a single mesh. uvMetres is not part of the match: it belongs to the returned
  // builder, so the engine block at 0.3 and the fork sliders at 1 write to the same dark metal
  // section with different texture scales.
  MeshBuilder Part(std::string surface, Color tint, bool paint = false, float uvMetres = 1, bool unlit = false) {
    for (ModelSection& s : sections_)
      if (s.surface == surface && s.paint == paint && s.unlit == unlit && SameColor(s.tint, tint))
        return MeshBuilder(s.mesh, uvMetres);
    sections_.push_back({std::move(surface), tint, paint, unlit, {}});
    return MeshBuilder(sections_.back().mesh, uvMetres);
  }
  // Moves the sections out in the order they were first asked for, then empties the maker.
  // Builders obtained earlier point into the cleared deque, so none may be used after this call.
  Model Take() {
    Model model;
    for (ModelSection& s : sections_) model.sections.push_back(std::move(s));
    sections_.clear();
    return model;
  }

 private:
  // Exact comparison is enough because matching parts are given the same constants. A tint that
  // differs in the last bit simply gets a section of its own.
  static bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
  std::deque<ModelSection> sections_;
};

const Quat kAlongX = Quat::Euler(0, 90, 0);  // turns the builder's z axis onto x (wheels, axles)

struct BikeStyle {
  bool spokes;       // spoked wheels, else cast discs
  bool fairing;      // a nose fairing round the headlight
  bool highFenders;  // dirt-bike mudguards
  float tankScale;   // tank size
  int exhausts;      // 1 or 2
  float forkRake;    // metres the steering head sits behind the front axle
  Color accent;      // frame colour
};

// The row index is the bike variant. Adding a row means raising kArtBikeCount; raising the count
// alone still compiles, but fills the new row with zeros, which gives a tank of no size and no
// exhaust.
constexpr std::array<BikeStyle, kArtBikeCount> kBikeStyles{{
    {true, false, true, 0.85f, 1, 0.22f, {0.85f, 0.85f, 0.85f, 1}},   // trail bike
    {false, false, false, 1.0f, 1, 0.24f, {0.15f, 0.15f, 0.17f, 1}},  // street bike
    {true, false, false, 1.2f, 2, 0.34f, {0.12f, 0.12f, 0.12f, 1}},   // cruiser
    {false, true, false, 1.05f, 1, 0.2f, {0.8f, 0.8f, 0.82f, 1}},     // sport bike
    {false, true, true, 1.15f, 2, 0.26f, {0.95f, 0.6f, 0.1f, 1}},     // rally bike
}};

void Wheel(ModelMaker& m, const BikeStyle& style, float z, bool front) {
  const Pose axle{{0, kWheelRadius, z}, kAlongX};
  m.Part("rubber", kRubber, false, 0.25f).Torus(axle, kWheelRadius - 0.065f, 0.065f, 28, 8);
  auto rim = m.Part("metal", style.spokes ? kChrome : kDarkMetal);
  rim.Torus(axle, kWheelRadius - 0.12f, 0.018f, 24, 5);
  rim.Cylinder(axle, 0.05f, 0.14f, 10);
  if (style.spokes) {
    // Twelve spokes, 30 degrees apart, start alternately 5 cm to either side inside the hub. They
    // end 0.19 from the axle, within the rim's tube, which covers 0.182 to 0.218, so no spoke end
    // shows.
    for (int i = 0; i < 12; ++i) {
      const float a = 2 * engine::kPi * static_cast<float>(i) / 12;
      const Vec3 out{0, std::sin(a) * (kWheelRadius - 0.13f), std::cos(a) * (kWheelRadius - 0.13f)};
      const float side = i % 2 ? 0.05f : -0.05f;
      rim.Bar(axle.position + Vec3{side, 0, 0}, axle.position + out, 0.006f, 4);
    }
  } else {
    for (int i = 0; i < 5; ++i) {
      const float a = 2 * engine::kPi * static_cast<float>(i) / 5;
      const Vec3 out{0, std::sin(a) * (kWheelRadius - 0.13f), std::cos(a) * (kWheelRadius - 0.13f)};
      rim.Bar(axle.position, axle.position + out, 0.02f, 5);
    }
  }
  // Brake disc on the left.
  m.Part("metal", kChrome).Cylinder({axle.position + Vec3{-0.075f, 0, 0}, kAlongX}, front ? 0.14f : 0.11f, 0.01f, 18);
}

}  // namespace

Model BuildBikeModel(int variant) {
  // An out-of-range variant is clamped, not refused: -1 gives the first bike and 99 the last.
  const BikeStyle& style = kBikeStyles[static_cast<size_t>(std::clamp(variant, 0, kArtBikeCount - 1))];
  ModelMaker m;
  Wheel(m, style, kAxleZ, true);
  Wheel(m, style, -kAxleZ, false);

  const Vec3 frontAxle{0, kWheelRadius, kAxleZ}, rearAxle{0, kWheelRadius, -kAxleZ};
  // The head stays at height 1 while the rake moves it back along z: 0.72 - 0.22 = 0.50 for the
  // first style, 0.38 for the cruiser. Forks, handlebar, fairing and headlight are placed from
  // this point, so they follow the rake.
  const Vec3 head{0, 1.0f, kAxleZ - style.forkRake};
  // Forks: two legs from the axle to the steering head, chrome tubes over dark sliders.
  for (float x : {-0.085f, 0.085f}) {
    const Vec3 top = head + Vec3{x, 0.02f, 0}, bottom = frontAxle + Vec3{x, 0, 0};
    // The chrome tube covers the first 55% of the leg and the slider starts at 50%, so the two
    // overlap and leave no gap at the joint.
    m.Part("metal", kChrome).Bar(top, top + (bottom - top) * 0.55f, 0.024f, 8);
    m.Part("metal", kDarkMetal).Bar(top + (bottom - top) * 0.5f, bottom, 0.03f, 8);
  }
  m.Part("metal", kDarkMetal).Box({head + Vec3{0, 0.02f, 0}, {}}, {0.24f, 0.05f, 0.08f});
  // Handlebar with grips and levers.
  const Vec3 bar = head + Vec3{0, 0.1f, -0.06f};
  m.Part("metal", kChrome).Bar(bar + Vec3{-0.34f, 0.03f, -0.04f}, bar + Vec3{0.34f, 0.03f, -0.04f}, 0.014f, 6);
  m.Part("metal", kChrome).Bar(head, bar, 0.02f, 6);
  // Each grip runs from 0.26 to 0.38 and the bar ends at 0.34, so the grip sleeves the last 8 cm
  // and reaches 4 cm past it. The grip's middle, at 0.32, is where the rider's hands are aimed by
  // kGrip in rider_pose.cpp; move both together.
  for (float x : {-1.0f, 1.0f})
    m.Part("rubber", kRubber)
        .Bar(bar + Vec3{0.26f * x, 0.03f, -0.04f}, bar + Vec3{0.38f * x, 0.03f, -0.04f}, 0.024f, 8);

  // Frame: backbone, down tubes and the swingarm, in the accent colour.
  auto frame = m.Part("metal", style.accent);
  const Vec3 engineAt{0, 0.5f, 0.02f}, seatFront{0, 0.9f, -0.2f}, tail{0, 0.92f, -0.62f};
  frame.Bar(head, seatFront, 0.028f);
  frame.Bar(seatFront, tail, 0.022f);
  // One pass per side. The down tubes leave the head only 2.7 cm from the centre line (0.09 * 0.3)
  // and spread to 9 cm at the engine.
  for (float x : {-0.09f, 0.09f}) {
    frame.Bar(head + Vec3{x * 0.3f, -0.04f, 0}, engineAt + Vec3{x, -0.1f, 0.18f}, 0.024f);
    frame.Bar(engineAt + Vec3{x, -0.12f, -0.16f}, rearAxle + Vec3{x, 0, 0}, 0.026f);
    frame.Bar(seatFront + Vec3{x, 0, 0}, engineAt + Vec3{x, -0.1f, -0.16f}, 0.022f);
    frame.Bar(tail + Vec3{x * 0.5f, 0, 0}, rearAxle + Vec3{x, 0.06f, 0.02f}, 0.018f);
  }
  // Engine: crankcase, cylinders and fins.
  auto motor = m.Part("metal", kDarkMetal, false, 0.3f);
  motor.Box({engineAt + Vec3{0, -0.06f, 0}, {}}, {0.28f, 0.22f, 0.36f});
  auto fins = m.Part("metal", kChrome, false, 0.3f);
  // Four thin plates stacked 3.5 cm apart, from 0.08 to 0.185 above the engine's centre, all
  // tipped by the same angle to read as one leaning cylinder.
  for (int i = 0; i < 4; ++i)
    fins.Box({engineAt + Vec3{0, 0.08f + 0.035f * static_cast<float>(i), 0.05f}, Quat::Euler(-20, 0, 0)},
             {0.24f, 0.015f, 0.2f});
  // Exhausts: header pipe down and back, muffler by the rear wheel.
  for (int e = 0; e < style.exhausts; ++e) {
    // The first exhaust is on the +x side and a second one mirrors it at -x.
    const float x = e == 0 ? 0.17f : -0.17f;
    auto pipe = m.Part("metal", kChrome);
    pipe.Bar(engineAt + Vec3{0.05f * (x > 0 ? 1 : -1), 0.05f, 0.2f}, engineAt + Vec3{x, -0.14f, 0.1f}, 0.022f);
    pipe.Bar(engineAt + Vec3{x, -0.14f, 0.1f}, Vec3{x, 0.45f, -0.35f}, 0.022f);
    const Vec3 a{x, 0.47f, -0.35f}, b{x, 0.6f, -0.85f};
    pipe.Bar(a, b, 0.055f, 12);
    // The tip continues 3 cm past the muffler along the muffler's own direction, so it stays in
    // line if a or b is moved.
    m.Part("metal", kDarkMetal).Bar(b, b + (b - a).Normalized() * 0.03f, 0.04f, 12);
  }
  // Paint: tank, side panels, tail and fenders.
  auto paint = m.Part("paint", Color::White(), true, 0.5f);
  paint.Ellipsoid({{0, 0.98f, 0.12f}, Quat::Euler(-8, 0, 0)}, Vec3{0.16f, 0.12f, 0.28f} * style.tankScale, 14);
  for (float x : {-0.13f, 0.13f}) paint.Box({{x, 0.75f, -0.3f}, Quat::Euler(-12, 0, 0)}, {0.03f, 0.18f, 0.34f});
  paint.Box({tail + Vec3{0, 0.03f, -0.05f}, Quat::Euler(-14, 0, 0)}, {0.2f, 0.06f, 0.42f});
  if (style.highFenders) {
    paint.Box({head + Vec3{0, -0.14f, 0.25f}, Quat::Euler(12, 0, 0)}, {0.14f, 0.02f, 0.42f});
  } else {
    // Five plates follow an arc 0.4 from the axle, 8 cm outside the tyre. The angle is measured
    // from straight ahead and runs from 36 degrees to about 130, so the fender reaches from in
    // front of the wheel over its top to behind it. Each plate is pitched by 90 minus that angle:
    // flat at the top, nose down by 54 degrees at the front.
    for (int i = 0; i < 5; ++i) {
      const float a = engine::kPi * (0.2f + 0.13f * static_cast<float>(i));
      paint.Box(
          {frontAxle + Vec3{0, std::sin(a) * 0.4f, std::cos(a) * 0.4f}, Quat::Euler(-a * 180 / engine::kPi + 90, 0, 0)},
          {0.13f, 0.015f, 0.13f});
    }
  }
  // The nose reaches about 0.32 ahead of the head (centre 0.16 plus radius 0.16). The headlight
  // below therefore moves from 0.14 to 0.32 on a faired bike; at 0.14 it would be buried in the
  // shell.
  if (style.fairing) {
    paint.Ellipsoid({head + Vec3{0, -0.02f, 0.16f}, Quat::Euler(-25, 0, 0)}, {0.2f, 0.2f, 0.16f}, 14);
    m.Part("glass", {0.45f, 0.6f, 0.7f, 1})
        .Box({head + Vec3{0, 0.18f, 0.1f}, Quat::Euler(-50, 0, 0)}, {0.26f, 0.18f, 0.01f});
  }
  // Number board on the trail bikes, else the headlight's shell.
  m.Part("light", {1.0f, 0.96f, 0.8f, 1}, false, 1, true)
      .Ellipsoid({head + Vec3{0, -0.02f, style.fairing ? 0.32f : 0.14f}, {}}, {0.07f, 0.06f, 0.03f}, 10);
  // The tail panel ends near z = -0.88, so a lamp centred at -0.89 shows on its end face.
  m.Part("light", {0.85f, 0.08f, 0.05f, 1}, false, 1, true)
      .Box({tail + Vec3{0, 0.0f, -0.27f}, {}}, {0.1f, 0.04f, 0.02f});
  // Seat.
  m.Part("leather", kLeather, false, 0.3f).Box({{0, 0.95f, -0.33f}, Quat::Euler(-4, 0, 0)}, {0.24f, 0.07f, 0.5f});
  // Foot pegs.
  for (float x : {-1.0f, 1.0f})
    m.Part("metal", kChrome).Bar({0.06f * x, 0.42f, -0.1f}, {0.2f * x, 0.42f, -0.1f}, 0.015f, 6);
  return m.Take();
}

// Centred on the origin so that it can spin and steer about its hub, unlike the wheels
// BuildCarModel places at their anchors. The tyre and disc sizes match the ones used there and
// should change with them. Both faces get a disc, so the same model serves either side of the car.
Model BuildCarWheelModel() {
  ModelMaker m;
  const Pose hub{{}, kAlongX};
  m.Part("rubber", kRubber, false, 0.25f).Cylinder(hub, 0.34f, 0.24f, 20);
  for (float side : {-1.0f, 1.0f}) m.Part("metal", kChrome).Cylinder({{0.125f * side, 0, 0}, kAlongX}, 0.2f, 0.01f, 14);
  return m.Take();
}

Model BuildCarModel(int damage, bool wheels) {
  damage = std::clamp(damage, 0, kCarDamageStates - 1);
  ModelMaker m;
  // One length drives nearly all the damage: 0 when whole, 0.12 when dented, 0.24 when wrecked.
  // The tests for damage == 2 add the twists that only a wreck has.
  const float dent = 0.12f * static_cast<float>(damage);
  auto paint = m.Part("paint", Color::White(), true, 0.5f);
  // Lower body; a dented car sags at the front and loses its bumper line.
  paint.Box({{0, 0.62f - dent * 0.3f, 0.05f}, Quat::Euler(dent * 15, 0, damage == 2 ? 4 : 0)}, {1.72f, 0.5f, 3.9f});
  // The bonnet shortens, slides back and tips as the dent grows. On a wreck it is 1.0 - 0.36 =
  // 0.64 long, 0.24 further back and pitched 6 + 9.6 = 15.6 degrees.
  paint.Box({{0, 0.92f, 1.45f - dent}, Quat::Euler(6 + dent * 40, 0, 0)}, {1.62f, 0.12f, 1.0f - dent * 1.5f});
  // Cabin: pillars and roof; crushed down when wrecked.
  const float roof = 1.42f - dent * 0.9f;
  paint.Box({{0, roof, -0.35f}, Quat::Euler(0, 0, damage == 2 ? -6 : 0)}, {1.42f, 0.07f, 1.6f});
  auto glass = m.Part("glass", {0.25f, 0.32f, 0.38f, 1});
  glass.Box({{0, (roof + 0.9f) / 2, -0.35f}, {}}, {1.38f, roof - 0.9f, 1.5f});
  // Four pillars whose feet stay put while their tops follow the roof, drawn slightly inward: x
  // from 0.68 to 0.666, and z from 0.4 to 0.36 at the front.
  for (float x : {-0.68f, 0.68f})
    for (float z : {0.4f, -1.1f}) paint.Bar({x, 0.88f, z}, {x * 0.98f, roof, z * 0.9f}, 0.05f, 6);
  // Bumpers, lights and a grille.
  auto trim = m.Part("metal", damage ? kDarkMetal : kChrome);
  trim.Box({{0, 0.48f, 2.02f - dent}, Quat::Euler(0, damage == 2 ? 12 : 0, 0)}, {1.76f, 0.16f, 0.12f});
  trim.Box({{0, 0.48f, -1.98f}, {}}, {1.76f, 0.16f, 0.12f});
  // Headlights slide back with the front bumper and are left out on a wreck. The tail lamps and
  // rear bumper are the same in every state.
  if (damage < 2)
    for (float x : {-0.6f, 0.6f})
      m.Part("light", {1, 0.96f, 0.8f, 1}, false, 1, true).Box({{x, 0.72f, 2.0f - dent}, {}}, {0.3f, 0.12f, 0.04f});
  for (float x : {-0.6f, 0.6f})
    m.Part("light", {0.8f, 0.05f, 0.05f, 1}, false, 1, true).Box({{x, 0.75f, -1.99f}, {}}, {0.3f, 0.1f, 0.04f});
  // Scorch and scrapes on a wrecked body.
  if (damage > 0) {
    auto scrape = m.Part("scrape", {0.3f, 0.28f, 0.26f, 1}, false, 0.5f);
    // The body's side is at x = 0.86, so a plate 0.02 thick centred at 0.87 lies on its surface.
    // It is 2.0 long when dented and 2.8 when wrecked.
    scrape.Box({{0.87f, 0.65f, 0.6f}, Quat::Euler(0, 0, 3)}, {0.02f, 0.3f, 1.2f + 0.8f * static_cast<float>(damage)});
    if (damage == 2) scrape.Box({{0, 0.9f + 0.05f, 1.3f}, Quat::Euler(30, 0, 0)}, {1.2f, 0.02f, 0.8f});
  }
  // Wheels stand at the car's wheel anchors (tyres touch y = 0).
  if (wheels)
    for (float x : {-0.8f, 0.8f})
      for (float z : {1.35f, -1.35f}) {
        // The hub height equals the tyre radius, which puts the tyre on the ground.
        const Pose hub{{x, 0.34f, z}, kAlongX};
        m.Part("rubber", kRubber, false, 0.25f).Cylinder(hub, 0.34f, 0.24f, 20);
        // The tyre is 0.24 wide, so a disc at 0.125 sits against its outer face. Only the side
        // facing away from the car gets one.
        m.Part("metal", kChrome)
            .Cylinder({hub.position + Vec3{x > 0 ? 0.125f : -0.125f, 0, 0}, kAlongX}, 0.2f, 0.01f, 14);
      }
  return m.Take();
}

namespace {

// Reads exactly three positive numbers joined by 'x', so "12x0.5x20" gives {12, 0.5, 20}. Spaces,
// a leading plus and trailing text all make it fail. A zero or negative size is refused only after
// out has been written, so out counts only when the result is true.
bool ParseSize(std::string_view text, Vec3& out) {
  float v[3];
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    auto r = std::from_chars(p, end, v[i]);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    if (i < 2) {
      if (p == end || *p != 'x') return false;
      ++p;
    }
  }
  if (p != end) return false;
  out = {v[0], v[1], v[2]};
  return out.x > 0 && out.y > 0 && out.z > 0;
}

// A course box: a textured top across its width, and sides; roads get kerbs along their edges.
Model Piece(std::string_view kind, Vec3 size) {
  ModelMaker m;
  const Vec3 h = size * 0.5f;
  std::string top = "asphalt", side = "concrete";
  Color topTint = Color::White(), sideTint = Color::White();
  if (kind == "road" || kind == "turn") top = "road";
  if (kind == "ramp") top = "ramp", side = "stripes";
  if (kind == "block") top = "concrete", side = "concrete";
  if (kind == "field") top = "grass", side = "concrete";
  if (kind == "marker") top = side = "stripes";
  if (kind == "finish") top = side = "checker";
  if (kind == "floor") top = side = "water";
  if (kind == "plain") top = side = "", topTint = sideTint = Color::White();
  // Every face is wound to look out of the box: a face seen from inside would show the underside as the
  // road and each piece's far end as a wall across it, a metre under the riding surface.
  auto face = [](MeshBuilder& b, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u, float v, Vec3 outward) {
    if (engine::Dot(engine::Cross(p1 - p0, p3 - p0), outward) >= 0)
      b.Quad(p0, p1, p2, p3, 0, 0, u, v);
    else
      b.Quad(p1, p0, p3, p2, u, 0, 0, v);  // the same corners and texture, turned to face the other way
  };
  // The road's pattern spans its width once and repeats every 8 m along it.
  auto t = m.Part(top, topTint, false, 1);
  const bool spanned = top == "road" || top == "ramp";
  const float uSpan = spanned ? 1.0f : size.x / 2, vSpan = spanned ? size.z / 8 : size.z / 2;
  face(t, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, uSpan, vSpan, {0, 1, 0});
  face(t, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, uSpan, vSpan, {0, -1, 0});
  auto s = m.Part(side, sideTint, false, 1);
  const float sv = size.y / 2;
  face(s, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, size.z / 2, sv, {1, 0, 0});
  face(s, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, size.z / 2, sv, {-1, 0, 0});
  face(s, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, size.x / 2, sv, {0, 0, 1});
  face(s, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, size.x / 2, sv, {0, 0, -1});
  if ((kind == "road" || kind == "turn") && size.x >= 3 && size.z >= 3) {
    // Low red-and-white kerbs: an edge that reads without looking like a wall.
    auto kerb = m.Part("kerb", Color::White(), false, 1);
    for (float x : {-h.x + 0.15f, h.x - 0.15f}) {
      const float y0 = h.y, y1 = h.y + 0.12f;
      face(kerb, {x - 0.15f, y1, -h.z}, {x + 0.15f, y1, -h.z}, {x + 0.15f, y1, h.z}, {x - 0.15f, y1, h.z}, 1,
           size.z / 2, {0, 1, 0});
      const float out = x < 0 ? x - 0.15f : x + 0.15f;
      const float in = x < 0 ? x + 0.15f : x - 0.15f;
      const Vec3 outwards{x < 0 ? -1.0f : 1.0f, 0, 0};
      face(kerb, {out, y0, -h.z}, {out, y0, h.z}, {out, y1, h.z}, {out, y1, -h.z}, size.z / 2, 1, outwards);
      face(kerb, {in, y0, h.z}, {in, y0, -h.z}, {in, y1, -h.z}, {in, y1, h.z}, size.z / 2, 1, outwards * -1.0f);
    }
  }
  // The course only receives: the renderer fits its one shadow map round the vehicles and riders.
  Model model = m.Take();
  model.castShadows = false;
  return model;
}

// Takes x as the diameter and y as the height and ignores z. The pitch of 90 degrees stands the
// builder's z axis upright, and the post is centred on the origin like the boxes from Piece.
Model Post(Vec3 size) {
  ModelMaker m;
  m.Part("stripes", Color::White(), false, 1).Cylinder({{}, Quat::Euler(90, 0, 0)}, size.x / 2, size.y, 12);
  Model model = m.Take();
  model.castShadows = false;
  return model;
}

Model Coin() {
  ModelMaker m;
  m.Part("gold", {1.0f, 0.8f, 0.2f, 1}, false, 0.5f).Cylinder({{}, {}}, 0.5f, 0.12f, 24);
  // The ring's tube is 0.14 thick against the disc's 0.12, so the rim stands 1 cm proud of each
  // face. Its different tint puts it in a second section.
  m.Part("gold", {1.0f, 0.9f, 0.45f, 1}, false, 0.5f).Torus({{}, {}}, 0.44f, 0.07f, 24, 6);
  Model model = m.Take();
  model.castShadows = false;
  return model;
}

Model Tree(int variant) {
  ModelMaker m;
  // The remainder by 3 sets the height (5, 7.5 or 10) and odd or even sets the shape, so counting
  // up from 0 gives six different trees before they repeat. Variant 4 is 7.5 tall with cones.
  const float h = 5 + 2.5f * static_cast<float>(variant % 3);
  m.Part("bark", {0.45f, 0.32f, 0.22f, 1}, false, 1).Bar({0, 0, 0}, {0, h * 0.45f, 0}, 0.22f, 6);
  auto leaves = m.Part("leaves", variant % 2 ? Color{0.35f, 0.6f, 0.3f, 1} : Color{0.25f, 0.5f, 0.28f, 1}, false, 2);
  if (variant % 2 == 0) {
    // The tiers step up by 0.22 of the height but are each 0.4 tall, so they overlap, while their
    // radii shrink from 2.2 to 1.65 to 1.1.
    for (int i = 0; i < 3; ++i)
      leaves.Cone({{0, h * (0.25f + 0.22f * static_cast<float>(i)), 0}, {}}, 2.2f - 0.55f * static_cast<float>(i),
                  h * 0.4f, 8);
  } else {
    // The crown spans 0.3 to 1.0 of the height and the trunk stops at 0.45, so the trunk's end is
    // hidden inside it.
    leaves.Ellipsoid({{0, h * 0.65f, 0}, {}}, {2.2f, h * 0.35f, 2.2f}, 8);
  }
  return m.Take();
}

Model Rock() {
  ModelMaker m;
  auto r = m.Part("rock", {0.6f, 0.58f, 0.55f, 1}, false, 1);
  // The main boulder's centre is 0.3 up with a vertical radius of 0.8, so its lower part is sunk
  // below y = 0 and no gap shows beneath it.
  r.Ellipsoid({{0, 0.3f, 0}, Quat::Euler(10, 30, 5)}, {1.2f, 0.8f, 0.9f}, 6);
  r.Ellipsoid({{0.7f, 0.2f, 0.3f}, Quat::Euler(-5, 70, 10)}, {0.6f, 0.5f, 0.5f}, 5);
  return m.Take();
}

Model Hill(bool snow) {
  ModelMaker m;
  // A sphere of radius 1 about the origin, so the real size has to come from the scale it is
  // placed with, and the lower half lies below the origin.
  m.Part("grass", {0.75f, 0.85f, 0.7f, 1}, false, 12).Ellipsoid({{}, {}}, {1, 1, 1}, 16);
  if (snow) m.Part("rock", {0.9f, 0.9f, 0.92f, 1}, false, 8).Cone({{0, 0.55f, 0}, {}}, 0.45f, 0.5f, 12);
  Model model = m.Take();
  model.castShadows = false;
  return model;
}

Model Building(int variant) {
  ModelMaker m;
  const std::array<Color, 4> tints{
      {{0.8f, 0.78f, 0.72f, 1}, {0.6f, 0.66f, 0.75f, 1}, {0.75f, 0.6f, 0.5f, 1}, {0.9f, 0.9f, 0.9f, 1}}};
  // A unit box with its base on y = 0, so scaling it in y grows it upward from the ground. The
  // cast to an unsigned type before the remainder keeps the index in range for negative variants
  // too: -1 picks the last tint.
  m.Part("windows", tints[static_cast<size_t>(variant) % tints.size()], false, 1).Box({{0, 0.5f, 0}, {}}, {1, 1, 1});
  Model model = m.Take();
  model.castShadows = false;
  return model;
}

// A grandstand a unit wide, deep and high: tiers of seats climbing away from its front (-z), a back wall.
Model Stand() {
  ModelMaker m;
  constexpr int kTiers = 5;
  const std::array<Color, 3> seats{{{0.85f, 0.2f, 0.15f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.15f, 0.35f, 0.8f, 1}}};
  for (int i = 0; i < kTiers; ++i) {
    const float h = 0.7f * static_cast<float>(i + 1) / kTiers, d = 1.0f / kTiers;
    const float z = -0.5f + d * (static_cast<float>(i) + 0.5f);
    m.Part("concrete", Color::White(), false, 0.2f).Box({{0, h / 2, z}, {}}, {1, h, d});
    m.Part("paint", seats[static_cast<size_t>(i) % seats.size()], false, 0.2f)
        .Box({{0, h + 0.02f, z - d * 0.2f}, {}}, {0.98f, 0.04f, d * 0.4f});
  }
  m.Part("concrete", Color::White(), false, 0.2f).Box({{0, 0.5f, 0.48f}, {}}, {1, 1, 0.04f});
  Model model = m.Take();
  model.castShadows = false;
  return model;
}

Model Ground(std::string_view surface) {
  ModelMaker m;
  // Tiled, so that texture shadows fall on it, and textured every 6 m.
  auto g = m.Part(std::string(surface), Color::White(), false, 1);
  constexpr int kTiles = 40;
  constexpr float kSize = 4000, kRepeat = 6;
  for (int j = 0; j < kTiles; ++j)
    for (int i = 0; i < kTiles; ++i) {
      // The tiles are 100 m squares, the first starting at -2000 and the last ending at 2000, so
      // the plane is centred on the origin.
      const float x0 = kSize * (static_cast<float>(i) / kTiles - 0.5f), x1 = x0 + kSize / kTiles;
      const float z0 = kSize * (static_cast<float>(j) / kTiles - 0.5f), z1 = z0 + kSize / kTiles;
      // Texture coordinates come from the position on the whole plane, not from the tile. A tile
      // spans 100 / 6, about 16.67 repeats, so starting each one at 0 would show a seam at every
      // border. The corners run along z first, which is why z supplies u.
      g.Quad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, z0 / kRepeat, x0 / kRepeat, z1 / kRepeat,
             x1 / kRepeat);
    }
  Model model = m.Take();
  model.castShadows = false;
  return model;
}

}  // namespace

std::optional<Model> BuildNamedModel(std::string_view name) {
  auto after = [&](std::string_view prefix) -> std::optional<std::string_view> {
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    return name.substr(prefix.size());
  };
  auto number = [](std::string_view s) -> std::optional<int> {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
  };
  if (auto rest = after("bike/")) {
    if (auto n = number(*rest)) return BuildBikeModel(*n);
    return std::nullopt;
  }
  if (auto rest = after("car/")) {
    if (auto n = number(*rest)) return BuildCarModel(*n);
    return std::nullopt;
  }
  if (auto rest = after("carbody/")) {
    if (auto n = number(*rest)) return BuildCarModel(*n, false);
    return std::nullopt;
  }
  if (name == "carwheel") return BuildCarWheelModel();
  if (auto rest = after("rider/")) return BuildRiderPart(*rest);
  if (auto rest = after("piece/")) {
    const size_t slash = rest->find('/');
    Vec3 size;
    if (slash == std::string_view::npos || !ParseSize(rest->substr(slash + 1), size)) return std::nullopt;
    const std::string_view kind = rest->substr(0, slash);
    if (kind == "post") return Post(size);
    return Piece(kind, size);
  }
  if (auto rest = after("tree/")) {
    if (auto n = number(*rest)) return Tree(*n);
    return std::nullopt;
  }
  if (auto rest = after("building/")) {
    if (auto n = number(*rest)) return Building(*n);
    return std::nullopt;
  }
  if (auto rest = after("ground/")) return Ground(*rest);
  if (name == "coin") return Coin();
  if (name == "rock") return Rock();
  if (name == "stand") return Stand();
  if (name == "hill") return Hill(false);
  if (name == "mountain") return Hill(true);
  if (name == "none") return Model{};
  if (name == "opponent") return BuildOpponentModel();
  return std::nullopt;
}

}  // namespace airtime
