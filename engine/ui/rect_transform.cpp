#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"

namespace engine {

void RectTransform::Place(UiPoint anchor, UiPoint size, UiPoint position) {
  anchorMin = anchorMax = anchor;
  offsetMin = {position.x - size.x / 2, position.y - size.y / 2};
  offsetMax = {position.x + size.x / 2, position.y + size.y / 2};
}

void RectTransform::Stretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  offsetMin = {inset, inset};
  offsetMax = {-inset, -inset};
}

RectTransform& RectOf(GameObject& object) {
  auto* rect = object.GetComponent<RectTransform>();
  return rect ? *rect : object.AddComponent<RectTransform>();
}

}  // namespace engine
