#pragma once
// The finish trigger of a race level: counts the opponents that cross it and
// tells the race manager, when the player crosses, how many were ahead.

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace airtime {

class RaceModeIGM;

class FinishLine : public engine::Component {
 public:
  static constexpr const char* kPlayerTag = "Player";
  static constexpr const char* kOpponentTag = "opponent";

  engine::Handle<RaceModeIGM> GameMAnager;
  // Opponents crossed, offset by its start value; with the default 1 the player can never win.
  int position = 1;

  void Start() override;
  void OnTriggerEnter(engine::Component& otherCollider) override;
};

}  // namespace airtime
