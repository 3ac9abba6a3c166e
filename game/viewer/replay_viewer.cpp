#include "game/viewer/replay_viewer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/scene_view.h"
#include "engine/ui/rect_transform.h"

namespace airtime {
namespace {

constexpr float kOrbitDegreesPerSecond = 24.0f;
constexpr float kOrbitRadius = 8.0f;
constexpr float kOrbitHeight = 3.0f;
// A trackside camera stands ahead of the rider and beside the line; once the rider is this far off, the next one.
constexpr float kTracksideAhead = 30.0f;
constexpr float kTracksideAside = 7.0f;
constexpr float kTracksideHeight = 2.5f;
constexpr float kTracksideReach = 40.0f;
constexpr engine::Vec3 kLookAtLift{0, 1, 0};
constexpr engine::Key kCameraKey{'c'};

engine::GameObject* Rider(engine::World& world) {
  if (engine::GameObject* tagged = world.FindWithTag("Player")) return tagged;
  return world.Find("Player");
}

const char* CameraName(ReplayViewer::CameraMode mode) {
  switch (mode) {
    case ReplayViewer::CameraMode::kOrbit:
      return "Orbit";
    case ReplayViewer::CameraMode::kTrackside:
      return "Trackside";
    case ReplayViewer::CameraMode::kChase:
      break;
  }
  return "Chase";
}

}  // namespace

std::string ReplayClock(uint32_t step, uint32_t fixedHz) {
  const uint64_t hundredths = static_cast<uint64_t>(step) * 100 / std::max<uint32_t>(fixedHz, 1);
  return fmt::format("{}:{:02}.{:02}", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

bool ReplayViewer::Begin(Replay replay, WorldMaker maker) {
  replay_ = std::move(replay);
  maker_ = std::move(maker);
  paused_ = false;
  speedIndex_ = kNormalSpeed;
  restarts_ = 0;
  engine::InputState& input = world().input();
  const engine::Handle<ReplayViewer> self(this);
  input.keyPress = [self](engine::Key key) { return self && self->OnKey(key); };
  input.padPress = [self](engine::PadButton button) { return self && self->OnPad(button); };
  if (engine::HoldButton* bar = timeline.Get()) {
    // A press and a release seek at once, so a tap between two frames still lands; a drag seeks every frame.
    bar->AddListener([self](bool held) {
      if (!self) return;
      self->dragging_ = held;
      if (const engine::HoldButton* b = self->timeline.Get()) self->SeekToShare(b->across);
    });
  }
  if (!world().GetService<engine::SceneView>()) world().AddService(std::make_unique<engine::SceneView>());
  const bool ok = Restart();
  ShowState();
  return ok;
}

bool ReplayViewer::Restart() {
  ride_.reset();
  session_.reset();
  ++restarts_;
  ride_ = maker_ ? maker_(replay_) : nullptr;
  if (engine::SceneView* view = world().GetService<engine::SceneView>()) view->world = ride_.get();
  tracksideSet_ = false;
  if (!ride_) {
    engine::LogError("Replay viewer: the replay of '{}' cannot be ridden here", replay_.scene);
    return false;
  }
  session_ = std::make_unique<ReplaySession>();
  session_->Play(*ride_, replay_, false);
  return true;
}

void ReplayViewer::RideTo(uint32_t target) {
  target = std::min(target, steps());
  if (!ride_ || target < step()) {
    if (!Restart()) return;
  }
  while (step() < target) ride_->Step();
}

void ReplayViewer::TogglePlay() {
  if (paused_)
    Play();
  else
    Pause();
}

void ReplayViewer::Play() {
  // Play at the end watches it again from the start.
  if (atEnd()) RideTo(0);
  paused_ = false;
  owed_ = 0;
  ShowState();
}

void ReplayViewer::Pause() {
  paused_ = true;
  owed_ = 0;
  ShowState();
}

void ReplayViewer::StepForward() {
  paused_ = true;
  RideTo(step() + 1);
  ShowState();
}

void ReplayViewer::StepBack() {
  paused_ = true;
  if (step() > 0) RideTo(step() - 1);
  ShowState();
}

void ReplayViewer::Faster() {
  speedIndex_ = std::min(speedIndex_ + 1, static_cast<int>(std::size(kSpeeds)) - 1);
  ShowState();
}

void ReplayViewer::Slower() {
  speedIndex_ = std::max(speedIndex_ - 1, 0);
  ShowState();
}

void ReplayViewer::NextCamera() {
  camera_ = camera_ == CameraMode::kChase   ? CameraMode::kOrbit
            : camera_ == CameraMode::kOrbit ? CameraMode::kTrackside
                                            : CameraMode::kChase;
  tracksideSet_ = false;
  PlaceCamera(0);
  ShowState();
}

void ReplayViewer::SeekTo(uint32_t target) {
  RideTo(target);
  owed_ = 0;
  ShowState();
}

void ReplayViewer::SeekToShare(float share) {
  SeekTo(static_cast<uint32_t>(std::lround(std::clamp(share, 0.0f, 1.0f) * static_cast<double>(steps()))));
}

void ReplayViewer::Exit() {
  if (onExit) onExit();
}

bool ReplayViewer::OnKey(engine::Key key) {
  if (key == engine::Key::kSpace) {
    TogglePlay();
  } else if (key == engine::Key::kLeft) {
    StepBack();
  } else if (key == engine::Key::kRight) {
    StepForward();
  } else if (key == engine::Key::kUp) {
    Faster();
  } else if (key == engine::Key::kDown) {
    Slower();
  } else if (key == kCameraKey) {
    NextCamera();
  } else {
    return false;
  }
  return true;
}

bool ReplayViewer::OnPad(engine::PadButton button) {
  const auto jump = static_cast<uint32_t>(std::lround(kJumpSeconds * static_cast<float>(replay_.fixedHz)));
  switch (button) {
    case engine::PadButton::kA:
      TogglePlay();
      return true;
    case engine::PadButton::kDpadLeft:
      StepBack();
      return true;
    case engine::PadButton::kDpadRight:
      StepForward();
      return true;
    case engine::PadButton::kDpadUp:
      Faster();
      return true;
    case engine::PadButton::kDpadDown:
      Slower();
      return true;
    case engine::PadButton::kY:
      NextCamera();
      return true;
    case engine::PadButton::kLeftShoulder:
      SeekTo(step() > jump ? step() - jump : 0);
      return true;
    case engine::PadButton::kRightShoulder:
      SeekTo(step() + jump);
      return true;
    case engine::PadButton::kB:
      Exit();
      return true;
    default:
      return false;
  }
}

void ReplayViewer::Update() {
  if (engine::HoldButton* bar = timeline.Get(); bar && bar->held()) {
    SeekToShare(bar->across);
  } else if (!paused_ && ride_) {
    // Whole fixed steps only, so the ride sees the frames it was ridden with at any speed.
    const double stepSeconds = ride_->time().fixedDeltaTime;
    owed_ += static_cast<double>(time().deltaTime) * static_cast<double>(speed());
    const auto due = static_cast<uint32_t>(std::floor(owed_ / stepSeconds));
    owed_ -= due * stepSeconds;
    RideTo(step() + due);
    if (atEnd()) Pause();
  }
  PlaceCamera(time().unscaledDeltaTime);
  ShowState();
}

void ReplayViewer::PlaceCamera(float dt) {
  engine::SceneView* view = world().GetService<engine::SceneView>();
  if (!view) return;
  view->ownCamera = false;
  engine::GameObject* rider = ride_ ? Rider(*ride_) : nullptr;
  if (!rider || camera_ == CameraMode::kChase) return;
  const engine::Vec3 target = rider->transform().position() + kLookAtLift;
  engine::Vec3 eye;
  if (camera_ == CameraMode::kOrbit) {
    orbitDegrees_ = engine::WrapDegrees(orbitDegrees_ + kOrbitDegreesPerSecond * dt);
    const float a = orbitDegrees_ * 3.14159265f / 180.0f;
    eye = target + engine::Vec3{std::sin(a) * kOrbitRadius, kOrbitHeight, std::cos(a) * kOrbitRadius};
  } else {
    if (!tracksideSet_ || engine::Distance(trackside_, target) > kTracksideReach) {
      engine::Vec3 ahead = rider->transform().rotation() * engine::Vec3::Forward();
      ahead.y = 0;
      if (ahead.SqrLength() < 1e-4f) ahead = engine::Vec3::Forward();
      ahead = ahead.Normalized();
      const engine::Vec3 aside{ahead.z, 0, -ahead.x};
      trackside_ = target + ahead * kTracksideAhead + aside * kTracksideAside + engine::Vec3{0, kTracksideHeight, 0};
      tracksideSet_ = true;
    }
    eye = trackside_;
  }
  view->ownCamera = true;
  view->cameraPosition = eye;
  view->cameraRotation = engine::Quat::LookRotation(target - eye);
}

void ReplayViewer::ShowState() {
  const uint32_t hz = replay_.fixedHz;
  if (engine::Text* t = timeText.Get()) t->text = ReplayClock(step(), hz) + " / " + ReplayClock(steps(), hz);
  if (engine::Text* t = speedText.Get()) t->text = fmt::format("{}x", speed());
  if (engine::Text* t = cameraText.Get()) t->text = CameraName(camera_);
  if (engine::Text* t = playText.Get()) t->text = paused_ ? "Play" : "Pause";
  const float share = steps() ? static_cast<float>(step()) / static_cast<float>(steps()) : 0.0f;
  if (engine::Image* fill = timelineFill.Get()) fill->SetFillAmount(share);
  if (engine::Image* head = playhead.Get()) {
    // The playhead sits on the bar at the ride's share; its parent is the bar.
    engine::RectTransform& rect = engine::RectOf(head->gameObject());
    rect.anchorMin = {share, 0};
    rect.anchorMax = {share, 1};
  }
}

void ReplayViewer::OnDestroy() {
  engine::InputState& input = world().input();
  input.keyPress = nullptr;
  input.padPress = nullptr;
  if (engine::SceneView* view = world().GetService<engine::SceneView>()) {
    view->world = nullptr;
    view->ownCamera = false;
  }
  session_.reset();
  ride_.reset();
}

}  // namespace airtime
