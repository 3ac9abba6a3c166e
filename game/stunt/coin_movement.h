#pragma once
// The coin icon that flies to the coin counter ("Coins") and disappears there.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace airtime {

class CoinMovement : public engine::Component {
 public:
  static constexpr float kFlightSeconds = 1;

  engine::Handle<engine::GameObject> counter;

  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace airtime
