#pragma once
// How the rider holds on: hands on the handlebar, feet on the pegs. The
// renderer poses the rider from these; trick animations clear them.

#include "engine/core/component.h"

namespace engine {

class BikeAnimationRig : public Component {
 public:
  bool useHands = true;
  bool useFoot = true;
};

}  // namespace engine
