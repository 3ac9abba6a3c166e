#pragma once
// The sign a rider reads before a jump: from the path point before a kicker
// to its lip, whether the bike comes at it too fast, too slow or right for
// the landing the jump is built for (coasting up the kicker). A rider flat
// out at a kicker built for less is told to slow down before the lip.

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

namespace airtime {

struct TakeOff;

class JumpSpeedSign : public engine::Component {
 public:
  static constexpr const char* kSlowDown = "Jump ahead: slow down";
  static constexpr const char* kFaster = "Jump ahead: faster";
  static constexpr const char* kHold = "Jump ahead: hold this speed";
  // Within this of the speed the sign reads "hold" (m/s at the lip).
  static constexpr float kWindow = 0.8f;
  // The sign shows once the lip is this close (and the rider heads for the jump's stretch).
  static constexpr float kSightMetres = 70;

  // The label the sign writes and shows; hidden while no jump is ahead.
  engine::Handle<engine::Text> label;

  // The advice for `speed` (m/s) at `along` metres from the kicker's foot
  // (negative before it), leaving the lip coasting.
  static const char* Advice(const TakeOff& takeOff, float speed, float along, float gravity, float rolling,
                            float airDrag);

  void Update() override;
};

}  // namespace airtime
