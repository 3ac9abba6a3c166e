/*
 * A stored flag tells the first start from later ones, which switch the listed animators off.
 */
#include "game/menu/button_anim_handler.h"

#include "engine/core/world.h"
#include "engine/store/progress_store.h"
#include "engine/ui/animator.h"
#include "game/progress/progress_keys.h"

namespace airtime {

void ButtonAnimHandler::Start() {
  auto* store = world().GetService<engine::ProgressStore>();
  // Without a store the animators are left as they are.
  if (!store) return;
  if (store->GetInt(kAnimonce) != 1) {
    store->SetInt(kAnimonce, 1);
    return;
  }
  for (auto& o : animOnce)
    if (o)
      if (auto* animator = o->GetComponent<engine::Animator>()) animator->SetEnabled(false);
}

}  // namespace airtime
