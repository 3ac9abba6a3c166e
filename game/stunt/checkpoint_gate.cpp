#include "game/stunt/checkpoint_gate.h"

#include <cmath>

namespace airtime {

namespace {
// The gate reaches from the road (the point stands a metre or so above it)
// to the head of a rider sitting up on a bump.
constexpr float kGateBelow = 3;
constexpr float kGateAbove = 4;
}  // namespace

bool PassesCheckpoint(const engine::GameObject& point, engine::Vec3 from, engine::Vec3 to, float reach) {
  const engine::Transform& t = point.transform();
  const engine::Vec3 p = t.position();
  // Every remaining point is asked every step and nearly all are neither in
  // reach nor crossed: a conservative reject without square roots, sure
  // enough that any move it lets through gets the exact answer below.
  const engine::Vec3 fromP = from - p, toP = to - p;
  if (toP.SqrLength() > 1.001f * reach * reach + 1e-6f) {
    // The road's direction at the point, unscaled: the horizontal part of
    // the rotation's forward column.
    const engine::Quat q = t.rotation();
    const float ax = 2 * (q.x * q.z + q.w * q.y), az = 1 - 2 * (q.x * q.x + q.y * q.y);
    const float slack = 1e-5f * (std::abs(fromP.x) + std::abs(fromP.z) + std::abs(toP.x) + std::abs(toP.z) + 1);
    if (fromP.x * ax + fromP.z * az >= slack || toP.x * ax + toP.z * az < -slack) return false;
  }
  if (engine::Distance(to, p) <= reach) return true;
  if (engine::Distance(from, to) > kCheckpointTeleportMetres) return false;
  engine::Vec3 along = t.rotation() * engine::Vec3::Forward();
  along.y = 0;
  if (along.Length() < 1e-4f) return false;
  along = along.Normalized();
  const float before = engine::Dot(from - p, along);
  const float after = engine::Dot(to - p, along);
  if (!(before < 0 && after >= 0)) return false;
  const engine::Vec3 at = from + (to - from) * (-before / (after - before));
  const engine::Vec3 across = engine::Cross(engine::Vec3::Up(), along);
  const auto* gate = point.GetComponent<CheckpointGate>();
  const float half = gate ? gate->halfWidth : reach;
  const float rise = at.y - p.y;
  return std::abs(engine::Dot(at - p, across)) <= half && rise >= -kGateBelow && rise <= kGateAbove;
}

}  // namespace airtime
