/*
 * Poses the rider and supplies the meshes to draw him with. SolveRider turns an animation state
 * and grip weights into joint positions in the rider's own space, PlaceRider turns those into
 * placements of named parts in the world, and BuildRiderPart makes the part each name refers to.
 * BuildOpponentModel runs all three once and bakes the result into a bike model. The scales
 * PlaceRider writes rely on the unit sizes BuildRiderPart uses.
 */
#include "game/art/rider_pose.h"

#include <algorithm>
#include <cmath>

#include "game/art/mesh_builder.h"
#include "game/art/models.h"

namespace airtime {

namespace {

using engine::Color;
using engine::Quat;
using engine::Vec3;

constexpr float kUpperArm = 0.3f, kForearm = 0.3f, kThigh = 0.42f, kShin = 0.44f;
// The bike's grips and pegs as the rider object sees them (it sits 0.9 m up, 0.1 m back).
constexpr Vec3 kGrip{0.32f, 0.24f, 0.46f};
// Adding the rider's offset of 0.9 up and 0.1 back gives (0.17, 0.42, -0.1), which lies on the
// foot pegs in BuildBikeModel. Moving the pegs there means changing this too.
constexpr Vec3 kPeg{0.17f, -0.48f, 0.0f};

// The middle joint of a two-bone chain from a to b, bending toward `bend`.
Vec3 Bend(Vec3 a, Vec3 b, float l1, float l2, Vec3 bend) {
  Vec3 d = b - a;
  // Keeps the triangle solvable: never zero, and just short of a straight limb. The end b itself
  // is not moved.
  float len = std::clamp(d.Length(), 1e-3f, l1 + l2 - 1e-3f);
  Vec3 dir = d.Normalized();
  // The law of cosines gives how far along the line the joint lies, and Pythagoras how far off it.
  // With both bones 0.3 and the ends 0.4 apart, along is 0.2 and out about 0.224.
  float along = (len * len + l1 * l1 - l2 * l2) / (2 * len);
  float out = std::sqrt(std::max(0.0f, l1 * l1 - along * along));
  Vec3 side = bend - dir * engine::Dot(bend, dir);
  // A bend hint parallel to the limb leaves no sideways part to normalise, so up stands in.
  if (side.SqrLength() < 1e-6f) side = Vec3::Up();
  return a + dir * along + side.Normalized() * out;
}

// Where a limb's end goes when it lets go, for each trick.
struct FreePose {
  Vec3 hand[2];
  Vec3 foot[2];
  float lean;  // extra forward lean, degrees
};

FreePose FreeFor(std::string_view animation) {
  const Vec3 gl{-kGrip.x, kGrip.y, kGrip.z}, gr = kGrip, pl{-kPeg.x, kPeg.y, kPeg.z}, pr = kPeg;
  if (animation == "stunt1") return {{gl, gr}, {{-0.2f, 0.1f, -0.95f}, {0.2f, 0.15f, -0.95f}}, 35};  // legs flung back
  if (animation == "stunt2") return {{{-0.75f, 0.55f, 0.05f}, {0.75f, 0.55f, 0.05f}}, {pl, pr}, -10};  // no hands
  if (animation == "stunt3") return {{gl, gr}, {{-0.75f, -0.1f, 0.15f}, {0.75f, -0.1f, 0.15f}}, 10};   // legs out
  if (animation == "stunt4")
    return {{gl, {0.25f, 1.05f, 0.0f}}, {pl, {0.6f, -0.25f, -0.3f}}, -15};                         // one hand, one foot
  if (animation == "Finish") return {{{-0.3f, 1.0f, 0.15f}, {0.3f, 1.0f, 0.15f}}, {pl, pr}, -25};  // arms up
  return {{{-0.4f, 0.1f, 0.15f}, {0.4f, 0.1f, 0.15f}}, {pl, pr}, 0};
}

// Has to list the same names that FreeFor handles. A pose missing here would be blended with the
// grips by weight instead of being used outright.
bool IsTrick(std::string_view a) {
  return a == "stunt1" || a == "stunt2" || a == "stunt3" || a == "stunt4" || a == "Finish";
}

}  // namespace

RiderJoints SolveRider(const RiderState& s) {
  const FreePose free = FreeFor(s.animation);
  const bool trick = IsTrick(s.animation);
  RiderJoints j;
  // The hips are the fixed root and do not turn with the lean. Neck, head and shoulders swing
  // about them, then hands and feet are chosen, and elbows and knees come last because Bend needs
  // both ends.
  j.hips = {0, 0.1f, -0.22f};
  const Quat lean =
      Quat::Euler(28 + free.lean + std::clamp(s.bodyPitch, -40.0f, 40.0f), 0, -std::clamp(s.bodyRoll, -40.0f, 40.0f));
  j.neck = j.hips + lean * Vec3{0, 0.56f, 0};
  j.head = j.hips + lean * Vec3{0, 0.74f, 0.02f};
  const Vec3 grip[2] = {{-kGrip.x, kGrip.y, kGrip.z}, kGrip};
  const Vec3 peg[2] = {{-kPeg.x, kPeg.y, kPeg.z}, kPeg};
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    j.shoulder[i] = j.neck + lean * Vec3{0.19f * side, -0.05f, 0};
    // A trick's own pose wins over the rig's grip; otherwise the rig's weight blends hand and bar.
    const Vec3 handTarget =
        trick ? free.hand[i] : engine::Lerp(free.hand[i], grip[i], std::clamp(s.handsWeight, 0.0f, 1.0f));
    const Vec3 footTarget =
        trick ? free.foot[i] : engine::Lerp(free.foot[i], peg[i], std::clamp(s.feetWeight, 0.0f, 1.0f));
    j.hand[i] = handTarget;
    j.elbow[i] = Bend(j.shoulder[i], j.hand[i], kUpperArm, kForearm, {side, -0.6f, -0.4f});
    j.hip[i] = j.hips + Vec3{0.11f * side, 0, 0};
    j.foot[i] = footTarget;
    // The hint sends knees forward and a little outward, while the elbows above go outward, down
    // and back.
    j.knee[i] = Bend(j.hip[i], j.foot[i], kThigh, kShin, {0.35f * side, 0.2f, 1});
  }
  return j;
}

void PlaceRider(const RiderJoints& j, Vec3 at, Quat rot, Color jacket, std::vector<engine::Placement>& out) {
  auto world = [&](Vec3 p) { return at + rot * p; };
  // Draws a bone from a to b plus a ball at b to round the joint. The part is one unit long with
  // radius 1, so r and len act directly as its scale. A bone of almost no length is skipped, as it
  // has no direction to look along.
  auto limb = [&](Vec3 a, Vec3 b, float r, Color c) {
    Vec3 d = b - a;
    float len = d.Length();
    if (len < 1e-4f) return;
    // Within about 18 degrees of vertical, up is too close to the bone's direction to fix its
    // roll, so z takes its place.
    Vec3 up = std::abs(d.y) > 0.95f * len ? Vec3{0, 0, 1} : Vec3::Up();
    out.push_back({"rider/limb", world(a), rot * Quat::LookRotation(d, up), {r, r, len}, c});
    out.push_back({"rider/joint", world(b), rot, {r, r, r}, c});
  };
  const Color pants{0.15f, 0.16f, 0.2f, 1}, gloves{0.1f, 0.1f, 0.1f, 1};
  const Vec3 spine = j.neck - j.hips;
  out.push_back({"rider/torso", world(j.hips),
                 rot * Quat::LookRotation(Vec3{0, 0, 1} - spine * engine::Dot({0, 0, 1}, spine.Normalized()), spine),
                 Vec3::One(), jacket});
  out.push_back(
      {"rider/helmet", world(j.head), rot * Quat::LookRotation(Vec3{0, -0.25f, 1}, spine), Vec3::One(), jacket});
  for (int i = 0; i < 2; ++i) {
    limb(j.shoulder[i], j.elbow[i], 0.055f, jacket);
    limb(j.elbow[i], j.hand[i], 0.045f, jacket);
    out.push_back({"rider/joint", world(j.hand[i]), rot, {0.055f, 0.055f, 0.055f}, gloves});
    limb(j.hip[i], j.knee[i], 0.075f, pants);
    limb(j.knee[i], j.foot[i], 0.06f, pants);
    out.push_back({"rider/boot", world(j.foot[i]), rot, Vec3::One(), gloves});
  }
}

std::optional<engine::Model> BuildRiderPart(std::string_view part) {
  engine::Model model;
  // The returned reference points into a vector, so the next call may invalidate it. Finish one
  // section's mesh before asking for another, as the torso does.
  auto section = [&](std::string surface, bool paint, Color tint = Color::White()) -> engine::MeshData& {
    model.sections.push_back({std::move(surface), tint, paint, false, {}});
    return model.sections.back().mesh;
  };
  if (part == "limb") {
    // Centred at z = 0.5, so the limb runs from 0 to 1 and scaling stretches it away from its
    // starting joint.
    MeshBuilder(section("cloth", true), 0.3f).Cylinder({{0, 0, 0.5f}, {}}, 1, 1, 8, false);
  } else if (part == "joint") {
    MeshBuilder(section("cloth", true), 0.3f).Ellipsoid({{}, {}}, {1, 1, 1}, 8);
  } else if (part == "torso") {
    MeshBuilder b(section("cloth", true), 0.3f);
    b.Ellipsoid({{0, 0.3f, 0}, {}}, {0.19f, 0.3f, 0.12f}, 10);
    MeshBuilder(section("cloth", false, {0.92f, 0.92f, 0.92f, 1}), 0.3f)
        .Box({{0, 0.32f, -0.1f}, {}}, {0.2f, 0.22f, 0.04f});  // the back number
  } else if (part == "helmet") {
    MeshBuilder(section("paint", true), 0.3f).Ellipsoid({{}, {}}, {0.15f, 0.15f, 0.16f}, 14);
    MeshBuilder(section("glass", false, {0.08f, 0.1f, 0.14f, 1}), 0.3f)
        .Ellipsoid({{0, 0.01f, 0.1f}, {}}, {0.12f, 0.06f, 0.07f}, 10);
  } else if (part == "boot") {
    MeshBuilder(section("leather", false, {0.1f, 0.1f, 0.1f, 1}), 0.3f)
        .Box({{0, -0.02f, 0.05f}, {}}, {0.1f, 0.12f, 0.24f});
  } else {
    return std::nullopt;
  }
  model.castShadows = true;
  return model;
}

engine::Model BuildOpponentModel() {
  engine::Model model = BuildBikeModel(1);
  std::vector<engine::Placement> parts;
  const Vec3 riderAt{0, 0.9f, -0.1f};
  PlaceRider(SolveRider({}), riderAt, {}, {0.85f, 0.15f, 0.15f, 1}, parts);
  for (const engine::Placement& p : parts) {
    // Drops the six characters of "rider/", leaving the part's name.
    std::optional<engine::Model> part = BuildRiderPart(p.model.substr(6));
    if (!part) continue;
    for (engine::ModelSection& s : part->sections) {
      for (size_t i = 0; i < s.mesh.positions.size(); ++i) {
        s.mesh.positions[i] = p.position + p.rotation * engine::Scale(s.mesh.positions[i], p.scale);
        const Vec3 n = s.mesh.normals[i];
        // Normals are divided by the scale, not multiplied, so they stay square to the surface of
        // a stretched limb. This needs every scale to be non-zero, which the skipped short bones
        // in PlaceRider ensure.
        s.mesh.normals[i] = (p.rotation * Vec3{n.x / p.scale.x, n.y / p.scale.y, n.z / p.scale.z}).Normalized();
      }
      // Fixes the jacket colour in the section and clears the flag, so paint given to the whole
      // model no longer reaches the rider, only the bike's panels.
      if (s.paint) s.tint = p.paint;
      s.paint = false;
      model.sections.push_back(std::move(s));
    }
  }
  // The course's box is centred on the rider's middle: drop the model to its floor.
  for (engine::ModelSection& s : model.sections)
    for (Vec3& p : s.mesh.positions) p.y -= 0.7f;
  return model;
}

}  // namespace airtime
