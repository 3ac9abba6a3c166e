#pragma once
// The damage model of an AI car: contacts with the player's car cost health,
// smoke and fire show as it drops, a car at zero is wrecked by the next touch,
// a car that leaves the arena on its own goes back to its route, and one the
// player pushed out is a kill. Leaving any trigger volume hands the chase on.

#include <array>
#include <cstdint>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/contact.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/image.h"
#include "engine/vehicles/ai_driver.h"
#include "engine/vehicles/car_controller.h"
#include "game/derby/contact_debounce.h"

namespace airtime {

class DerbyModeIGM;

class aiDerbyScript : public engine::Component {  // NOLINT(readability-identifier-naming): scenes use this name
 public:
  static constexpr float kDamageSpeed = 6;       // m/s of relative speed for a new contact to hurt
  static constexpr float kTickSpeed = 0.01f;     // m/s for the contact tick to hurt
  static constexpr float kTickSeconds = 3;       // contact time between ticks (a tick fires below 0.1)
  static constexpr float kTickAfterContact = 5;  // the first tick of a new contact
  static constexpr float kPushedOutSeconds = 3;  // a touch counts toward a push-out this long
  static constexpr float kRemoveAfter = 5;
  static constexpr float kSpeedAfterTrigger = 20;  // km/h
  static constexpr float kMarkerHiddenWithin = 7;  // m from the camera

  enum class WreckVariant { kA, kB, kC };

  engine::Handle<engine::Image> healthImage;
  int32_t Health = 100;
  int32_t DecreasingValue = 10;
  std::array<engine::Handle<engine::GameObject>, 4> wheelModels;
  bool vehicleDestroyed = false;
  engine::Handle<engine::GameObject> SmokeBlast;
  engine::Handle<engine::GameObject> Smoke;
  engine::Handle<engine::GameObject> fireSmoke;
  bool canChasePlayer = true;
  // Played on each damaging hit and at the wreck (clip names for the mixer).
  engine::Handle<engine::AudioSource> impactSound;
  engine::Handle<engine::AudioSource> blastSound;
  // "HunterMarker": shown over the car while it hunts the player.
  engine::Handle<engine::GameObject> hunterMarker;

  void Start() override;
  // The hunter marker follows the driver's mode; it is hidden right by the camera.
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Component& otherCollider) override;
  void OnTriggerExit(engine::Component& otherCollider) override;

  // Back to the waypoint the driver is heading for, at rest (not once wrecked).
  void Respawn();
  // Destroys the car's object.
  void RemoveCar();
  // The player's touch no longer counts toward a push-out.
  void Cancelscore();

  float fillamount() const { return fillamount_; }
  bool playerHitting() const { return PlayerHitting_; }
  float tickTime() const { return time_; }
  // In play and hunting the player, in a round without its result.
  bool hunting();

 private:
  DerbyModeIGM* Manager();
  void Hit(const engine::Collision& collision);
  void Effects();
  void Wreck(WreckVariant variant, const engine::Collision* collision);
  void Push(const engine::Collision& collision, engine::Vec3 push);

  float fillamount_ = 1;
  engine::Handle<engine::AIDriver> AIControllerScript_;
  engine::Handle<engine::CarController> carController_;
  engine::Handle<engine::RigidBody> RB_;
  engine::Handle<DerbyModeIGM> gamescript_;
  float time_ = kTickSeconds;
  float timeBeforeParting_ = kTickSeconds;
  bool PlayerHitting_ = false;
  ContactDebounce debounce_;
};

}  // namespace airtime
