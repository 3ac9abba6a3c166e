#include "tests/support/human_rider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "engine/ui/text.h"
#include "engine/vehicles/bike_controller.h"

namespace airtime::test {

using engine::Vec3;
using engine::VehicleInput;

// --- hands --------------------------------------------------------------------

HumanHands::HumanHands(engine::World& world, double decideEvery, double reaction)
    : world_(world), decideEvery_(decideEvery), reaction_(reaction) {}

double HumanHands::now() const { return world_.time().time; }

bool HumanHands::DecisionDue() {
  const double t = now();
  if (nextDecision_ >= 0 && t + 1e-9 < nextDecision_) return false;
  nextDecision_ = (nextDecision_ < 0 ? t : nextDecision_) + decideEvery_;
  if (nextDecision_ <= t) nextDecision_ = t + decideEvery_;
  return true;
}

void HumanHands::Forget(VehicleInput input, double from) {
  std::erase_if(planned_, [&](const Move& m) { return m.input == input && m.at >= from - 1e-9; });
}

void HumanHands::Hold(VehicleInput input, double seconds) {
  const double at = now() + reaction_;
  Forget(input, at);
  planned_.push_back({at, input, true});
  planned_.push_back({at + seconds, input, false});
}

void HumanHands::Release(VehicleInput input) {
  const double at = now() + reaction_;
  Forget(input, at);
  planned_.push_back({at, input, false});
}

void HumanHands::ReleaseAll() {
  for (int i = 0; i < engine::kVehicleInputCount; ++i) Release(static_cast<VehicleInput>(i));
}

void HumanHands::Act() {
  const double t = now();
  // In time order; at the same moment a release before a press, so back-to-back holds join up.
  std::stable_sort(planned_.begin(), planned_.end(),
                   [](const Move& a, const Move& b) { return a.at != b.at ? a.at < b.at : !a.press && b.press; });
  size_t done = 0;
  for (; done < planned_.size() && planned_[done].at <= t + 1e-9; ++done)
    world_.input().Set(planned_[done].input, planned_[done].press);
  planned_.erase(planned_.begin(), planned_.begin() + static_cast<std::ptrdiff_t>(done));
}

// --- the rider ------------------------------------------------------------------

namespace {

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

float SignedAngle(Vec3 from, Vec3 to) {
  const float cross = from.z * to.x - from.x * to.z;  // right of `from` is positive
  return std::atan2(cross, from.x * to.x + from.z * to.z) * engine::kRad2Deg;
}

// Distance from `p` to the segment a-b and where along it (0 to 1) the nearest point is.
std::pair<float, float> ToSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float len2 = engine::Dot(ab, ab);
  const float s = len2 > 1e-6f ? std::clamp(engine::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return {engine::Distance(p, a + ab * s), s};
}

// Braking it trusts when a slower stretch comes into sight (m/s²).
constexpr float kComfortBrake = 4;
// A move this long in a frame is a respawn: it looks for the road afresh.
constexpr float kLostMetres = 10;

}  // namespace

HumanBikeRider::HumanBikeRider(engine::World& world, engine::GameObject& bike, std::vector<Vec3> road,
                               HumanRiderStyle style, double decideEvery, double reaction)
    : hands_(world, decideEvery, reaction), world_(world), bike_(&bike), road_(std::move(road)), style_(style) {
  lastSeen_ = bike.transform().position();
  if (road_.size() < 2) road_.push_back(lastSeen_ + bike.transform().rotation() * Vec3::Forward() * 10.0f);
  segment_ = FindSegment(lastSeen_);
}

size_t HumanBikeRider::FindSegment(Vec3 at) {
  const size_t n = road_.size() - 1;
  const bool lost = engine::Distance(at, lastSeen_) > kLostMetres;
  const size_t from = lost ? 0 : (segment_ > 2 ? segment_ - 2 : 0);
  const size_t to = lost ? n : std::min(n, segment_ + 6);
  size_t best = segment_;
  float bestDistance = std::numeric_limits<float>::max();
  for (size_t i = from; i < to; ++i) {
    const float d = ToSegment(at, road_[i], road_[i + 1]).first;
    if (d < bestDistance - 1e-3f) best = i, bestDistance = d;
  }
  return std::min(best, n - 1);
}

Vec3 HumanBikeRider::PointAhead(size_t segment, Vec3 at, float metres) const {
  Vec3 from =
      road_[segment] + (road_[segment + 1] - road_[segment]) * ToSegment(at, road_[segment], road_[segment + 1]).second;
  for (size_t i = segment + 1; i < road_.size(); ++i) {
    const float left = engine::Distance(from, road_[i]);
    if (left >= metres) return from + (road_[i] - from) * (metres / std::max(left, 1e-4f));
    metres -= left;
    from = road_[i];
  }
  // Past the last gate the road goes on the way it went.
  const Vec3 last = (road_.back() - road_[road_.size() - 2]).Normalized();
  return from + last * metres;
}

float HumanBikeRider::SpeedForRoadAhead(size_t segment, Vec3 at) const {
  float speed = style_.cruiseSpeed;
  float seen = engine::Distance(Flat(at), Flat(road_[segment + 1]));
  for (size_t i = segment + 1; i + 1 < road_.size() && seen < style_.sight; ++i) {
    const Vec3 in = Flat(road_[i] - road_[i - 1]);
    const Vec3 out = Flat(road_[i + 1] - road_[i]);
    const float turn = std::abs(SignedAngle(in, out)) * engine::kDeg2Rad;
    const float spacing = 0.5f * (in.Length() + out.Length());
    if (turn > 0.02f && spacing > 0.5f) {
      const float radius = spacing / turn;
      const float bend = std::sqrt(style_.bendGrip * radius);
      speed = std::min(speed, std::sqrt(bend * bend + 2 * kComfortBrake * seen));
    }
    seen += out.Length();
  }
  return speed;
}

std::string HumanBikeRider::SignText() const {
  const engine::GameObject* sign = world_.Find("JumpSign");
  const auto* text = sign ? sign->GetComponent<engine::Text>() : nullptr;
  return text ? text->text : std::string();
}

void HumanBikeRider::Frame() {
  if (hands_.DecisionDue()) Decide();
  hands_.Act();
  if (engine::GameObject* bike = bike_.Get()) lastSeen_ = bike->transform().position();
}

void HumanBikeRider::Decide() {
  engine::GameObject* bike = bike_.Get();
  const engine::BikeController* controller = bike ? bike->GetComponent<engine::BikeController>() : nullptr;
  if (!controller) return;
  if (!controller->grounded || controller->crash || !controller->isActiveAndEnabled()) {
    // Flying, falling or carried: hands off.
    hands_.ReleaseAll();
    return;
  }
  const Vec3 at = bike->transform().position();
  segment_ = FindSegment(at);
  const float speed = controller->ForwardSpeed();

  // Steering: the nose toward the road a little ahead.
  const float look = std::clamp(0.6f * std::abs(speed), 5.0f, 14.0f);
  const Vec3 aim = PointAhead(segment_, at, look);
  const Vec3 nose = Flat(bike->transform().rotation() * Vec3::Forward());
  const float off = SignedAngle(nose, Flat(aim - at));
  // How fast the view swings (degrees a second, right positive), from the last look.
  const float heading = SignedAngle(Vec3::Forward(), nose);
  const double since = hands_.now() - lastDecision_;
  const float turning = lastDecision_ >= 0 && since > 1e-3
                            ? std::remainder(heading - lastHeading_, 360.0f) / static_cast<float>(since)
                            : 0.0f;
  lastHeading_ = heading;
  lastDecision_ = hands_.now();
  const float ahead = off - turning * style_.steerLead;
  const double press = std::min(0.25, std::abs(ahead) * style_.steerSecondsPerDegree);
  if (std::abs(ahead) > style_.steerDeadZone && speed > 1) {
    const VehicleInput side = ahead > 0 ? VehicleInput::kRight : VehicleInput::kLeft;
    hands_.Release(ahead > 0 ? VehicleInput::kLeft : VehicleInput::kRight);
    hands_.Hold(side, press);
    ++presses_;
  } else {
    hands_.Release(VehicleInput::kLeft);
    hands_.Release(VehicleInput::kRight);
  }

  // Speed: the jump sign when one is up, else the road in sight.
  const std::string sign = SignText();
  float want = SpeedForRoadAhead(segment_, at);
  if (sign.find("slow down") != std::string::npos)
    want = std::min(want, speed - 2);
  else if (sign.find("faster") != std::string::npos)
    want = std::max(want, speed + 1);
  else if (sign.find("hold") != std::string::npos)
    want = speed;
  const float gap = want - speed;
  if (gap > 0.3f) {
    hands_.Release(VehicleInput::kBrake);
    hands_.Hold(VehicleInput::kThrottle, std::min(0.25, 0.08 + 0.1 * gap));
    ++presses_;
  } else if (gap < -1.0f && speed > 2) {
    hands_.Release(VehicleInput::kThrottle);
    hands_.Hold(VehicleInput::kBrake, std::min(0.25, 0.04 * -gap));
    ++presses_;
  }
  trace_ += fmt::format("  {:7.2f} s at {} {:5.1f} m/s want {:5.1f}, {:+5.1f} deg off{}\n", hands_.now(),
                        engine::ToString(at), speed, want, off, sign.empty() ? "" : ", sign: " + sign);
}

}  // namespace airtime::test
