#pragma once
// A finish zone that fails the level when an opponent reaches it.

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace airtime {

class IngameManager;

class FinishAI : public engine::Component {
 public:
  engine::Handle<IngameManager> manager;

  void Start() override;
  void OnTriggerEnter(engine::Component& otherCollider) override;
};

}  // namespace airtime
