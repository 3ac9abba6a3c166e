#include "game/menu/replays_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace airtime {
namespace {

constexpr engine::Color kRowColor{0.12f, 0.16f, 0.24f, 0.95f};
constexpr engine::Color kChosenColor{0.85f, 0.55f, 0.1f, 0.95f};

// The build's scene names (the scene table's), as the menu names their levels.
struct SceneCaption {
  std::string_view scene;
  std::string_view caption;
};
constexpr SceneCaption kSceneCaptions[] = {{"StuntCareer", "Career"},
                                           {"StuntRacing", "Racing set"},
                                           {"FreeMode", "Free ride"},
                                           {"SecondMode", "Race"},
                                           {"DerbyMode", "Derby"}};

std::string ResultCaption(const ReplayEntry& e) { return e.playable ? ReplayResultName(e.result) : "Other build"; }

}  // namespace

std::string ReplayLevelName(const std::string& scene, int32_t level) {
  for (const SceneCaption& c : kSceneCaptions) {
    if (c.scene != scene) continue;
    return level > 0 ? fmt::format("{} {}", c.caption, level) : std::string(c.caption);
  }
  return level > 0 ? fmt::format("{} {}", scene, level) : scene;
}

std::string ReplayResultName(ReplayResult result) {
  switch (result) {
    case ReplayResult::kFinished:
      return "Finished";
    case ReplayResult::kFailed:
      return "Failed";
    case ReplayResult::kUnfinished:
      break;
  }
  return "Unfinished";
}

std::string ReplayDate(int64_t unixSeconds) {
  if (unixSeconds <= 0) return "-";
  const auto t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return "-";
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min);
}

std::string ReplayTime(uint32_t ms) {
  const uint32_t hundredths = ms / 10;
  return fmt::format("{}:{:02}.{:02}", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

void ReplaysPage::Refresh() {
  const std::string keep = chosen_ && *chosen_ < entries_.size() ? entries_[*chosen_].file : "";
  entries_.clear();
  chosen_.reset();
  ReplayLibrary* folder = library ? library() : nullptr;
  if (folder) entries_ = folder->List();
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!keep.empty() && entries_[i].file == keep) chosen_ = i;
  const int pages = std::max(1, static_cast<int>((entries_.size() + kRowsPerPage - 1) / kRowsPerPage));
  page_ = chosen_ ? static_cast<int>(*chosen_) / kRowsPerPage : std::min(page_, pages - 1);
  if (engine::Text* m = message.Get()) {
    m->text = !folder            ? "Replays are not kept in this game"
              : entries_.empty() ? "No replays yet: every run you ride is kept here"
                                 : "";
  }
  Show();
}

void ReplaysPage::Select(int row) {
  const size_t index = static_cast<size_t>(page_) * kRowsPerPage + static_cast<size_t>(row);
  if (row < 0 || row >= kRowsPerPage || index >= entries_.size()) {
    engine::LogError("Replays: row {} of page {} holds no replay", row, page_ + 1);
    return;
  }
  chosen_ = index;
  Show();
}

void ReplaysPage::NextPage() {
  if (static_cast<size_t>(page_ + 1) * kRowsPerPage < entries_.size()) ++page_;
  Show();
}

void ReplaysPage::PreviousPage() {
  page_ = std::max(page_ - 1, 0);
  Show();
}

std::optional<Replay> ReplaysPage::LoadChosen() {
  ReplayLibrary* folder = library ? library() : nullptr;
  if (!folder || !chosen_ || *chosen_ >= entries_.size()) return std::nullopt;
  ReplayDecode decoded = folder->Load(entries_[*chosen_].file);
  if (!decoded.replay) {
    engine::LogError("Replays: {}", decoded.error);
    if (engine::Text* m = message.Get()) m->text = "This replay cannot be read";
    return std::nullopt;
  }
  return std::move(decoded.replay);
}

void ReplaysPage::Watch() {
  if (std::optional<Replay> replay = LoadChosen(); replay && onWatch) onWatch(std::move(*replay));
}

void ReplaysPage::RaceGhost() {
  if (std::optional<Replay> replay = LoadChosen(); replay && onRace) onRace(std::move(*replay));
}

void ReplaysPage::AskDelete() {
  if (!chosen_) return;
  if (engine::GameObject* dialog = confirmPanel.Get()) dialog->SetActive(true);
}

void ReplaysPage::CancelDelete() {
  if (engine::GameObject* dialog = confirmPanel.Get()) dialog->SetActive(false);
}

void ReplaysPage::ConfirmDelete() {
  CancelDelete();
  ReplayLibrary* folder = library ? library() : nullptr;
  if (!folder || !chosen_ || *chosen_ >= entries_.size()) return;
  const std::string error = folder->Delete(entries_[*chosen_].file);
  chosen_.reset();
  Refresh();
  if (!error.empty()) {
    engine::LogError("Replays: {}", error);
    if (engine::Text* m = message.Get()) m->text = "The replay could not be deleted";
  }
}

void ReplaysPage::Show() {
  for (int r = 0; r < kRowsPerPage; ++r) {
    const size_t index = static_cast<size_t>(page_) * kRowsPerPage + static_cast<size_t>(r);
    Row& row = rows[static_cast<size_t>(r)];
    const bool shown = index < entries_.size();
    if (engine::Button* b = row.button.Get()) b->gameObject().SetActive(shown);
    if (!shown) continue;
    const ReplayEntry& e = entries_[index];
    const std::array<std::string, 6> texts = {e.ghost ? "Best" : "Recent", ReplayLevelName(e.scene, e.level),
                                              ReplayTime(e.timeMs),        ResultCaption(e),
                                              ReplayDate(e.date),          fmt::format("Bike {}", e.vehicle + 1)};
    for (size_t c = 0; c < texts.size(); ++c)
      if (engine::Text* t = row.cells[c].Get()) t->text = texts[c];
    if (engine::Image* image = row.image.Get()) image->color = chosen_ == index ? kChosenColor : kRowColor;
  }
  const int pages = std::max(1, static_cast<int>((entries_.size() + kRowsPerPage - 1) / kRowsPerPage));
  if (engine::Text* t = pageText.Get()) t->text = fmt::format("{} / {}", page_ + 1, pages);
  const bool playable = chosen_ && entries_[*chosen_].playable;
  if (engine::Button* b = watchButton.Get()) b->interactable = playable;
  if (engine::Button* b = raceButton.Get()) b->interactable = playable && entries_[*chosen_].level > 0;
  if (engine::Button* b = deleteButton.Get()) b->interactable = chosen_.has_value();
  if (engine::Button* b = previousButton.Get()) b->interactable = page_ > 0;
  if (engine::Button* b = nextButton.Get()) b->interactable = page_ + 1 < pages;
}

}  // namespace airtime
