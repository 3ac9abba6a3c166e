#pragma once
// How the keyboard and gamepad treat a page, dialog or level screen while it
// is the topmost open one (the last drawn): the button Escape and the
// gamepad's B or Back press (none: Escape does nothing there, as on a result
// panel whose own buttons decide), and whether the arrows and the d-pad walk
// its buttons with a visible focus that Enter and A press (off for a level's
// riding screen, where the arrows ride).

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/button.h"

namespace engine {

class PageKeys : public Component {
 public:
  Handle<Button> escape;
  bool navigable = true;
  // What Enter and A press on a page that is not walked (the derby's start, a level's skip).
  Handle<Button> enter;
};

}  // namespace engine
