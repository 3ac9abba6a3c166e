#pragma once
// A particle effect on a scene object; it plays while the object is active
// and enabled and starts afresh each time the game switches it on.

#include "engine/core/component.h"

namespace engine {

enum class ParticleKind { kBoost, kCompletion, kSmoke, kFire, kBlast, kCoins };

class ParticleEffect : public Component {
 public:
  ParticleKind kind = ParticleKind::kSmoke;
  float scale = 1.0f;  // size of the effect; 1 suits a bike
};

}  // namespace engine
