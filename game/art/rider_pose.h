#pragma once
// The rider: helmet, torso and limbs, posed each frame from the rider rig's
// grip weights and lean and the animator's state ("stunt1" to "stunt4",
// "Finish"). Joints are solved in the rider's own space: hands reach for the
// grips and feet for the pegs as firmly as the rig's weights say.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/art.h"

namespace airtime {

struct RiderState {
  std::string animation;  // the animator's current state
  float handsWeight = 1;
  float feetWeight = 1;
  float bodyPitch = 0;  // degrees forward
  float bodyRoll = 0;   // degrees into the turn
};

// Joint positions in the rider's space (the "Character" object: on the seat, front +z).
struct RiderJoints {
  engine::Vec3 hips, neck, head;
  engine::Vec3 shoulder[2], elbow[2], hand[2];  // left, right
  engine::Vec3 hip[2], knee[2], foot[2];
};

RiderJoints SolveRider(const RiderState& state);

// The parts at these joints, in world space through `rider` (the rider object's pose).
void PlaceRider(const RiderJoints& joints, engine::Vec3 riderPosition, engine::Quat riderRotation, engine::Color jacket,
                std::vector<engine::Placement>& out);

// "limb", "joint", "torso", "helmet", "boot"; empty for other names.
std::optional<engine::Model> BuildRiderPart(std::string_view part);
// A bike with a seated rider, in one model centred on its middle (a course's opponent box).
engine::Model BuildOpponentModel();

}  // namespace airtime
