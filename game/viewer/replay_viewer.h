#pragma once
// Plays a replay in a world of its own, apart from the game's: pause and play, speeds from a quarter to
// four times, one step forward and back, a seek to any step, and chase, orbit and trackside cameras.
// The ride is only ever stepped one fixed step a frame, as it was ridden, so a moment reached by seeking
// is the moment reached by playing. No world state can be copied faithfully (the physics engine's
// contact caches, running routines, tweens and their closures), so a seek back rides again from the
// start in a fresh world; a seek forward rides on from where it is.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/keys.h"
#include "engine/core/world.h"
#include "engine/ui/hold_button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/replay/replay_file.h"
#include "game/replay/replay_session.h"

namespace airtime {

class ReplayViewer : public engine::Component {
 public:
  // A fresh world with the replay's scene loaded, ready for its first step (its seed, level and vehicle).
  using WorldMaker = std::function<std::unique_ptr<engine::World>(const Replay&)>;
  enum class CameraMode { kChase, kOrbit, kTrackside };
  static constexpr float kSpeeds[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
  static constexpr int kNormalSpeed = 2;
  // A seek by the gamepad's shoulder buttons.
  static constexpr float kJumpSeconds = 5.0f;

  // The viewer's own screen; the scene wires them.
  engine::Handle<engine::HoldButton> timeline;
  engine::Handle<engine::Image> timelineFill;
  engine::Handle<engine::Image> playhead;
  engine::Handle<engine::Text> timeText;
  engine::Handle<engine::Text> speedText;
  engine::Handle<engine::Text> cameraText;
  engine::Handle<engine::Text> playText;
  // Leaves the viewer (its Back button, Escape).
  std::function<void()> onExit;

  // Starts `replay` from its first step, playing at normal speed. False (logged) when no world can ride it.
  bool Begin(Replay replay, WorldMaker maker);

  void TogglePlay();
  void Play();
  void Pause();
  // One fixed step; both pause the ride.
  void StepForward();
  void StepBack();
  void Faster();
  void Slower();
  void NextCamera();
  // To that step (clamped to the ride), paused or playing as before.
  void SeekTo(uint32_t step);
  // To that share of the ride, 0 its start and 1 its end.
  void SeekToShare(float share);
  void Exit();
  // A key or pad button the viewer reads itself; false for one it leaves to the page.
  bool OnKey(engine::Key key);
  bool OnPad(engine::PadButton button);

  uint32_t step() const { return session_ ? session_->steps() : 0; }
  uint32_t steps() const { return replay_.Steps(); }
  bool atEnd() const { return step() >= steps(); }
  bool paused() const { return paused_; }
  float speed() const { return kSpeeds[speedIndex_]; }
  CameraMode camera() const { return camera_; }
  const Replay& replay() const { return replay_; }
  // The world the ride is in; null before Begin.
  engine::World* ride() const { return ride_.get(); }
  // How many times the ride was started again from its first step.
  uint32_t restarts() const { return restarts_; }

  void Update() override;
  void OnDestroy() override;

 private:
  bool Restart();
  void RideTo(uint32_t target);
  void ShowState();
  void PlaceCamera(float dt);

  Replay replay_;
  WorldMaker maker_;
  std::unique_ptr<engine::World> ride_;
  std::unique_ptr<ReplaySession> session_;
  bool paused_ = false;
  int speedIndex_ = kNormalSpeed;
  double owed_ = 0;  // ride seconds due but not yet stepped
  CameraMode camera_ = CameraMode::kChase;
  float orbitDegrees_ = 0;
  bool tracksideSet_ = false;
  engine::Vec3 trackside_;
  bool dragging_ = false;
  uint32_t restarts_ = 0;
};

// A world service: the replay the viewer scene plays when it loads, set by whoever opens the viewer.
struct ReplayToWatch {
  std::optional<Replay> replay;
  // Opened from the Replays page: leaving the viewer goes back to it.
  bool fromReplaysPage = false;
};

// "1:05.30", minutes, seconds and hundredths.
std::string ReplayClock(uint32_t step, uint32_t fixedHz);

}  // namespace airtime
