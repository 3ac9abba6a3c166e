#include "game/stunt/player_script.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/spline.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/animator.h"
#include "engine/vehicles/bike_animation_rig.h"
#include "engine/vehicles/bike_autopilot.h"
#include "game/progress/progress_keys.h"
#include "game/progress/progress_rules.h"
#include "game/progress/world_services.h"
#include "game/stunt/add_force.h"
#include "game/stunt/animation_handler.h"
#include "game/stunt/checkpoint_gate.h"
#include "game/stunt/ingame_manager.h"
#include "game/stunt/jump_cam_handler.h"
#include "game/stunt/levels_handler_new.h"
#include "game/stunt/look_at_target.h"
#include "game/stunt/old_bike_flag.h"
#include "game/stunt/old_bike_handler.h"

namespace airtime {

engine::Handle<PlayerScript> PlayerScript::Instance;

namespace {

constexpr float kTrickSeconds = 2;
constexpr float kSplineEndPush = 500;

// The order is the riding order: a parent precedes its children, and an inactive object hides its
// whole subtree.
void CollectActive(const engine::GameObject& parent, std::vector<engine::Handle<engine::GameObject>>& out) {
  for (engine::GameObject* child : parent.children()) {
    if (!child->activeInHierarchy()) continue;
    out.emplace_back(child);
    CollectActive(*child, out);
  }
}

}  // namespace

// --- lifecycle ------------------------------------------------------------------

void PlayerScript::Awake() {
  // The first live rider keeps the slot; a second one does not replace it.
  if (!Instance) Instance = this;
  // A callback already set on the mover stays. The lambda holds a handle rather than `this`, so a
  // ride that ends after the rider is gone does nothing.
  if (splinee && !splinee->onEndReached) {
    engine::Handle<PlayerScript> self(this);
    splinee->onEndReached = [self] {
      if (self) self->removeWaypoint();
    };
  }
}

void PlayerScript::OnEnable() {
  // Tied to enabling, so a disabled rider is not moved by the respawn button. The id is kept for
  // OnDisable.
  respawnSubscription_ =
      OldBikeHandler::respawnEvent.Subscribe(engine::Handle<engine::Object>(this), [this] { Respawn(); });
}

void PlayerScript::OnDisable() {
  OldBikeHandler::respawnEvent.Unsubscribe(respawnSubscription_);
  respawnSubscription_ = 0;
}

void PlayerScript::OnDestroy() {
  // Only the registered rider clears the slot, so destroying a spare one leaves the live one in
  // place.
  if (Instance.Get() == this) Instance.Reset();
}

void PlayerScript::Start() {
  BikeScript = GetComponent<engine::BikeController>();
  managerScript = world().FindObjectOfType<IngameManager>();
  IngameManager* manager = managerScript.Get();
  if (manager && manager->FreeMode) {
    if (engine::GameObject* coins = world().Find("Coins")) {
      CoinText = coins->GetComponent<engine::Text>();
      if (CoinText) CoinText->text = std::to_string(0);
    }
    CoinParentTransform = world().Find("CoinsParent");
  } else if (manager) {
    if (LevelDataScript* record = manager->ActiveRecord()) PathGroup = record->checkpoints;
    GetPathPoints();
    if (counter >= 0 && static_cast<size_t>(counter) < path.size()) Target = path[static_cast<size_t>(counter)];
  }
  RB = GetComponent<engine::RigidBody>();
  lastGrounded_ = transform().position();
  lastPosition_ = transform().position();
  SetAutopilotPath();
  if (LevelDataScript* record = manager ? manager->ActiveRecord() : nullptr; record && record->checkpoints) {
    std::vector<engine::Handle<engine::GameObject>> points;
    CollectActive(*record->checkpoints, points);
    float lowest = transform().position().y;
    for (const auto& p : points)
      if (p) lowest = std::min(lowest, p->transform().position().y);
    fallFloor_ = lowest - kFallBelowCourse;
  }
}

void PlayerScript::SetAutopilotPath() {
  auto* pilot = GetComponent<engine::BikeAutopilot>();
  LevelDataScript* record = managerScript ? managerScript->ActiveRecord() : nullptr;
  if (!pilot || !record || !record->checkpoints) return;
  std::vector<engine::Handle<engine::GameObject>> points;
  // Collected anew rather than taken from `path`, which Start does not fill in free ride.
  CollectActive(*record->checkpoints, points);
  pilot->loop = managerScript->FreeMode;
  pilot->SetPathFromObjects(points);
}

void PlayerScript::GetPathPoints() {
  path.clear();
  if (engine::GameObject* group = PathGroup.Get()) CollectActive(*group, path);
}

// --- every frame ------------------------------------------------------------------

void PlayerScript::Update() {
  const bool freeMode = managerScript && managerScript->FreeMode;
  if (!freeMode) NextPoint();
  if (transform().position().y < fallFloor_ && !(splinee && splinee->isActiveAndEnabled())) Respawn();
  if (BikeScript && BikeScript->grounded && !BikeScript->crash) lastGrounded_ = transform().position();
  if (BikeScript && BikeScript->grounded && Startfliping) {
    StartRoutine(WaitForBikeCrashing());
    Startfliping = false;
  }
  if (engine::GameObject* boost = BoostParticles.Get()) {
    const float speed = RB ? RB->velocity().Length() : 0.0f;
    boost->SetActive(speed > kBoostSpeed);
  }
}

void PlayerScript::NextPoint() {
  const engine::Vec3 now = transform().position();
  const engine::Vec3 before = std::exchange(lastPosition_, now);
  // A point jumped over or passed wide counts once a later one is passed.
  const int count = static_cast<int>(path.size());
  int passed = -1;
  for (int i = std::max(counter, 0); i < count - 1; ++i)
    if (const engine::GameObject* point = path[static_cast<size_t>(i)].Get();
        point && PassesCheckpoint(*point, before, now, DstanceFromPoint))
      passed = i;
  while (counter <= passed) AdvancePoint();
}

void PlayerScript::AdvancePoint() {
  const int count = static_cast<int>(path.size());
  if (counter >= 1 && managerScript) {
    if (LevelDataScript* record = managerScript->ActiveRecord()) {
      auto marker = [record](int index) -> engine::GameObject* {
        if (index < 0 || static_cast<size_t>(index) >= record->CheckPointsArea.size()) return nullptr;
        return record->CheckPointsArea[static_cast<size_t>(index)].Get();
      };
      if (engine::GameObject* previous = marker(counter - 1)) previous->SetActive(false);
      if (counter < count - 2)
        if (engine::GameObject* next = marker(counter)) next->SetActive(true);
    }
  }
  ++counter;
  Target = path[static_cast<size_t>(counter)];
}

// --- respawn -----------------------------------------------------------------------

void PlayerScript::Respawn() {
  if (RB) RB->SetVelocity(engine::Vec3::Zero());
  engine::GameObject* point = nullptr;
  if (counter >= 1 && static_cast<size_t>(counter - 1) < path.size())
    point = path[static_cast<size_t>(counter - 1)].Get();
  else if (managerScript && managerScript->FreeMode)
    point = FreeRideSafePoint();
  else if (managerScript)
    // No point reached yet (the bike rolled back off the start): a reset that
    // only stopped it would leave it falling for ever.
    point = managerScript->spawnPoint.Get();
  if (!point) return;
  transform().SetPositionAndRotation(point->transform().position(), point->transform().rotation());
  lastPosition_ = point->transform().position();
  // The rig jumps with the bike and takes its camera home: a camera moved on its
  // own would stay off the rig, far from the bike.
  if (managerScript && managerScript->BikeCam) managerScript->BikeCam->Set();
}

engine::GameObject* PlayerScript::FreeRideSafePoint() const {
  LevelDataScript* record = managerScript ? managerScript->ActiveRecord() : nullptr;
  if (!record || !record->checkpoints) return nullptr;
  std::vector<engine::Handle<engine::GameObject>> points;
  // Gathered at each call, so points switched off since the last respawn are left out.
  CollectActive(*record->checkpoints, points);
  engine::GameObject* best = nullptr;
  float bestDistance = 0;
  for (const auto& p : points) {
    engine::GameObject* o = p.Get();
    if (!o) continue;
    // Measured from the last ground position and not from the bike, which may have fallen far from
    // the course. On a tie the earlier point wins.
    const float d = engine::Distance(o->transform().position(), lastGrounded_);
    if (!best || d < bestDistance) {
      best = o;
      bestDistance = d;
    }
  }
  return best;
}

// --- trigger zones -------------------------------------------------------------------

void PlayerScript::OnTriggerEnter(engine::Component& otherCollider) {
  engine::GameObject& zone = otherCollider.gameObject();
  const std::string& tag = zone.tag();
  if (tag == "finish") {
    Schedule("DelayParticlePlay", 1.0f, [this] { DelayParticlePlay(); });
    if (managerScript)
      managerScript->LevelFinished();
    else
      engine::LogError("PlayerScript: reached the finish '{}', but the scene has no IngameManager", zone.name());
    zone.SetActive(false);
  } else if (tag == "collider") {
    Respawn();
  }
  if (tag == "force") {
    if (auto* push = zone.GetComponent<AddForce>()) {
      if (RB) RB->AddRelativeForce(push->force, engine::ForceMode::Acceleration);
    } else {
      engine::LogError("PlayerScript: \"force\" zone '{}' has no AddForce; the zone is misbuilt", zone.name());
    }
  }
  if (tag == "flip") {
    RotateUpBike();
    Schedule("StopdelayBoosParticles", 4.0f, [this] { StopdelayBoosParticles(); });
  }
  if (tag == "flip2") StartRoutine(anim("stunt1"));
  if (tag == "flip3") RotateRightBike();
  if (tag == "flip4") StartRoutine(anim("stunt2"));
  if (tag == "flip5") StartRoutine(anim("stunt3"));
  if (tag == "flip6") StartRoutine(anim("stunt4"));
  if (tag == "oldbike") {
    if (OldBikeFlag::Of(world()).showOldBike) {
      if (managerScript) SetActive(managerScript->oldBikePanel, true);
    } else {
      Respawn();
    }
  }
  if (tag == "finaljump") {
    auto* jump = zone.GetComponent<jumpCamHandler>();
    LookATTarget* look = jump && jump->camPos ? jump->camPos->GetComponent<LookATTarget>() : nullptr;
    if (look)
      look->CamAnimFinal();
    else
      engine::LogError("PlayerScript: \"finaljump\" zone '{}' lacks a jumpCamHandler with a LookATTarget camPos",
                       zone.name());
  }
  if (tag == "Animate") {
    if (auto* handler = zone.GetComponent<animationHandler>())
      StartSplineRide(*handler);
    else
      engine::LogError("PlayerScript: \"Animate\" zone '{}' has no animationHandler; the zone is misbuilt",
                       zone.name());
  }
}

// --- flips ---------------------------------------------------------------------------

void PlayerScript::RotateUpBike() {
  if (OldBikeFlag::Of(world()).showOldBike) return;
  auto& tweens = engine::TweenSystem::Of(world());
  tweens.LocalRotateLiteral(transform(), {-350, 0, 0}, 1.0f, /*headingNearStart=*/true);
  tweens.DelayedCall(
      1.5f, [this] { FlipAnimationComplete(); }, engine::Handle<engine::Object>(this));
}

void PlayerScript::RotateRightBike() {
  if (OldBikeFlag::Of(world()).showOldBike) return;
  world().SetTimeScale(0.8f);
  auto& tweens = engine::TweenSystem::Of(world());
  tweens.LocalRotateLiteral(transform(), {-320, 360, 0}, 1.5f, /*headingNearStart=*/true);
  tweens.DelayedCall(
      2.5f, [this] { FlipAnimationComplete2(); }, engine::Handle<engine::Object>(this));
}

void PlayerScript::RotateDownBike() {
  auto& tweens = engine::TweenSystem::Of(world());
  tweens.LocalRotateLiteral(transform(), {360, 0, 0}, 1.0f, /*headingNearStart=*/true);
  tweens.DelayedCall(
      1.5f, [this] { FlipAnimationComplete(); }, engine::Handle<engine::Object>(this));
}

void PlayerScript::FlipAnimationComplete() {
  engine::TweenSystem::Of(world()).LocalRotateLiteral(transform(), {0, 0, 0}, 1.0f, /*headingNearStart=*/true);
  Startfliping = true;
}

void PlayerScript::FlipAnimationComplete2() {
  engine::TweenSystem::Of(world()).LocalRotateLiteral(transform(), {0, 0, 0}, 1.0f, /*headingNearStart=*/true);
  world().SetTimeScale(1);
}

engine::Routine PlayerScript::WaitForBikeCrashing() {
  // The wait lets a bad landing show: a bike that is crashed when the second is over gets nothing.
  co_await engine::WaitSeconds{1.0f};
  const bool crashed = BikeScript && BikeScript->crash;
  // Goes by the scene's build index and not by the manager's FreeMode; other scenes pay nothing.
  if (crashed || world().activeScene().buildIndex != kFreeModeSceneIndex) co_return;
  if (engine::GameObject* parent = CoinParentTransform.Get(); parent && !moveCoin.empty())
    world().Instantiate(moveCoin, parent->transform().position(), parent->transform().rotation(), parent);
  // The store is paid first, so the coins count even if the scene has no label.
  AddCoins(Store(world()), kFlipCoins);
  if (engine::Text* label = CoinText.Get()) {
    int shown = 0;
    const std::string& text = label->text;
    // The label is the only place that holds the ride's count: "200" is read back as 200 and
    // becomes "300".
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), shown);
    if (ec != std::errc() || end != text.data() + text.size()) {
      engine::LogError("PlayerScript: the coin label reads '{}', not a number; counting from 0", text);
      // The parse may have got partway, as "12a" leaves 12 here, so the value is cleared.
      shown = 0;
    }
    label->text = std::to_string(SaturatingAdd(shown, kFlipCoins));
  }
}

// --- tricks ----------------------------------------------------------------------------

void PlayerScript::SetRiderPose(bool hands, bool foot) {
  if (!Character) return;
  if (auto* rig = Character->GetComponent<engine::BikeAnimationRig>()) {
    rig->useHands = hands;
    rig->useFoot = foot;
  }
}

void PlayerScript::SetRiderBool(const char* parameter, bool value) {
  if (!Character) return;
  if (auto* animator = Character->GetComponent<engine::Animator>()) animator->SetBool(parameter, value);
}

engine::Routine PlayerScript::anim(const char* parameter) {
  if (OldBikeFlag::Of(world()).showOldBike) co_return;
  SetRiderPose(false, false);
  SetRiderBool(parameter, true);
  co_await engine::WaitSeconds{kTrickSeconds};
  SetRiderPose(true, true);
  SetRiderBool(parameter, false);
}

// --- spline rides ---------------------------------------------------------------------

void PlayerScript::StartSplineRide(const animationHandler& handler) {
  engine::SplineMover* mover = splinee.Get();
  engine::GameObject* holder = handler.spineController.Get();
  // Tested before anything changes, so a misbuilt zone leaves the bike under its normal control.
  if (!mover || !holder) {
    engine::LogError("PlayerScript: spline ride on '{}' without {}", handler.gameObject().name(),
                     mover ? "a spineController" : "a spline mover on the bike");
    return;
  }
  mover->SetSpline(engine::Spline::FromChildren(holder->transform()));
  mover->speed = handler.Speed;
  // The spline, its speed and the start position are set before the mover is enabled, so the ride
  // begins at the start of the new spline.
  mover->SetPosition(0);
  // Copied because removeWaypoint needs both settings at the end of the ride and does not get the
  // handler.
  freeze = handler.freeze;
  usevelocity = handler.UseVelocity;
  if (BikeScript) BikeScript->SetEnabled(false);
  // The mover carries the body; gravity would pile up speed it cannot use.
  if (RB) {
    // Remembered so that a body that had no gravity before the ride does not gain it afterwards.
    gravityBeforeRide_ = RB->useGravity();
    RB->SetUseGravity(false);
  }
  mover->SetEnabled(true);
}

// Called through the mover's onEndReached. The mover goes off before the controller comes back, so
// the two do not drive the bike together.
void PlayerScript::removeWaypoint() {
  if (splinee) splinee->SetEnabled(false);
  if (BikeScript) BikeScript->SetEnabled(true);
  if (managerScript) managerScript->ShowObjects();
  if (RB) {
    RB->SetUseGravity(gravityBeforeRide_);
    // The stop comes before the push: with both set, the old speed is dropped and the bike leaves
    // with the push alone.
    if (freeze) RB->SetVelocity(engine::Vec3::Zero());
    if (usevelocity) RB->AddRelativeForce(engine::Vec3::Forward() * kSplineEndPush, engine::ForceMode::Acceleration);
  }
  freeze = false;
  usevelocity = false;
}

// --- scheduled helpers ------------------------------------------------------------------

void PlayerScript::DelayParticlePlay() { SetActive(Compparticles, true); }

void PlayerScript::StopdelayBoosParticles() { SetActive(BoostParticles, false); }

}  // namespace airtime
