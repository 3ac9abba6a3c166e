#include "game/stunt/jump_speed_sign.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/vehicles/bike_controller.h"
#include "game/stunt/autopilot_pace.h"
#include "game/stunt/ingame_manager.h"
#include "game/stunt/old_bike_flag.h"
#include "game/stunt/player_script.h"

namespace airtime {

namespace {

const engine::Color kSlowColor{0.95f, 0.2f, 0.15f, 1};
const engine::Color kFastColor{1.0f, 0.7f, 0.1f, 1};
const engine::Color kHoldColor{0.2f, 0.9f, 0.3f, 1};

}  // namespace

const char* JumpSpeedSign::Advice(const TakeOff& t, float speed, float along, float gravity, float rolling,
                                  float airDrag) {
  engine::Vec3 kicker = t.lip - t.kickerStart;
  const float length = std::max(kicker.Length(), 0.1f);
  const float slope = kicker.y / length;
  // Coasting from here to the lip: the climb and the drag take their share;
  // at the foot the kink keeps only the speed along the kicker.
  const float left = std::clamp(length - std::max(along, 0.0f), 0.0f, length);
  float v = speed;
  if (along < 0) v *= std::cos(std::clamp(t.kink, 0.0f, 60.0f) * engine::kDeg2Rad);
  const float lip2 = v * v - 2 * left * (gravity * slope + rolling + airDrag * v * v);
  const float atLip = std::sqrt(std::max(lip2, 0.0f));
  if (atLip > t.speed + kWindow) return kSlowDown;
  if (atLip < t.speed - kWindow) return kFaster;
  return kHold;
}

void JumpSpeedSign::Update() {
  engine::Text* text = label.Get();
  if (!text) return;
  const char* advice = nullptr;
  PlayerScript* rider = PlayerScript::Instance.Get();
  IngameManager* manager = IngameManager::instance.Get();
  LevelDataScript* record = manager ? manager->ActiveRecord() : nullptr;
  const LevelPathSpeeds* speeds = record ? record->GetComponent<LevelPathSpeeds>() : nullptr;
  const engine::BikeController* bike = rider ? rider->BikeScript.Get() : nullptr;
  // A bike too old for the level flies no flips: the sign has nothing to say.
  if (speeds && bike && !OldBikeFlag::Of(world()).showOldBike && !manager->GameFinished) {
    const engine::Vec3 at = rider->transform().position();
    for (const TakeOff& t : speeds->takeOffs) {
      if (rider->counter != t.pointAfter && rider->counter != t.pointAfter - 1) continue;
      engine::Vec3 dir = t.lip - t.kickerStart;
      const float length = dir.Length();
      if (length < 1e-3f) continue;
      dir = dir / length;
      const float along = engine::Dot(at - t.kickerStart, dir);
      if (along >= length || engine::Distance(at, t.lip) > kSightMetres) continue;
      const engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(world());
      const float gravity = physics ? -physics->gravity().y : 9.81f;
      advice =
          Advice(t, bike->ForwardSpeed(), along, gravity, bike->settings.rollingResistance, bike->settings.airDrag);
      break;
    }
  }
  text->gameObject().SetActive(advice != nullptr);
  if (!advice) return;
  if (text->text != advice) text->text = advice;
  const engine::Color colour = advice == kSlowDown ? kSlowColor : advice == kFaster ? kFastColor : kHoldColor;
  if (text->color != colour) text->color = colour;
}

}  // namespace airtime
