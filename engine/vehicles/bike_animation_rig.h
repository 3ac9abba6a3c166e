#pragma once
// How the rider holds on: hands on the handlebar, feet on the pegs. The
// renderer poses the rider from these; trick animations clear them. The rig
// blends its weights toward the flags, leans the rider with the bike's
// steering and the rider's lean, and lets go of the bike when it crashes.

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {

class BikeController;

class BikeAnimationRig : public Component {
 public:
  bool useHands = true;
  bool useFoot = true;
  // The bike the rider sits on; found in the parents when empty.
  Handle<BikeController> bike;
  // Seconds to blend hands and feet on or off.
  float blendTime = 0.2f;
  float maxBodyLeanDegrees = 25;

  // 0..1: how firmly the hands hold the bar and the feet stand on the pegs.
  float handsWeight() const { return handsWeight_; }
  float feetWeight() const { return feetWeight_; }
  // Rider's upper body: forward (+) or back (-), and into the turn (+ right), degrees.
  float bodyPitch() const { return bodyPitch_; }
  float bodyRoll() const { return bodyRoll_; }
  // The rider has let go: the bike crashed.
  bool fallen() const { return fallen_; }

  void Start() override;
  void LateUpdate() override;

 private:
  float handsWeight_ = 1;
  float feetWeight_ = 1;
  float bodyPitch_ = 0;
  float bodyRoll_ = 0;
  bool fallen_ = false;
};

}  // namespace engine
