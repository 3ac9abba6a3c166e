/*
 * Forward declarations, so headers can name these render types without their definitions.
 */
#pragma once

namespace engine {
class Art;
class FrontEnd;
class HoldButton;
class InputRouter;
class ParticleEffect;
class RectTransform;
struct RgbaImage;
struct UiFrame;
struct UiItem;
struct WindowSettings;
}  // namespace engine
