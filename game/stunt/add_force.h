#pragma once
// Settings of a "force" zone: the push a bike gets once on entry.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace airtime {

class AddForce : public engine::Component {
 public:
  // Acceleration relative to the bike's axes, independent of its mass.
  engine::Vec3 force;
};

}  // namespace airtime
