#pragma once
// The derby car's autopilot (the scenario command `autopilot on`): it hunts
// the nearest AI car nose first, backs off after each hit for the next run-up,
// fetches the health pick-up when hurt, and keeps off the arena's edges.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/vehicles/drive_command.h"

namespace airtime {

class DerbyModeIGM;

// The drivable floor of the arena in play, on its root: a rectangle around `centre`.
class ArenaBounds : public engine::Component {
 public:
  engine::Vec3 centre;
  float halfWidth = 30;  // along x
  float halfDepth = 30;  // along z
  // Solid blocks and hazards on the floor, as circles (x, z, radius) to steer around.
  struct Obstacle {
    float x, z, radius;
  };
  std::vector<Obstacle> obstacles;

  // How far `p` is inside the floor's edge (negative outside).
  float Inside(engine::Vec3 p) const;
};

class DerbyAutopilot : public engine::Component, public engine::DriveBrain {
 public:
  static constexpr float kBackOffSeconds = 1.1f;
  static constexpr float kEdgeMargin = 5;  // m from the edge where it turns back in
  static constexpr int kFetchHealthBelow = 65;

  bool Decide(const engine::VehicleView& vehicle, engine::DriveCommand& out) override;

  // What it drives at now (empty when nothing is left to hunt).
  engine::GameObject* target() const { return target_.Get(); }
  bool backingOff() const { return backOff_ > 0; }

 private:
  engine::GameObject* PickTarget(engine::Vec3 from);
  // The arena in play, found once.
  const ArenaBounds* Bounds();

  engine::Handle<engine::GameObject> target_;
  engine::Handle<DerbyModeIGM> manager_;
  engine::Handle<ArenaBounds> bounds_;
  float backOff_ = 0;
  float blocked_ = 0;
  float backSteer_ = 0;
  float edgeStall_ = 0;
  float tailing_ = 0;
};

}  // namespace airtime
