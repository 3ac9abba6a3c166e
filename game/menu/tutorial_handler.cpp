#include "game/menu/tutorial_handler.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/progress_store.h"
#include "engine/ui/animator.h"
#include "game/progress/progress_keys.h"

namespace airtime {

void TutorialHandler::Start() {
  if (auto* store = world().GetService<engine::ProgressStore>()) store->SetInt(kShowTutorial, 1);
  gameObject().SetActive(false);
  for (auto& o : tutorialObjects)
    if (o) o->SetActive(false);
  if (hintsTextView) hintsTextView->SetEnabled(false);
}

void TutorialHandler::showTutorial() {
  StartRoutine(ButtonAnimation());
  for (auto& o : tutorialObjects)
    if (o) o->SetActive(false);
  if (index < 0 || static_cast<size_t>(index) >= tutorialObjects.size()) {
    gameObject().SetActive(false);
    return;
  }
  if (auto& o = tutorialObjects[static_cast<size_t>(index)]) o->SetActive(true);
  if (hintsTextView) {
    if (static_cast<size_t>(index) < hintsString.size()) {
      hintsTextView->text = hintsString[static_cast<size_t>(index)];
    } else {
      engine::LogError("TutorialHandler on '{}': step {} has no hint text ({} texts for {} steps)", name(), index,
                       hintsString.size(), tutorialObjects.size());
      hintsTextView->text.clear();
    }
    hintsTextView->SetEnabled(true);
  }
  ++index;
  if (nextCaption) nextCaption->text = static_cast<size_t>(index) >= tutorialObjects.size() ? "Done" : "Next";
}

// Pulses the animator's bool: true for 0.05 s, then false, so the next step can raise it again.
engine::Routine TutorialHandler::ButtonAnimation() {
  engine::Animator* animator = hintsTextView ? hintsTextView->GetComponent<engine::Animator>() : nullptr;
  if (!animator) co_return;
  animator->SetBool("animate", true);
  co_await engine::WaitSeconds{0.05f};
  // The label may have gone while we waited.
  if (hintsTextView)
    if (auto* a = hintsTextView->GetComponent<engine::Animator>()) a->SetBool("animate", false);
}

}  // namespace airtime
