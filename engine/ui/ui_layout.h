#pragma once
// Lays the world's labels, images, buttons and panels out on the screen, in
// drawing order, for the renderer to paint and the pointer to hit. Pure: a
// window backend, a test or a headless tool gets the same rectangles.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/button.h"
#include "engine/ui/fwd.h"
#include "engine/ui/rect_transform.h"

namespace engine {

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  constexpr bool operator==(const ScreenRect&) const = default;
};

enum class UiItemKind { kImage, kButton, kText };

struct UiItem {
  UiItemKind kind = UiItemKind::kImage;
  std::string objectName;
  ScreenRect rect;  // pixels
  Color color;
  float fillAmount = 1;  // images: the share drawn, from the left
  float rotation = 0;    // images: degrees clockwise on screen, about the rectangle's centre
  std::string sprite;    // images: the picture's id; empty for a plain colour
  std::string text;      // as given; Arabic already shaped by the game
  float fontPixels = 0;
  TextAlign align = TextAlign::kCenter;
  Handle<Button> button;  // set on the item a click lands on
  Handle<HoldButton> hold;
  bool catchesPointer = true;  // false: a press goes through to what lies beneath
};

struct UiFrame {
  int width = 0;
  int height = 0;
  float scale = 1;    // reference pixels to screen pixels
  float uiScale = 1;  // the player's size for text and buttons, 1 to kMaxUiScale
  std::vector<UiItem> items;

  // The first item drawn for the object of that name, or null.
  const UiItem* Find(std::string_view objectName, std::optional<UiItemKind> kind = {}) const;
};

// Screen pixels of a world position, or empty when it is behind the camera.
using WorldToScreen = std::function<std::optional<UiPoint>(Vec3)>;

inline constexpr float kMaxUiScale = 1.5f;

// Reference pixels to screen pixels: the reference screen fitted into the window.
float UiScale(int width, int height);

// Every active UI element of the world, parents before children. Elements
// without a RectTransform fill their UI parent, or stack in a centred column.
// Elements that follow the world (bars over cars) come first in their layer,
// beneath every button and pad wherever they land, and take no press.
// An active ModalPanel comes after the rest of its layer (the scene, or its
// overlay), over a backdrop the size of the screen that hides everything
// beneath from the pointer.
UiFrame LayOutUi(const World& world, int width, int height, const WorldToScreen& project);

// The topmost item under the pointer that a click or hold would reach, or null.
const UiItem* PressableAt(const UiFrame& frame, float x, float y);
// The topmost image or button under the pointer, pressable or not (what catches the click), or null.
const UiItem* TopmostAt(const UiFrame& frame, float x, float y);

}  // namespace engine
