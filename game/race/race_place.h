#pragma once
// The player's place among the riders, shown beside the timer while racing:
// every rider's progress is measured along the level's checkpoint line, and
// an opponent counts as ahead once it has crossed the finish line. The same
// progress moves each rider's marker along the progress strip, and the
// player's speed shows beside it.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/text.h"

namespace airtime {

class RaceModeIGM;

// "1st", "2nd", "3rd", "4th"...
std::string Ordinal(int place);

// Progress along a line of points, followed from one step to the next so a
// rider is never matched with a stretch of the course far from the last one.
class LineProgress {
 public:
  void SetLine(std::vector<engine::Vec3> points);
  // Metres along the line of the nearest point to `at`, searching near the last match.
  float Update(engine::Vec3 at);
  // Metres along the line of the nearest point to `at`, over the whole line.
  float Nearest(engine::Vec3 at) const;
  float length() const { return cumulative_.empty() ? 0 : cumulative_.back(); }

 private:
  float Search(engine::Vec3 at, size_t from, size_t to, size_t& segment) const;

  std::vector<engine::Vec3> points_;
  std::vector<float> cumulative_;
  size_t segment_ = 0;
};

class RacePlace : public engine::Component {
 public:
  engine::Handle<RaceModeIGM> manager;
  engine::Handle<engine::Text> label;
  // Markers on the progress strip: the player's first, then one per opponent; spare ones stay hidden.
  std::vector<engine::Handle<engine::GameObject>> markers;
  engine::Handle<engine::Text> speed;

  // 1 for the leader; 0 before the race has its riders.
  int place() const { return place_; }
  int riders() const { return riders_; }
  // Share of the way to the finish line, 0 to 1: the player's, then each opponent's.
  const std::vector<float>& progress() const { return progress_; }

  void Update() override;

 private:
  bool Prepare();
  void ShowProgress();

  bool ready_ = false;
  std::vector<engine::Vec3> line_;
  LineProgress player_;
  std::vector<LineProgress> opponents_;
  float finishAlong_ = 0;
  int place_ = 0;
  int riders_ = 0;
  std::vector<float> progress_;
};

}  // namespace airtime
