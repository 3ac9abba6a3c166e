#pragma once
// Where a user-interface element sits: anchors as shares of its parent's
// rectangle (or of the screen) and offsets in reference pixels, scaled with
// the window. Screen axes: x to the right, y down, (0, 0) the top left.

#include "engine/core/component.h"
#include "engine/core/fwd.h"

namespace engine {

// Reference screen the offsets are written for; a landscape phone.
inline constexpr float kReferenceWidth = 1280.0f;
inline constexpr float kReferenceHeight = 720.0f;

struct UiPoint {
  float x = 0, y = 0;
  constexpr bool operator==(const UiPoint&) const = default;
};

enum class TextAlign { kLeft, kCenter, kRight };

// Named anchors on the reference screen (y down).
namespace anchors {
inline constexpr UiPoint kTopLeft{0, 0};
inline constexpr UiPoint kTop{0.5f, 0};
inline constexpr UiPoint kTopRight{1, 0};
inline constexpr UiPoint kLeft{0, 0.5f};
inline constexpr UiPoint kCentre{0.5f, 0.5f};
inline constexpr UiPoint kRight{1, 0.5f};
inline constexpr UiPoint kBottomLeft{0, 1};
inline constexpr UiPoint kBottom{0.5f, 1};
inline constexpr UiPoint kBottomRight{1, 1};
}  // namespace anchors

class RectTransform : public Component {
 public:
  UiPoint anchorMin{0.5f, 0.5f};
  UiPoint anchorMax{0.5f, 0.5f};
  UiPoint offsetMin{-100, -25};  // from the anchor box's top-left corner to ours
  UiPoint offsetMax{100, 25};    // from the anchor box's bottom-right corner to ours
  TextAlign textAlign = TextAlign::kCenter;
  // Centred on the object's world position as the camera sees it (bars over cars).
  bool followWorld = false;

  // A fixed-size box whose centre sits `position` reference pixels from `anchor`.
  void Place(UiPoint anchor, UiPoint size, UiPoint position = {});
  // Fills the parent, inset by `inset` reference pixels on every side.
  void Stretch(float inset = 0);
};

// The object's RectTransform, added when it has none.
RectTransform& RectOf(GameObject& object);

}  // namespace engine
