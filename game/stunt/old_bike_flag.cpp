#include "game/stunt/old_bike_flag.h"

#include <memory>

#include "engine/core/world.h"

namespace airtime {

OldBikeFlag& OldBikeFlag::Of(engine::World& world) {
  if (OldBikeFlag* flag = world.GetService<OldBikeFlag>()) return *flag;
  return world.AddService(std::make_unique<OldBikeFlag>());
}

}  // namespace airtime
