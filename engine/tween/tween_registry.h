#pragma once
// Internal to the tween module: the live tweens, shared between the system
// and the Tween handles (which hold it weakly, so they never dangle).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/fwd.h"
#include "engine/core/handle.h"
#include "engine/tween/ease.h"

namespace engine::detail {

struct TweenState {
  uint64_t id = 0;
  const char* kind = "";
  Handle<Object> owner;
  Handle<GameObject> ownerObject;  // the owner, or the object its component sits on
  bool owned = false;              // an owned tween dies with its owner
  float duration = 0;
  float delay = 0;
  Ease ease = Ease::Linear;
  double elapsed = 0;  // scaled seconds since the tween's first frame, delay included
  uint64_t createdFrame = 0;
  bool started = false;
  bool dead = false;
  // With `begin`, reads the start values first; then writes the eased progress (1 lands on the target).
  std::function<void(float eased, bool begin)> apply;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
};

class TweenRegistry {
 public:
  std::vector<std::unique_ptr<TweenState>> tweens;
  uint64_t nextId = 1;

  // The live tween with that id, or null.
  TweenState* Find(uint64_t id) const;
  // True if the tween had an owner that is destroyed or queued for destruction.
  static bool OwnerGone(const TweenState& t);
  // Writes eased progress `eased`, reading the start values on the first write.
  void Apply(TweenState& t, float eased);
  // Ends a tween once; with `complete` it lands on its target and runs OnComplete first.
  void Finish(TweenState& t, bool complete);
  // Drops ended tweens (never while the list is being walked).
  void Compact();

 private:
  void Run(TweenState& t, const std::function<void()>& call, const char* hook);
};

// The owner's name for log lines.
std::string OwnerName(const TweenState& t);

}  // namespace engine::detail
