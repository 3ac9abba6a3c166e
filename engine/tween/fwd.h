/*
 * Lets headers name the tween types without including their definitions.
 */
#pragma once

namespace engine {
enum class Ease;
class Tween;
class TweenSystem;
class Spline;
class SplineMover;
}  // namespace engine
