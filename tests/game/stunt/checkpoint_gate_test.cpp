#include "game/stunt/checkpoint_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "engine/core/world.h"

namespace airtime::test {
namespace {

using engine::Quat;
using engine::Vec3;

// The gate rule in doubles, straight from its statement, with how far the
// move is from flipping the answer (so cases on a border can be left out).
struct Rule {
  bool passes = false;
  double margin = 0;
};

Rule GateRule(Vec3 point, Quat rotation, float half, Vec3 from, Vec3 to, float reach) {
  auto d = [](Vec3 v, Vec3 p) {
    return std::array<double, 3>{double{v.x} - p.x, double{v.y} - p.y, double{v.z} - p.z};
  };
  const auto a = d(from, point), b = d(to, point);
  const double toDist = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  if (toDist <= reach) return {true, reach - toDist};
  double margin = toDist - reach;
  const double mx = a[0] - b[0], my = a[1] - b[1], mz = a[2] - b[2];
  const double move = std::sqrt(mx * mx + my * my + mz * mz);
  if (move > kCheckpointTeleportMetres) return {false, std::min(margin, move - kCheckpointTeleportMetres)};
  margin = std::min(margin, kCheckpointTeleportMetres - move);
  const double qx = rotation.x, qy = rotation.y, qz = rotation.z, qw = rotation.w;
  double ax = 2 * (qx * qz + qw * qy), az = 1 - 2 * (qx * qx + qy * qy);
  const double len = std::hypot(ax, az);
  ax /= len;
  az /= len;
  const double before = a[0] * ax + a[2] * az, after = b[0] * ax + b[2] * az;
  margin = std::min({margin, std::abs(before), std::abs(after)});
  if (!(before < 0 && after >= 0)) return {false, margin};
  const double t = -before / (after - before);
  const double atX = a[0] + (b[0] - a[0]) * t, atY = a[1] + (b[1] - a[1]) * t, atZ = a[2] + (b[2] - a[2]) * t;
  const double across = std::abs(atX * az - atZ * ax);
  margin = std::min({margin, std::abs(across - half), std::abs(atY + 3), std::abs(atY - 4)});
  return {across <= half && atY >= -3 && atY <= 4, margin};
}

// Seeded moves around gates of every heading, some tilted with the road,
// most of them near the gate: the quick rejection of far points must never
// turn away a move the rule lets through, nor let through one it turns away.
TEST(CheckpointGate, EveryMoveIsJudgedByTheGateRule) {
  engine::World world;
  engine::GameObject& point = world.CreateObject("Point");
  auto& gate = point.AddComponent<CheckpointGate>();
  std::mt19937 rng(24);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  int passes = 0, judged = 0;
  for (int i = 0; i < 200000; ++i) {
    const Vec3 at{uniform(-500, 500), uniform(-50, 50), uniform(-500, 500)};
    const float pitch = i % 3 == 0 ? uniform(-30, 30) : 0.0f;
    const float heading = uniform(0, 360);
    const float roll = i % 5 == 0 ? uniform(-10, 10) : 0.0f;
    const Quat rotation = Quat::Euler(pitch, heading, roll);
    point.transform().SetPositionAndRotation(at, rotation);
    gate.halfWidth = uniform(1, 12);
    const float reach = i % 7 == 0 ? 0.0f : uniform(0.5f, 6);
    // Near the gate (within its width and height), at times far off or a respawn's jump.
    const float spread = i % 11 == 0 ? 60.0f : gate.halfWidth + 5;
    const Vec3 from = at + Vec3{uniform(-spread, spread), uniform(-6, 6), uniform(-spread, spread)};
    const float step = i % 13 == 0 ? 15.0f : 6.0f;
    const Vec3 to = from + Vec3{uniform(-step, step), uniform(-2, 2), uniform(-step, step)};
    const Rule rule =
        GateRule(point.transform().position(), point.transform().rotation(), gate.halfWidth, from, to, reach);
    if (rule.margin < 1e-3) continue;
    ++judged;
    passes += rule.passes;
    ASSERT_EQ(PassesCheckpoint(point, from, to, reach), rule.passes)
        << "case " << i << " from " << engine::ToString(from) << " to " << engine::ToString(to) << " gate at "
        << engine::ToString(at) << " half " << gate.halfWidth << " reach " << reach;
  }
  // The moves cover both answers, not one of them only.
  EXPECT_GT(passes, judged / 50);
  EXPECT_LT(passes, judged - judged / 50);
}

}  // namespace
}  // namespace airtime::test
