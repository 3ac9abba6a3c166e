#pragma once
// Which scenes' runs are recorded (and ridden by a ghost), and how each tells its run's rider,
// level, checkpoints and result.

#include <string_view>

#include "engine/core/world.h"

namespace airtime {

// Watches the career, the racing set, free ride and the race; the first three and the race get ghosts,
// free ride (no finish to race to) does not.
void WatchRuns(engine::World& world);

// The store key that picks `scene`'s level ("CurrentLevel", ...); empty for a scene without levels.
std::string_view RunLevelKey(std::string_view scene);

}  // namespace airtime
