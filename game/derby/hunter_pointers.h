#pragma once
// Where the cars that hunt the player are when the camera does not see them:
// a red pointer at the screen's edge, on the side the hunter is, one per
// hunter off screen. The hunters on screen wear their own marker.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace airtime {

class DerbyModeIGM;

enum class ScreenEdge { kLeft, kRight, kTop, kBottom };

struct EdgePointer {
  engine::UiPoint at;  // reference pixels, the pointer's centre
  ScreenEdge edge;
};

// A pointer for `target` as a camera at `eye` turned `view` sees it (vertical field of view
// `fovDeg`, the reference screen's shape); empty when the target is on screen.
std::optional<EdgePointer> PlaceEdgePointer(engine::Vec3 eye, engine::Quat view, float fovDeg, engine::Vec3 target);

// The sprite of a pointer on that edge ("ui/hunter_left" ...).
std::string EdgePointerSprite(ScreenEdge edge);

class HunterPointers : public engine::Component {
 public:
  static constexpr float kPointerSize = 64;
  static constexpr float kEdgeInset = 44;      // reference pixels from the screen's edge to a pointer's centre
  static constexpr float kLowestCentre = 520;  // reference pixels down: clear of the driving buttons

  engine::Handle<DerbyModeIGM> manager;
  // The camera the player looks through.
  engine::Handle<engine::GameObject> cameraObject;

  // After the camera has moved for this frame.
  void LateUpdate() override;

  // The pointers shown now, one per hunter off screen.
  const std::vector<engine::Handle<engine::GameObject>>& pointers() const { return pool_; }

 private:
  engine::GameObject& PointerAt(size_t index);

  std::vector<engine::Handle<engine::GameObject>> pool_;
};

}  // namespace airtime
