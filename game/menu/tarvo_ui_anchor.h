#pragma once
// A layout tool over UI rectangles: moves each rectangle's offsets into its
// anchors, so the element keeps its place and size but stretches with its
// parent. It does nothing while the game runs; scene tools and tests call
// FitAnchors, where an editor would run it on every redraw of the scene view.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace airtime {

class TarvoUiAnchor : public engine::Component {
 public:
  // Fits this object's rectangle and every descendant's; returns how many were changed.
  int FitAnchors();
  // The same over `root` and its descendants: each rectangle whose parent object also has one.
  static int FitAnchors(engine::GameObject& root);
  // A rectangle's size in reference pixels: its parent's (the reference screen when the parent
  // object has no rectangle) spanned by the anchors, plus the offsets.
  static engine::UiPoint RectSize(const engine::RectTransform& rect);
};

}  // namespace airtime
