#pragma once
// Stand-ins for scenes whose real content is still being built: a start
// scene that moves on to the menu, and a menu that says it is a placeholder.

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

// Runs the first-run initialisation and shows the coin balance.
class PlaceholderMenu : public engine::Component {
 public:
  void Start() override;
  void Quit();
};

void BuildStartScene(engine::World& world);
void BuildPlaceholderMenu(engine::World& world);

}  // namespace airtime
