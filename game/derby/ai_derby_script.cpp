#include "game/derby/ai_derby_script.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/derby/derby_mode_igm.h"
#include "game/derby/derby_tags.h"
#include "game/derby/derby_wreck.h"

namespace airtime {

namespace {
constexpr engine::Vec3 kHitPush{0, 2, 3};
constexpr engine::Vec3 kTickWreckPush{0, 4, 3};
}  // namespace

void aiDerbyScript::Start() {
  time_ = kTickSeconds;
  RB_ = GetComponent<engine::RigidBody>();
  AIControllerScript_ = GetComponent<engine::AIDriver>();
  carController_ = GetComponent<engine::CarController>();
  if (carController_)
    for (size_t i = 0; i < wheelModels.size(); ++i) wheelModels[i] = carController_->wheelTransforms[i];
  gamescript_ = world().FindObjectOfType<DerbyModeIGM>();
}

bool aiDerbyScript::hunting() {
  const engine::AIDriver* driver = AIControllerScript_.Get();
  const DerbyModeIGM* manager = Manager();
  return !vehicleDestroyed && driver && driver->navigationMode == engine::AIDriver::NavigationMode::ChaseTarget &&
         !(manager && manager->GameFinished);
}

void aiDerbyScript::Update() {
  engine::GameObject* marker = hunterMarker.Get();
  if (!marker) return;
  bool shown = hunting();
  // Right by the camera the diamond would fill the screen; the car itself is in plain sight then.
  if (const DerbyModeIGM* manager = Manager(); shown && manager && manager->chaseCamera) {
    const engine::Vec3 camera = manager->chaseCamera->transform().position();
    shown = (marker->transform().position() - camera).Length() >= kMarkerHiddenWithin;
  }
  if (marker->activeSelf() != shown) marker->SetActive(shown);
}

// Looks again while the handle is empty, so the result can still be null and callers check it.
DerbyModeIGM* aiDerbyScript::Manager() {
  if (!gamescript_) gamescript_ = world().FindObjectOfType<DerbyModeIGM>();
  return gamescript_.Get();
}

void aiDerbyScript::Push(const engine::Collision& collision, engine::Vec3 push) {
  PushAtContact(RB_.Get(), collision, push);
}

// Health is not clamped. With the defaults the first hit leaves 90 and a fill of 0.9, and the
// tenth leaves 0 with the car still running.
void aiDerbyScript::Hit(const engine::Collision& collision) {
  Health -= DecreasingValue;
  Push(collision, kHitPush);
  fillamount_ = static_cast<float>(Health) / 100.0f;
  if (healthImage) healthImage->SetFillAmount(fillamount_);
  if (impactSound) impactSound->Play();
}

// Both limits are inclusive: at 10 a hit from 100, smoke shows after the sixth hit and fire
// replaces it after the eighth.
void aiDerbyScript::Effects() {
  if (Health <= 20) {
    SetActive(Smoke, false);
    SetActive(fireSmoke, true);
  } else if (Health <= 40) {
    SetActive(Smoke, true);
  }
}

void aiDerbyScript::OnCollisionEnter(const engine::Collision& collision) {
  DerbyModeIGM* manager = Manager();
  if (vehicleDestroyed || (manager && manager->GameFinished) || collision.tag != kPlayerTag) return;
  const bool scores = !manager || manager->PlayerCanScore();
  if (!debounce_.Begins(collision.gameObject, time().time)) {
    // The same shove: the tick goes on where it was.
    time_ = timeBeforeParting_;
    return;
  }
  if (engine::AIDriver* driver = AIControllerScript_.Get();
      driver && driver->navigationMode == engine::AIDriver::NavigationMode::ChaseTarget) {
    driver->navigationMode = engine::AIDriver::NavigationMode::FollowWaypoints;
    if (manager) manager->StartChasing();
  }
  if (collision.colliderName.find(kPlayerName) == std::string::npos || !scores) return;
  if (Health <= 0) {
    Wreck(WreckVariant::kA, &collision);
    return;
  }
  if (collision.relativeVelocity.Length() > kDamageSpeed) Hit(collision);
  Effects();
}

void aiDerbyScript::OnCollisionStay(const engine::Collision& collision) {
  if (vehicleDestroyed || collision.tag != kPlayerTag) return;
  // The tick stops with the result (and while the player is frozen at time up) like the first touch.
  if (DerbyModeIGM* manager = Manager(); manager && !manager->PlayerCanScore()) return;
  if (!PlayerHitting_) {
    PlayerHitting_ = true;
    CancelScheduled("Cancelscore");
  }
  time_ -= time().fixedDeltaTime;
  if (time_ > 0.1f) return;
  time_ = kTickSeconds;
  if (Health <= 0) {
    Wreck(WreckVariant::kB, &collision);
    return;
  }
  if (collision.relativeVelocity.Length() > kTickSpeed) Hit(collision);
  Effects();
}

void aiDerbyScript::OnCollisionExit(const engine::Collision& collision) {
  if (collision.tag != kPlayerTag) return;
  debounce_.Ends(collision.gameObject, time().time);
  Schedule("Cancelscore", kPushedOutSeconds, [this] { Cancelscore(); });
  // Must be saved before the next line overwrites the timer, since a resumed contact reads it
  // back.
  timeBeforeParting_ = time_;
  time_ = kTickAfterContact;
}

void aiDerbyScript::Cancelscore() { PlayerHitting_ = false; }

void aiDerbyScript::OnTriggerEnter(engine::Component& otherCollider) {
  if (vehicleDestroyed || !otherCollider.gameObject().CompareTag(kOutOfBoundsTag)) return;
  DerbyModeIGM* manager = Manager();
  if (!PlayerHitting_ || (manager && !manager->PlayerCanScore()))
    Respawn();
  else
    Wreck(WreckVariant::kC, nullptr);
}

void aiDerbyScript::OnTriggerExit(engine::Component& /*otherCollider*/) {
  canChasePlayer = false;
  if (engine::AIDriver* driver = AIControllerScript_.Get()) {
    driver->navigationMode = engine::AIDriver::NavigationMode::FollowWaypoints;
    driver->maximumSpeed = kSpeedAfterTrigger;
  }
  if (DerbyModeIGM* manager = Manager()) manager->StartChasing();
}

void aiDerbyScript::Respawn() {
  if (vehicleDestroyed) return;
  engine::AIDriver* driver = AIControllerScript_.Get();
  engine::WaypointContainer* route = driver ? driver->waypointsContainer.Get() : nullptr;
  engine::GameObject* waypoint = route && route->Count() > 0 ? route->WaypointAt(driver->currentWaypoint) : nullptr;
  if (!waypoint) {
    engine::LogError("aiDerbyScript on '{}': no waypoint to respawn at; the car stays where it is", name());
    return;
  }
  // Moving the transform alone would leave the car its old speed and spin at the waypoint.
  if (engine::RigidBody* rb = RB_.Get()) {
    rb->SetVelocity(engine::Vec3::Zero());
    rb->SetAngularVelocity(engine::Vec3::Zero());
  }
  transform().SetPositionAndRotation(waypoint->transform().position(), waypoint->transform().rotation());
}

void aiDerbyScript::Wreck(WreckVariant variant, const engine::Collision* collision) {
  vehicleDestroyed = true;
  WreckCar({gameObject(), RB_.Get(), carController_.Get(), Smoke, SmokeBlast, blastSound, wheelModels}, collision,
           variant == WreckVariant::kB ? kTickWreckPush : kHitPush,
           variant == WreckVariant::kC ? std::nullopt : std::optional<bool>(variant == WreckVariant::kB));
  if (DerbyModeIGM* manager = Manager()) manager->RemoveCar(gameObject());
  Schedule("RemoveCar", kRemoveAfter, [this] { RemoveCar(); });
}

void aiDerbyScript::RemoveCar() {
  // Wheels that flew off are no longer in the car's hierarchy.
  for (auto& h : wheelModels)
    if (engine::GameObject* wheel = h.Get(); wheel && !wheel->IsDescendantOf(gameObject())) world().Destroy(*wheel);
  world().Destroy(gameObject());
}

}  // namespace airtime
