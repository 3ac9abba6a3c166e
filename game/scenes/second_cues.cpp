#include "game/scenes/second_cues.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/time_state.h"
#include "engine/core/world.h"
#include "engine/ui/renderer.h"

namespace airtime {

namespace {
bool Reddish(engine::Color c) { return c.r > 0.6f && c.g < 0.35f && c.b < 0.35f; }

// The first camera that is on. The cameras are looked for again only when
// components come or go: each of a course's labels searching every object
// each frame took half of a ride's step.
const engine::Camera* ActiveCamera(const engine::World& world) {
  thread_local const engine::World* seenWorld = nullptr;
  thread_local uint64_t seenEpoch = 0;
  thread_local std::vector<engine::Handle<engine::Camera>> cameras;
  const bool gone = std::any_of(cameras.begin(), cameras.end(), [](const auto& c) { return !c; });
  if (&world != seenWorld || world.componentsEpoch() != seenEpoch || gone) {
    seenWorld = &world;
    seenEpoch = world.componentsEpoch();
    cameras.clear();
    for (engine::Camera* camera : world.FindObjectsOfType<engine::Camera>(true)) cameras.emplace_back(camera);
  }
  for (const auto& handle : cameras)
    if (const engine::Camera* camera = handle.Get(); camera && camera->isActiveAndEnabled()) return camera;
  return nullptr;
}
}  // namespace

void ClockPulse::Start() {
  if (auto* text = GetComponent<engine::Text>()) baseSize_ = text->fontSize;
}

void ClockPulse::Update() {
  auto* text = GetComponent<engine::Text>();
  if (!text) return;
  if (baseSize_ <= 0) baseSize_ = text->fontSize;
  beating_ = Reddish(text->color);
  if (!beating_) {
    phase_ = 0;
    if (text->fontSize != baseSize_) text->fontSize = baseSize_;
    return;
  }
  // Unscaled: the beat goes on while the game is paused, as a warning does.
  phase_ = std::fmod(phase_ + time().unscaledDeltaTime, 1.0f);
  const float beat = std::exp(-8.0f * phase_);
  text->fontSize = static_cast<int>(std::lround(static_cast<float>(baseSize_) * (1 + growth * beat)));
}

void BarNumber::Update() {
  auto* text = GetComponent<engine::Text>();
  const engine::Image* image = bar.Get();
  if (!text || !image) return;
  const std::string shown = std::to_string(static_cast<int>(std::lround(image->fillAmount() * 100)));
  if (text->text != shown) text->text = shown;
  if (onFill) {
    const engine::Color fill = image->color;
    const bool light = 0.2126f * fill.r + 0.7152f * fill.g + 0.0722f * fill.b > 0.8f;
    const engine::Color ink = light ? engine::Color{0.08f, 0.08f, 0.1f, 1} : engine::Color::White();
    text->color = {ink.r, ink.g, ink.b, text->color.a};
  }
}

void NearFade::Update() {
  auto* text = GetComponent<engine::Text>();
  if (!text) return;
  if (const engine::Camera* camera = ActiveCamera(world())) {
    const float metres = (camera->transform().position() - transform().position()).Length();
    text->color.a = std::clamp((metres - nearMetres) / fadeMetres, 0.0f, 1.0f);
  }
}

}  // namespace airtime
