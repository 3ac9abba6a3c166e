#include "game/scenes/scene_table.h"

#include "game/scenes/derby_scene.h"
#include "game/scenes/menu_scene.h"
#include "game/scenes/race_scene.h"
#include "game/scenes/start_scenes.h"
#include "game/scenes/stunt_scenes.h"
#include "game/scenes/viewer_scene.h"

namespace airtime {

void RegisterScenes(engine::World& world) {
  RegisterStartScenes(world);
  RegisterMenuScenes(world);
  RegisterStuntScenes(world);
  RegisterDerbyScene(world, kDerbyModeIndex);
  RegisterRaceScene(world);
  RegisterViewerScene(world);
}

}  // namespace airtime
