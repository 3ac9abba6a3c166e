#pragma once
// A path point's gate across the road. A rider passes a checkpoint when it
// comes within its reach of the point or crosses the gate: the upright plane
// through the point, facing along the road, anywhere across the road's width
// and no higher than a rider on the road reaches. A jump flown high over the
// gate does not count; the next point it lands by counts for both.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace airtime {

class CheckpointGate : public engine::Component {
 public:
  // Half the road's width at the point.
  float halfWidth = 4;
};

// A move from `from` to `to` passes the checkpoint at `point` (its forward
// axis along the road): ends within `reach` of it, or crosses its gate going
// forward. A point without a CheckpointGate has a gate `reach` wide each side.
bool PassesCheckpoint(const engine::GameObject& point, engine::Vec3 from, engine::Vec3 to, float reach);

// A move longer than this in one frame was a respawn, not a ride through gates.
inline constexpr float kCheckpointTeleportMetres = 10;

}  // namespace airtime
