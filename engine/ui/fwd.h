#pragma once

namespace engine {
class HoldButton;
class ParticleEffect;
class RectTransform;
struct UiFrame;
struct UiItem;
}  // namespace engine
