/*
 * Sends a coin icon at constant speed to the "Coins" object and destroys it on arrival. Awake
 * finds the target, Start launches the tween and Update checks the remaining distance each frame.
 */
#include "game/stunt/coin_movement.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"

namespace airtime {

namespace {
// The engine's vector equality: closer than this counts as the same place.
constexpr float kSamePlace = 1e-5f;
}  // namespace

void CoinMovement::Awake() { counter = world().Find("Coins"); }

void CoinMovement::Start() {
  engine::GameObject* target = counter.Get();
  if (!target) {
    engine::LogError("CoinMovement: no coin counter \"Coins\" to fly to; the coin goes after its flight time");
    // Without a target Update never detects an arrival, so the destroy is timed here.
    world().Destroy(gameObject(), kFlightSeconds);
    return;
  }
  engine::Vec3 to = target->transform().position();
  to.z = 0;
  engine::TweenSystem::Of(world()).Move(transform(), to, kFlightSeconds).SetEase(engine::Ease::Linear);
}

void CoinMovement::Update() {
  engine::GameObject* target = counter.Get();
  if (target && engine::Distance(transform().position(), target->transform().position()) < kSamePlace)
    world().Destroy(gameObject());
}

}  // namespace airtime
