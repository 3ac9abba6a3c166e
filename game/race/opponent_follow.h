#pragma once
// A trigger volume that rides along with one opponent and turns its body
// translucent while the player's bike is inside, so the player sees through
// a rival that shares the road. The materials are shared assets: every
// object using them changes too.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/material.h"

namespace airtime {

class OpponentFollow : public engine::Component {
 public:
  static constexpr float kFindDelay = 3.0f;
  static constexpr const char* kTransparentShader = "Transparent/Bumped Specular";
  static constexpr const char* kReflectiveShader = "Reflective/Bumped Specular";

  // The target's AiData materials, once found: the same shared materials, so
  // a change shows on every object that uses them.
  std::vector<engine::MaterialRef> opponentMaterial;

  // The first opponent AI driver of the scene becomes the target.
  void FindTarget();
  engine::GameObject* target() const { return target_.Get(); }

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Component& otherCollider) override;
  void OnTriggerExit(engine::Component& otherCollider) override;

 private:
  void SetShader(const char* shader);

  engine::Handle<engine::GameObject> target_;
};

}  // namespace airtime
