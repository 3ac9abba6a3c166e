#include "game/derby/derby_wreck.h"

#include "engine/physics/box_collider.h"
#include "game/derby/derby_tags.h"

namespace airtime {

namespace {
constexpr engine::Vec3 kWheelBox{0.3f, 0.72f, 0.72f};
constexpr float kWheelMass = 20;
}  // namespace

void LoosenWheels(const WheelModels& wheels, bool detach) {
  for (const auto& h : wheels) {
    engine::GameObject* wheel = h.Get();
    if (!wheel) continue;
    if (!wheel->GetComponent<engine::RigidBody>()) wheel->AddComponent<engine::RigidBody>().SetMass(kWheelMass);
    if (!wheel->GetComponent<engine::BoxCollider>()) wheel->AddComponent<engine::BoxCollider>().SetSize(kWheelBox);
    if (detach) wheel->transform().SetParent(nullptr);
  }
}

void PushAtContact(engine::RigidBody* body, const engine::Collision& collision, engine::Vec3 push) {
  if (!body) return;
  const engine::Vec3 at = collision.contacts.empty() ? body->worldCenterOfMass() : collision.contacts.front().point;
  body->AddForceAtPosition(push, at, engine::ForceMode::VelocityChange);
}

void WreckCar(const DerbyWreck& wreck, const engine::Collision* collision, engine::Vec3 push,
              std::optional<bool> loosen) {
  if (collision) PushAtContact(wreck.body, *collision, push);
  wreck.car.SetTag(kUntaggedTag);
  if (engine::CarController* controller = wreck.controller) {
    for (auto& wheel : controller->wheelColliders)
      if (wheel) wheel->gameObject().SetActive(false);
    controller->SetEnabled(false);
  }
  engine::SetActive(wreck.smoke, false);
  engine::SetActive(wreck.smokeBlast, true);
  if (wreck.blastSound) wreck.blastSound->Play();
  if (loosen) LoosenWheels(wreck.wheelModels, *loosen);
}

}  // namespace airtime
