#pragma once
// The damage model of the player's car: hits by AI cars and hazards cost 10,
// the health bar and the crack overlay show it, pick-ups give 40 back, arena
// exits are reported, and a hit at zero wrecks the car.

#include <array>
#include <cstdint>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/contact.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicles/car_controller.h"
#include "game/derby/contact_debounce.h"

namespace airtime {

class DerbyModeIGM;

class PlayerDerbyScript : public engine::Component {
 public:
  static constexpr float kDamageSpeed = 2;  // m/s of relative speed
  static constexpr int32_t kDamage = 10;
  static constexpr int32_t kPickUpHealth = 40;
  static constexpr float kRemoveAfter = 10;

  // Every template starts at full health; one without a start value would wreck on its first hit.
  int32_t Health = 100;
  std::array<engine::Handle<engine::GameObject>, 4> wheelModels;
  bool vehicleDestroyed = false;
  engine::Handle<engine::GameObject> SmokeBlast;
  engine::Handle<engine::GameObject> Smoke;
  engine::Handle<engine::GameObject> fireSmoke;
  // Clip names for the mixer: each damage step, the wreck, a pick-up.
  engine::Handle<engine::AudioSource> impactSound;
  engine::Handle<engine::AudioSource> blastSound;
  engine::Handle<engine::AudioSource> pickUpSound;

  void Start() override;
  void OnTriggerEnter(engine::Component& otherCollider) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  // Destroys the car's object.
  void RemoveCar();

 private:
  DerbyModeIGM* Manager();
  void DamageStep(const engine::Collision& collision);
  void Wreck(const engine::Collision& collision);
  void TakeLife(engine::GameObject& pickUp);

  engine::Handle<engine::CarController> vehicleController_;
  engine::Handle<DerbyModeIGM> managerScript_;
  engine::Handle<engine::RigidBody> RB_;
  ContactDebounce debounce_;
};

}  // namespace airtime
