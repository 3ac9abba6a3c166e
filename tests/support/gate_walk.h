#pragma once
// A bike carried through a course's checkpoint gates as a rider would pass
// them, anywhere across the road: for the checkpoint tests of both modes.

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "game/stunt/checkpoint_gate.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {

// A metre past the gate of `point`, `side` (-1 to 1) of the road's half width right of its centre.
inline engine::Vec3 BesideGate(const engine::GameObject& point, float side) {
  const engine::Transform& p = point.transform();
  const auto* gate = point.GetComponent<CheckpointGate>();
  const float half = gate ? gate->halfWidth : 0.0f;
  return p.position() + p.rotation() * engine::Vec3::Right() * (side * half) + p.rotation() * engine::Vec3::Forward();
}

// Carries `bike` in a straight line to `to`, 0.4 m a frame.
inline void CarryTo(SceneTestContext& game, engine::GameObject& bike, engine::Vec3 to) {
  const engine::Vec3 from = bike.transform().position();
  const int steps = std::max(1, static_cast<int>(engine::Distance(from, to) / 0.4f));
  for (int s = 1; s <= steps; ++s) {
    bike.transform().SetPosition(from + (to - from) * (static_cast<float>(s) / static_cast<float>(steps)));
    game.Frames(1);
  }
}

}  // namespace airtime::test
