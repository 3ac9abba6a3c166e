#include "game/derby/player_derby_script.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/derby/ai_derby_script.h"
#include "game/derby/derby_mode_igm.h"
#include "game/derby/derby_tags.h"
#include "game/derby/derby_wreck.h"

namespace airtime {

namespace {
constexpr engine::Vec3 kWreckPush{0, 3, 3};

engine::Color BarYellow() { return {1, 0.92f, 0.016f, 1}; }
}  // namespace

void PlayerDerbyScript::Start() {
  vehicleController_ = GetComponent<engine::CarController>();
  RB_ = GetComponent<engine::RigidBody>();
  managerScript_ = world().FindObjectOfType<DerbyModeIGM>();
  // With a controller, its first four wheel transforms replace whatever wheelModels held; Wreck
  // later hands these to LoosenWheels.
  if (vehicleController_)
    for (size_t i = 0; i < wheelModels.size(); ++i) wheelModels[i] = vehicleController_->wheelTransforms[i];
}

DerbyModeIGM* PlayerDerbyScript::Manager() {
  // Searches again while the handle is empty, so a manager that appears after Start is still
  // found. The result can be null and callers must test it.
  if (!managerScript_) managerScript_ = world().FindObjectOfType<DerbyModeIGM>();
  return managerScript_.Get();
}

void PlayerDerbyScript::OnTriggerEnter(engine::Component& otherCollider) {
  engine::GameObject& other = otherCollider.gameObject();
  if (other.CompareTag(kOutOfBoundsTag)) {
    if (DerbyModeIGM* manager = Manager()) manager->playerHit();
  } else if (other.CompareTag(kLifeTag)) {
    TakeLife(other);
  }
}

void PlayerDerbyScript::TakeLife(engine::GameObject& pickUp) {
  pickUp.SetActive(false);
  DerbyModeIGM* manager = Manager();
  if (manager) manager->startSpawnHealthObj();
  // 70 + 40 is capped at 100, while 30 becomes 70 and turns the bar green.
  Health = std::min(Health + kPickUpHealth, 100);
  if (pickUpSound) pickUpSound->Play();
  if (engine::Image* bar = manager ? manager->HealthImage.Get() : nullptr) {
    bar->SetFillAmount(static_cast<float>(Health) / 100.0f);
    if (Health > 60)
      bar->color = engine::Color::Green();
    else if (Health > 40)
      bar->color = BarYellow();
    else
      bar->color = engine::Color::Red();
  }
  // Both effects are set again from the new value: from 0 the car gets 40, which means a red bar,
  // Smoke on and fireSmoke off.
  SetActive(Smoke, Health >= 21 && Health <= 40);
  SetActive(fireSmoke, Health <= 20);
}

void PlayerDerbyScript::OnCollisionExit(const engine::Collision& collision) {
  debounce_.Ends(collision.gameObject, time().time);
}

void PlayerDerbyScript::OnCollisionEnter(const engine::Collision& collision) {
  if (!debounce_.Begins(collision.gameObject, time().time)) return;
  const engine::GameObject* touched = collision.collider ? &collision.collider->gameObject() : nullptr;
  const float speed = collision.relativeVelocity.Length();
  // An opponent needs both the tag and the name to count, a destructor only its tag. Exactly 2 m/s
  // does no damage.
  if (touched && touched->CompareTag(kOpponentTag) && touched->name().find(kOpponentName) != std::string::npos &&
      speed > kDamageSpeed)
    DamageStep(collision);
  if (touched && touched->CompareTag(kDestructorTag) && speed > kDamageSpeed) DamageStep(collision);
}

void PlayerDerbyScript::DamageStep(const engine::Collision& collision) {
  // A result is final: a won round is not wrecked afterwards.
  if (DerbyModeIGM* manager = Manager(); manager && manager->GameFinished) return;
  if (Health < 1) {
    if (!vehicleDestroyed) Wreck(collision);
    return;
  }
  DerbyModeIGM* manager = Manager();
  if (manager) manager->showCarckPanel();
  Health -= kDamage;
  engine::LogInfo("PlayerDerbyScript: hit by '{}' at {:.1f} m/s, health {}", collision.colliderName,
                  collision.relativeVelocity.Length(), Health);
  if (impactSound) impactSound->Play();
  engine::Image* bar = manager ? manager->HealthImage.Get() : nullptr;
  if (bar) bar->SetFillAmount(static_cast<float>(Health) / 100.0f);
  if (Health >= 41 && Health <= 60) {
    if (bar && bar->color != BarYellow()) bar->color = BarYellow();
  } else if (Health <= 40) {
    if (bar && bar->color != engine::Color::Red()) bar->color = engine::Color::Red();
    if (Health >= 21) {
      SetActive(Smoke, true);
    } else {
      SetActive(Smoke, false);
      SetActive(fireSmoke, true);
    }
  }
}

void PlayerDerbyScript::Wreck(const engine::Collision& collision) {
  vehicleDestroyed = true;
  engine::LogInfo("PlayerDerbyScript: the player's car is wrecked by '{}'", collision.colliderName);
  WreckCar({gameObject(), RB_.Get(), vehicleController_.Get(), Smoke, SmokeBlast, blastSound, wheelModels}, &collision,
           kWreckPush, false);
  Schedule("RemoveCar", kRemoveAfter, [this] { RemoveCar(); });
  if (DerbyModeIGM* manager = Manager()) manager->MissionFail();
}

void PlayerDerbyScript::RemoveCar() { world().Destroy(gameObject()); }

}  // namespace airtime
