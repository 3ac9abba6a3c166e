/*
 * Converts pixel offsets of UI rectangles into anchor fractions of their parent. FitAnchors walks
 * the tree from a root downwards, and RectSize climbs the ancestors to learn how large each parent
 * is. Fitting keeps a rectangle's size, so children measured afterwards still see the same parent
 * size.
 */
#include "game/menu/tarvo_ui_anchor.h"

#include "engine/core/log.h"

namespace airtime {
namespace {

engine::RectTransform* ParentRect(const engine::GameObject& object) {
  engine::GameObject* parent = object.parent();
  return parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

// Recursion ends at the first ancestor whose own parent has no rectangle. Under an 800 wide
// parent, anchors 0.25 to 0.75 with offsets 10 and -10 give 400 - 20 = 380.
engine::UiPoint TarvoUiAnchor::RectSize(const engine::RectTransform& rect) {
  engine::UiPoint parent{engine::kReferenceWidth, engine::kReferenceHeight};
  if (const engine::RectTransform* p = ParentRect(rect.gameObject())) parent = RectSize(*p);
  return {parent.x * (rect.anchorMax.x - rect.anchorMin.x) + rect.offsetMax.x - rect.offsetMin.x,
          parent.y * (rect.anchorMax.y - rect.anchorMin.y) + rect.offsetMax.y - rect.offsetMin.y};
}

int TarvoUiAnchor::FitAnchors() { return FitAnchors(gameObject()); }

int TarvoUiAnchor::FitAnchors(engine::GameObject& root) {
  int changed = 0;
  engine::RectTransform* rect = root.GetComponent<engine::RectTransform>();
  engine::RectTransform* parent = ParentRect(root);
  if (rect && parent) {
    const engine::UiPoint size = RectSize(*parent);
    // The size is a divisor below; a zero would put infinities or NaN into the anchors.
    if (size.x == 0 || size.y == 0) {
      engine::LogError("TarvoUiAnchor: '{}' left as it is: its parent '{}' is {} x {}; anchors need a non-zero size",
                       root.name(), parent->name(), size.x, size.y);
    } else {
      // With that 800 wide parent, 0.25 + 10 / 800 = 0.2625 here and 0.7375 for max, which still
      // spans 380.
      const engine::UiPoint min{rect->anchorMin.x + rect->offsetMin.x / size.x,
                                rect->anchorMin.y + rect->offsetMin.y / size.y};
      const engine::UiPoint max{rect->anchorMax.x + rect->offsetMax.x / size.x,
                                rect->anchorMax.y + rect->offsetMax.y / size.y};
      if (min != rect->anchorMin || max != rect->anchorMax) ++changed;
      rect->anchorMin = min;
      rect->anchorMax = max;
      rect->offsetMin = {};
      rect->offsetMax = {};
    }
  }
  // Children are visited even when this object was skipped.
  for (engine::GameObject* child : root.children()) changed += FitAnchors(*child);
  return changed;
}

}  // namespace airtime
