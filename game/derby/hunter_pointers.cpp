#include "game/derby/hunter_pointers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/renderer.h"
#include "game/derby/ai_derby_script.h"
#include "game/derby/derby_mode_igm.h"

namespace airtime {

std::optional<EdgePointer> PlaceEdgePointer(engine::Vec3 eye, engine::Quat view, float fovDeg, engine::Vec3 target) {
  const engine::Vec3 d = view.Inverse() * (target - eye);  // x right, y up, z ahead
  constexpr float kDegToRad = 3.14159265f / 180.0f;
  const float tanY = std::tan(0.5f * fovDeg * kDegToRad);
  const float tanX = tanY * engine::kReferenceWidth / engine::kReferenceHeight;
  if (d.z > 0.3f && std::abs(d.x) <= d.z * tanX && std::abs(d.y) <= d.z * tanY) return std::nullopt;

  // Screen direction (y down). Behind the camera the target is below the view, on its side.
  float sx = d.x / tanX, sy = -d.y / tanY;
  if (d.z <= 0.3f) sy = std::max(sy, 0.0f) + std::abs(d.z) + 0.3f;
  const float halfW = engine::kReferenceWidth / 2 - HunterPointers::kEdgeInset;
  // Above the driving buttons along the bottom, where a pointer would hide under them.
  const float up = engine::kReferenceHeight / 2 - HunterPointers::kEdgeInset;
  const float down = HunterPointers::kLowestCentre - engine::kReferenceHeight / 2;
  if (std::abs(sx) < 1e-6f && std::abs(sy) < 1e-6f) sy = 1;
  const float tx = std::abs(sx) > 1e-6f ? halfW / std::abs(sx) : 1e9f;
  const float ty = std::abs(sy) > 1e-6f ? (sy < 0 ? up : down) / std::abs(sy) : 1e9f;
  const float t = std::min(tx, ty);
  EdgePointer p;
  p.at = {engine::kReferenceWidth / 2 + sx * t, engine::kReferenceHeight / 2 + sy * t};
  if (tx <= ty)
    p.edge = sx < 0 ? ScreenEdge::kLeft : ScreenEdge::kRight;
  else
    p.edge = sy < 0 ? ScreenEdge::kTop : ScreenEdge::kBottom;
  return p;
}

std::string EdgePointerSprite(ScreenEdge edge) {
  switch (edge) {
    case ScreenEdge::kLeft:
      return "ui/hunter_left";
    case ScreenEdge::kRight:
      return "ui/hunter_right";
    case ScreenEdge::kTop:
      return "ui/hunter_up";
    case ScreenEdge::kBottom:
      break;
  }
  return "ui/hunter_down";
}

engine::GameObject& HunterPointers::PointerAt(size_t index) {
  while (pool_.size() <= index) {
    engine::GameObject& o = world().CreateObject("HunterPointer " + std::to_string(pool_.size()), &gameObject());
    o.AddComponent<engine::Image>();
    engine::RectOf(o);
    pool_.emplace_back(&o);
  }
  return *pool_[index];
}

void HunterPointers::LateUpdate() {
  size_t shown = 0;
  const DerbyModeIGM* m = manager.Get();
  const engine::GameObject* eye = cameraObject.Get();
  const engine::Camera* camera = eye ? eye->GetComponent<engine::Camera>() : nullptr;
  if (m && camera) {
    for (const auto& car : m->AICar) {
      aiDerbyScript* script = car ? car->GetComponent<aiDerbyScript>() : nullptr;
      if (!script || !script->hunting()) continue;
      std::optional<EdgePointer> p = PlaceEdgePointer(eye->transform().position(), eye->transform().rotation(),
                                                      camera->fieldOfView, car->transform().position());
      if (!p) continue;
      engine::GameObject& o = PointerAt(shown++);
      engine::RectOf(o).Place(engine::anchors::kTopLeft, {kPointerSize, kPointerSize}, p->at);
      o.GetComponent<engine::Image>()->sprite = EdgePointerSprite(p->edge);
      if (!o.activeSelf()) o.SetActive(true);
    }
  }
  for (size_t i = shown; i < pool_.size(); ++i)
    if (pool_[i] && pool_[i]->activeSelf()) pool_[i]->SetActive(false);
}

}  // namespace airtime
