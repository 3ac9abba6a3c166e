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
