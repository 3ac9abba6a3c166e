#pragma once
// The Replays page: every level's best run and the recent runs (level, time, result, date, vehicle), a
// page of rows at a time; the chosen one is watched in the viewer, raced as the ghost, or deleted after
// the player confirms.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/replay/replay_library.h"

namespace airtime {

// "Career 3", "Racing set 2", "Free ride", "Race 4", "Derby 1": a replay's level as the menu names it.
std::string ReplayLevelName(const std::string& scene, int32_t level);
// "2027-01-04 05:47" in UTC; "-" for no date.
std::string ReplayDate(int64_t unixSeconds);
// "1:05.30".
std::string ReplayTime(uint32_t ms);
// "Finished", "Failed" or "Unfinished".
std::string ReplayResultName(ReplayResult result);

class ReplaysPage : public engine::Component {
 public:
  static constexpr int kRowsPerPage = 7;
  struct Row {
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Image> image;
    std::array<engine::Handle<engine::Text>, 6> cells;  // kind, level, time, result, date, vehicle
  };

  std::array<Row, kRowsPerPage> rows;
  engine::Handle<engine::Text> pageText;
  engine::Handle<engine::Text> message;
  engine::Handle<engine::Button> watchButton, raceButton, deleteButton, previousButton, nextButton;
  // The dialog that asks before a delete.
  engine::Handle<engine::GameObject> confirmPanel;
  // The player's replays folder; null while the game keeps none (logged on use).
  std::function<ReplayLibrary*()> library;
  std::function<void(Replay)> onWatch;
  // Starts the replay's level with it as the ghost.
  std::function<void(Replay)> onRace;

  void OnEnable() override { Refresh(); }
  // Reads the folder again, keeping the chosen replay chosen when it is still there.
  void Refresh();
  void Select(int row);
  void NextPage();
  void PreviousPage();
  void Watch();
  void RaceGhost();
  // Opens the dialog; ConfirmDelete removes the file and its row, CancelDelete keeps both.
  void AskDelete();
  void ConfirmDelete();
  void CancelDelete();

  const std::vector<ReplayEntry>& entries() const { return entries_; }
  std::optional<size_t> chosen() const { return chosen_; }
  int page() const { return page_; }

 private:
  void Show();
  // The chosen replay read from the folder; empty (the reason shown) when it cannot be.
  std::optional<Replay> LoadChosen();

  std::vector<ReplayEntry> entries_;
  std::optional<size_t> chosen_;
  int page_ = 0;
};

}  // namespace airtime
