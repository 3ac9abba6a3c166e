#pragma once
// Step-by-step tutorial hints: one scene object and one text per step.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"

namespace airtime {

class TutorialHandler : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> tutorialObjects;
  std::vector<std::string> hintsString;        // same order as tutorialObjects
  engine::Handle<engine::Text> hintsTextView;  // carries an animator with the bool "animate"
  int index = 0;                               // the next step to show
  engine::Handle<engine::Text> nextCaption;    // optional: the step button's label, "Done" on the last step

  // Writes "showTutorial" 1, then hides itself, every hint object and the hint label.
  void Start() override;
  // Shows the next step, or hides the tutorial after the last one.
  void showTutorial();

 private:
  engine::Routine ButtonAnimation();
};

}  // namespace airtime
