#pragma once
// Tweens and delayed calls on scaled game time, as a world service.
//
// Each frame, after the components' Updates, every tween advances by the
// frame's scaled deltaTime: nothing moves at time scale 0. A tween made
// during a frame first advances on the next frame, so a 1 s tween or delayed
// call made in frame N ends in frame N + 60 at 60 frames per second, the same
// frame as a call scheduled by name. Start values are read when the tween
// starts (its first frame after the delay); the last frame lands exactly on
// the target. Tweens of a transform are owned by its object and end silently
// when it is destroyed; tweens without an owner end at a scene unload.
// The default ease is Linear.

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/core/fwd.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace engine {

namespace detail {
class TweenRegistry;
}

class TweenSystem final : public WorldSystem {
 public:
  explicit TweenSystem(World& world);
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // The world's tween system, installed on first use.
  static TweenSystem& Of(World& world);

  // World position to `to`.
  Tween Move(Transform& target, Vec3 to, float duration);
  // Local position to `to`.
  Tween LocalMove(Transform& target, Vec3 to, float duration);
  // World rotation to `to`, the shortest way.
  Tween Rotate(Transform& target, Quat to, float duration);
  Tween Rotate(Transform& target, Vec3 eulerTo, float duration) {
    return Rotate(target, Quat::Euler(eulerTo), duration);
  }
  // Local rotation to `to`, the shortest way.
  Tween LocalRotate(Transform& target, Quat to, float duration);
  // Local Euler angles, literally: from the angles the rotation reports at the
  // start (each in [0, 360)) to `eulerTo`, component by component, unwrapped;
  // each frame writes Quat::Euler of the interpolated angles.
  // With `headingNearStart`, the Y target is offset by the whole turns
  // nearest the start heading, so a heading a hair left of 0 (355) goes to 360,
  // not the long way round to 0; X and Z stay literal.
  Tween LocalRotateLiteral(Transform& target, Vec3 eulerTo, float duration, bool headingNearStart = false);
  // Runs `call` after `seconds` of scaled time; with an owner, not once it is destroyed.
  Tween DelayedCall(float seconds, std::function<void()> call, Handle<Object> owner = {});
  // Calls `onValue` with the eased progress 0..1 each frame (1 on the last).
  Tween Value(float duration, std::function<void(float eased)> onValue, Handle<Object> owner = {});

  // Ends every tween owned by `owner` (a transform's tweens: its GameObject); how many ended.
  int Kill(const Object& owner, bool complete = false);
  void KillAll(bool complete = false);
  bool IsTweening(const Object& owner) const;
  // Tweens and delayed calls still running.
  size_t PlayingCount() const;

  void Update(float dt) override;
  void BeforeSceneUnload() override;

 private:
  Tween Add(const char* kind, Handle<Object> owner, float duration, std::function<void(float, bool)> apply);

  World& world_;
  std::shared_ptr<detail::TweenRegistry> registry_;
};

}  // namespace engine
