#pragma once
// Tells the player, on screen and over every scene, when progress is not
// being saved (a full disk, a read-only folder, a damaged store that could not
// be replaced): "ProgressNotSaved" with its label "ProgressNotSavedText",
// shown while some written value has not reached the store.

#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace airtime {

class SaveNotice final : public engine::WorldSystem {
 public:
  static constexpr const char* kText = "Progress is not being saved";

  explicit SaveNotice(engine::World& world) : world_(world) {}
  void Update(float dt) override;

 private:
  engine::World& world_;
  engine::Handle<engine::GameObject> notice_;
};

}  // namespace airtime
