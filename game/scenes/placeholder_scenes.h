#pragma once
// The start scene until the splash is built: it holds the ad manager and
// moves on to the menu after a moment.

#include "engine/core/world.h"

namespace airtime {

// Loads "MainMenu" `delay` seconds after it starts, as the splash will.
class StartSceneLoader : public engine::Component {
 public:
  float delay = 1.0f;
  void Start() override;

 private:
  engine::Routine LoadMenuLater();
  std::shared_ptr<engine::AsyncOperation> load_;
};

void BuildStartScene(engine::World& world);

}  // namespace airtime
