#include "game/replay/ghost_rider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/renderer.h"
#include "game/replay/run_recorder.h"

namespace airtime {
namespace {

constexpr float kQuatScale = 32767.0f;
constexpr engine::Color kAhead{0.2f, 0.9f, 0.3f, 1};
constexpr engine::Color kBehind{0.95f, 0.25f, 0.2f, 1};
constexpr engine::Color kGhostColour{0.75f, 0.9f, 1.0f, 0.35f};

int16_t QuantiseUnit(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * kQuatScale)); }

int32_t Millimetres(float metres) {
  const double mm = std::round(static_cast<double>(metres) * 1000.0);
  return static_cast<int32_t>(std::clamp(mm, -2147483647.0, 2147483647.0));
}

// The HUD's canvas child, where the time against the ghost is shown.
engine::GameObject* Hud(engine::World& world) {
  engine::GameObject* canvas = world.FindIncludingInactive("Canvas");
  if (!canvas) return nullptr;
  engine::Transform* hud = canvas->transform().Find("HUD");
  return hud ? &hud->gameObject() : nullptr;
}

}  // namespace

engine::Vec3 GhostPosition(const ReplayPose& pose) {
  return {static_cast<float>(pose.mm[0]) / 1000.0f, static_cast<float>(pose.mm[1]) / 1000.0f,
          static_cast<float>(pose.mm[2]) / 1000.0f};
}

engine::Quat GhostRotation(const ReplayPose& pose) {
  const engine::Quat q{pose.rotation[0] / kQuatScale, pose.rotation[1] / kQuatScale, pose.rotation[2] / kQuatScale,
                       pose.rotation[3] / kQuatScale};
  return Dot(q, q) > 1e-6f ? q.Normalized() : engine::Quat::Identity();
}

ReplayPose QuantisePose(engine::Vec3 position, engine::Quat rotation) {
  ReplayPose p;
  p.mm[0] = Millimetres(position.x);
  p.mm[1] = Millimetres(position.y);
  p.mm[2] = Millimetres(position.z);
  const engine::Quat q = rotation.Normalized();
  p.rotation[0] = QuantiseUnit(q.x);
  p.rotation[1] = QuantiseUnit(q.y);
  p.rotation[2] = QuantiseUnit(q.z);
  p.rotation[3] = QuantiseUnit(q.w);
  return p;
}

std::string FormatGhostDifference(int64_t playerMs, int64_t ghostMs) {
  const int64_t d = playerMs - ghostMs;
  const int64_t hundredths = (std::llabs(d) + 5) / 10;
  return fmt::format("{}{}.{:02} s", d < 0 ? "-" : "+", hundredths / 100, hundredths % 100);
}

GhostRider::GhostRider(engine::World& world, Replay ghost, uint32_t worldFixedHz)
    : world_(world),
      ghost_(std::move(ghost)),
      worldHz_(std::max<uint32_t>(worldFixedHz, 1)),
      stride_(PoseStride(ghost_.fixedHz)) {
  engine::GameObject& o = world.CreateObject(kGhostName);
  auto& look = o.AddComponent<engine::MeshRenderer>();
  look.shape = engine::MeshShape::kNamed;
  look.meshName = fmt::format("bike/{}", std::max(ghost_.vehicle, 0));
  look.size = {0.4f, 1.0f, 2.0f};
  look.color = kGhostColour;
  // Its own material, never one of the shared paints: a swap of those must not reach it.
  look.material = std::make_shared<engine::Material>(kGhostMaterialName, "Transparent/Diffuse");
  look.material->SetColor("_Color", kGhostColour);
  if (!ghost_.poses.empty()) {
    o.transform().SetPositionAndRotation(GhostPosition(ghost_.poses.front()), GhostRotation(ghost_.poses.front()));
  }
  object_ = o;
  if (engine::GameObject* hud = Hud(world)) {
    engine::GameObject& l = world.CreateObject(kGhostDifferenceName, hud);
    auto& text = l.AddComponent<engine::Text>();
    text.fontSize = 34;
    // Under the clock, the skip button and the jump sign.
    engine::RectOf(l).Place(engine::anchors::kTop, {240, 44}, {0, 232});
    l.SetActive(false);
    label_ = text;
  }
  engine::LogInfo("Ghost: riding the best run of {} level {} ({} ms, {} poses)", ghost_.scene, ghost_.level,
                  ghost_.timeMs, ghost_.poses.size());
}

GhostRider::~GhostRider() = default;

void GhostRider::Step(uint32_t step) {
  engine::GameObject* o = object_.Get();
  if (!o || ghost_.poses.empty()) return;
  // The ghost's own step at the same game time, then its pose between the two samples around it:
  // one every stride steps from the first, and one more at the step that decided the run.
  const double ghostStep = static_cast<double>(step) * ghost_.fixedHz / worldHz_;
  const size_t regular = (ghost_.Steps() + stride_ - 1) / stride_;
  const size_t last = ghost_.poses.size() - 1;
  const double lastRegularStep = 1.0 + static_cast<double>(regular > 0 ? regular - 1 : 0) * stride_;
  size_t i = 0;
  float t = 0;
  if (ghost_.poses.size() == regular + 1 && ghostStep >= lastRegularStep && ghost_.Steps() > lastRegularStep) {
    i = last - 1;
    t = static_cast<float>(std::min(1.0, (ghostStep - lastRegularStep) / (ghost_.Steps() - lastRegularStep)));
  } else {
    const double at = std::max(0.0, (ghostStep - 1.0) / stride_);
    i = std::min(static_cast<size_t>(at), last);
    t = i == last ? 0.0f : static_cast<float>(at - static_cast<double>(i));
  }
  const size_t j = std::min(i + 1, last);
  const ReplayPose& a = ghost_.poses[i];
  const ReplayPose& b = ghost_.poses[j];
  o->transform().SetPositionAndRotation(engine::Lerp(GhostPosition(a), GhostPosition(b), t),
                                        engine::Slerp(GhostRotation(a), GhostRotation(b), t));
}

void GhostRider::Checkpoint(int index, uint32_t playerMs) {
  if (index < 0 || static_cast<size_t>(index) >= ghost_.splitsMs.size()) return;
  Show(playerMs, ghost_.splitsMs[static_cast<size_t>(index)]);
}

void GhostRider::Finish(uint32_t playerMs) { Show(playerMs, ghost_.timeMs); }

void GhostRider::Show(int64_t playerMs, int64_t ghostMs) {
  const std::string text = FormatGhostDifference(playerMs, ghostMs);
  engine::LogInfo("Ghost: {} against the best run", text);
  engine::Text* label = label_.Get();
  if (!label) return;
  label->text = text;
  label->color = playerMs - ghostMs < 0 ? kAhead : kBehind;
  label->gameObject().SetActive(true);
  shownFor_ = kGhostDifferenceSeconds;
}

void GhostRider::Update(float dt) {
  if (shownFor_ <= 0) return;
  shownFor_ -= dt;
  if (shownFor_ <= 0)
    if (engine::Text* label = label_.Get()) label->gameObject().SetActive(false);
}

}  // namespace airtime
