#pragma once
// A small ramp course with a bike riding it, a follow camera, particles, a
// HUD (the timer label "TimeShow", a pause button, hold controls, a health
// bar over the bike) and a pause panel with Arabic and Chinese texts. It is
// the render test's own scene, not one of the game's.

#include "engine/core/world.h"
#include "engine/ui/material.h"

namespace engine::render_test {

inline constexpr const char* kCourseScene = "RenderTestCourse";

// Adds the render settings and material library when the world has none, and registers the scene.
void InstallCourse(World& world);
// Builds the course into the world (the scene's builder).
void BuildCourse(World& world);

}  // namespace engine::render_test
