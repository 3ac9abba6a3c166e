#include "game/race/race_place.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/vehicles/bike_controller.h"
#include "game/race/finish_line.h"
#include "game/race/player_race_script.h"
#include "game/race/race_mode_igm.h"

namespace airtime {

namespace {
// Segments looked at behind and ahead of the last match.
constexpr size_t kSearchBack = 2;
constexpr size_t kSearchAhead = 6;
}  // namespace

// 11, 12 and 13 keep "th" whatever their last digit, also past a hundred: 112 leaves 12 and gives
// "112th", while 122 leaves 22 and gives "122nd".
std::string Ordinal(int place) {
  const int tens = place % 100;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    if (place % 10 == 1) suffix = "st";
    if (place % 10 == 2) suffix = "nd";
    if (place % 10 == 3) suffix = "rd";
  }
  return fmt::format("{}{}", place, suffix);
}

void LineProgress::SetLine(std::vector<engine::Vec3> points) {
  points_ = std::move(points);
  cumulative_.assign(points_.size(), 0);
  // Each entry is the distance from the first point, so stretches of 10 and 5 give 0, 10, 15.
  for (size_t i = 1; i < points_.size(); ++i)
    cumulative_[i] = cumulative_[i - 1] + engine::Distance(points_[i - 1], points_[i]);
  segment_ = 0;
}

float LineProgress::Update(engine::Vec3 at) {
  if (points_.size() < 2) return 0;
  // The test guards the subtraction, as size_t would wrap below zero. From segment 5 the window
  // runs from 3 to 11, cut short at the line's last segment.
  const size_t from = segment_ > kSearchBack ? segment_ - kSearchBack : 0;
  return Search(at, from, std::min(points_.size() - 2, segment_ + kSearchAhead), segment_);
}

float LineProgress::Nearest(engine::Vec3 at) const {
  if (points_.size() < 2) return 0;
  size_t ignored = 0;
  return Search(at, 0, points_.size() - 2, ignored);
}

float LineProgress::Search(engine::Vec3 at, size_t from, size_t to, size_t& segment) const {
  float best = std::numeric_limits<float>::max();
  float along = 0;
  for (size_t i = from; i <= to; ++i) {
    const engine::Vec3 a = points_[i], d = points_[i + 1] - a;
    const float len2 = engine::Dot(d, d);
    // Repeated points make a segment of no length, where t stays 0 instead of dividing by zero.
    // The clamp keeps the match between the segment's two ends.
    const float t = len2 > 0 ? std::clamp(engine::Dot(at - a, d) / len2, 0.0f, 1.0f) : 0.0f;
    const float distance = engine::Distance(at, a + d * t);
    if (distance < best) {
      best = distance;
      segment = i;
      along = cumulative_[i] + t * (cumulative_[i + 1] - cumulative_[i]);
    }
  }
  return along;
}

bool RacePlace::Prepare() {
  RaceModeIGM* m = manager.Get();
  if (!m || !m->Player) return false;
  auto* rider = m->Player->GetComponent<PlayerRaceScript>();
  LevelDataRaceModeScript* record = m->ActiveRecord();
  if (!rider || !record || rider->path.empty()) return false;
  line_.clear();
  if (!record->spawnPoint.empty() && record->spawnPoint.front())
    line_.push_back(record->spawnPoint.front()->transform().position());
  for (const auto& point : rider->path)
    if (point) line_.push_back(point->transform().position());
  player_.SetLine(line_);
  // Followers are matched to AICar by index, so a slot with an empty handle still gets one.
  opponents_.assign(m->AICar.size(), LineProgress{});
  for (auto& o : opponents_) o.SetLine(line_);
  // Where the finish line stands along the line.
  finishAlong_ = player_.length();
  if (const FinishLine* finish = world().FindObjectOfType<FinishLine>())
    finishAlong_ = player_.Nearest(finish->transform().position());
  ready_ = true;
  return true;
}

void RacePlace::Update() {
  RaceModeIGM* m = manager.Get();
  if (!m) return;
  if (!ready_ && !Prepare()) return;
  // The place holds once the player has crossed the line.
  if (auto* bike = m->Player ? m->Player->GetComponent<engine::BikeController>() : nullptr;
      bike && !bike->activeControl)
    return;
  const float mine = m->Player ? player_.Update(m->Player->transform().position()) : 0;
  const float finish = std::max(finishAlong_, 1.0f);
  progress_.assign(1, std::clamp(mine / finish, 0.0f, 1.0f));
  int ahead = 0;
  for (size_t k = 0; k < m->AICar.size() && k < opponents_.size(); ++k) {
    const engine::GameObject* car = m->AICar[k].Get();
    if (!car) continue;
    const float theirs = opponents_[k].Update(car->transform().position());
    if (theirs > mine || theirs >= finishAlong_) ++ahead;
    progress_.push_back(std::clamp(theirs / finish, 0.0f, 1.0f));
  }
  riders_ = 1 + static_cast<int>(m->AICar.size());
  place_ = 1 + ahead;
  if (label) label->text = fmt::format("{} / {}", Ordinal(place_), riders_);
  ShowProgress();
}

void RacePlace::ShowProgress() {
  for (size_t i = 0; i < markers.size(); ++i) {
    engine::GameObject* marker = markers[i].Get();
    if (!marker) continue;
    const bool shown = i < progress_.size();
    marker->SetActive(shown);
    if (!shown) continue;
    auto& rect = engine::RectOf(*marker);
    const engine::UiPoint size{rect.offsetMax.x - rect.offsetMin.x, rect.offsetMax.y - rect.offsetMin.y};
    rect.Place({progress_[i], 0.5f}, size);
  }
  if (!speed) return;
  RaceModeIGM* m = manager.Get();
  const auto* bike = m && m->Player ? m->Player->GetComponent<engine::BikeController>() : nullptr;
  speed->text = fmt::format("{:.0f} km/h", bike ? bike->SpeedKmh() : 0.0f);
}

}  // namespace airtime
