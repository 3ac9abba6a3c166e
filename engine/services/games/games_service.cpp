#include "engine/services/games/games_service.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace engine {

GamesService::GamesService(World& world, GamesServiceConfig config)
    : world_(world), config_(std::move(config)), mainThread_(world.mainThread()) {
  // Loaded before the worker exists, so moving a bad file aside cannot cross a write to the same
  // path.
  LoadRecord();
  worker_ = std::thread([this] { Run(); });
  LogInfo("Games service: {} ({})", config_.signedIn ? "signed in" : "not signed in",
          config_.dataDir.empty() ? "record in memory only" : RecordFile().string());
}

GamesService::~GamesService() {
  {
    // Set under the lock, so the worker cannot test its wait condition, miss the change and then
    // sleep through the notify. Run leaves only once the queue is empty, so the join lasts until
    // the remaining jobs are done.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

std::filesystem::path GamesService::RecordFile() const {
  return config_.dataDir.empty() ? std::filesystem::path{} : config_.dataDir / kFileName;
}

void GamesService::LoadRecord() {
  const std::filesystem::path file = RecordFile();
  std::error_code ec;
  if (file.empty()) return;
  // When the status call itself fails, ec is set and the path goes on to the read below, whose
  // error is then the one logged.
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) return;
  if (status.type() != std::filesystem::file_type::regular && !ec) {
    // Not a file we wrote: someone else's folder or pipe is left alone, and the record stays in memory.
    loadError_ = fmt::format("{}: it is {}, not a record file", file.string(), DescribeFileType(status.type()));
    LogError("Games service: {}; keeping the record in memory only (it is left untouched)", loadError_);
    return;
  }
  TextFileRead read = ReadTextFile(file, kMaxRecordBytes);
  GamesRecordParse parsed;
  if (!read.text) {
    parsed.error = fmt::format("{}: cannot be read: {}", file.string(), read.error);
  } else {
    parsed = ParseGamesRecord(*read.text, file.string());
  }
  if (parsed.record) {
    record_ = std::move(*parsed.record);
    return;
  }
  loadError_ = parsed.error;
  // An earlier bad file stays where it is: each refused file gets a name of its own.
  std::filesystem::path aside = file;
  aside += ".bad";
  // The first refused file becomes games_service.txt.bad, the next .bad2, then .bad3. An error
  // from exists() counts as "free" and ends the loop.
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
    aside = file;
    aside += fmt::format(".bad{}", n);
  }
  std::filesystem::rename(file, aside, ec);
  if (ec)
    LogError("Games service: {}; starting a fresh record (the file could not be moved aside: {})", loadError_,
             ec.message());
  else
    LogError("Games service: {}; starting a fresh record (the bad file is kept as {})", loadError_, aside.string());
}

// A refused report is queued too, with accepted and write left false, so its callback comes by the
// same route and in the same order as the others.
void GamesService::ReportScore(std::string_view leaderboardId, int64_t score, Done done) {
  Job job;
  job.done = std::move(done);
  if (!config_.signedIn) {
    LogInfo("Games service: score {} for \"{}\" refused: not signed in", score, leaderboardId);
  } else if (!IsValidGamesId(leaderboardId)) {
    LogError("Games service: score {} refused: \"{}\" is not a valid leaderboard id", score, leaderboardId);
  } else {
    auto it = record_.bestScores.find(leaderboardId);
    // A first score is stored whatever its value, even a negative one. After that only a higher
    // one counts: with 500 stored, 300 changes nothing and 700 replaces it.
    if (it == record_.bestScores.end())
      record_.bestScores.emplace(std::string(leaderboardId), score);
    else if (score > it->second)
      it->second = score;
    job.accepted = true;
    job.write = !config_.dataDir.empty();
    // Formatted here because the worker must not touch record_. A score below the best is still
    // accepted and queues a write of the unchanged record.
    job.text = FormatGamesRecord(record_);
  }
  Queue(std::move(job));
}

void GamesService::ReportProgress(std::string_view achievementId, double percent, Done done) {
  Job job;
  job.done = std::move(done);
  if (!config_.signedIn) {
    LogInfo("Games service: progress {} for \"{}\" refused: not signed in", percent, achievementId);
  } else if (!IsValidGamesId(achievementId)) {
    // Infinities and NaN are turned away before the clamp, since clamping a NaN would let it
    // through into the record.
    LogError("Games service: progress refused: \"{}\" is not a valid achievement id", achievementId);
  } else if (!std::isfinite(percent)) {
    LogError("Games service: progress {} for \"{}\" refused: not a number", percent, achievementId);
  } else {
    // 150 is stored as 100 and -5 as 0. With 60 already stored, a later 40 leaves 60 in place.
    const double clamped = std::clamp(percent, 0.0, 100.0);
    auto it = record_.achievements.find(achievementId);
    if (it == record_.achievements.end())
      record_.achievements.emplace(std::string(achievementId), clamped);
    else
      it->second = std::max(it->second, clamped);
    job.accepted = true;
    job.write = !config_.dataDir.empty();
    job.text = FormatGamesRecord(record_);
  }
  Queue(std::move(job));
}

bool GamesService::ShowLeaderboardUI(std::string_view leaderboardId) {
  if (!config_.signedIn) {
    LogInfo("Games service: leaderboard not shown: not signed in");
    return false;
  }
  std::string body;
  // An id that was never reported, or is not valid, just finds no entry and shows the empty text.
  // Scores appear here as soon as they are reported, before the file is written.
  auto it = record_.bestScores.find(leaderboardId);
  body = it == record_.bestScores.end() ? "No scores yet" : fmt::format("1. You  {}", it->second);
  OpenPanel(Screen::kLeaderboard, fmt::format("Leaderboard {}", leaderboardId), std::move(body));
  return true;
}

bool GamesService::ShowAchievementsUI() {
  if (!config_.signedIn) {
    LogInfo("Games service: achievements not shown: not signed in");
    return false;
  }
  std::string body;
  // The map is ordered, so the lines come out sorted by id.
  for (const auto& [id, percent] : record_.achievements) {
    if (!body.empty()) body += '\n';
    body += percent >= 100 ? fmt::format("{}  unlocked", id) : fmt::format("{}  {}%", id, percent);
  }
  if (body.empty()) body = "No achievements yet";
  OpenPanel(Screen::kAchievements, "Achievements", std::move(body));
  return true;
}

void GamesService::OpenPanel(Screen screen, std::string title, std::string body) {
  // Closing first means a second Show call replaces the panel instead of stacking another on top.
  CloseUI();
  GameObject& panel = world_.CreateObject("GamesServicePanel");
  world_.CreateObject("GamesServiceTitle", &panel).AddComponent<Text>().text = std::move(title);
  world_.CreateObject("GamesServiceText", &panel).AddComponent<Text>().text = std::move(body);
  auto& close = world_.CreateObject("GamesServiceClose", &panel).AddComponent<Button>();
  close.AddListener([this] { CloseUI(); });
  world_.CreateObject("GamesServiceCloseLabel", &close.gameObject()).AddComponent<Text>().text = "Close";
  // Kept as a handle because the panel can go away with its scene; CloseUI and screen() look it up
  // again at each use.
  panel_ = Handle<GameObject>(&panel);
  screen_ = screen;
}

// With no panel open this only resets the fields, so OpenPanel can call it every time.
void GamesService::CloseUI() {
  if (GameObject* panel = panel_.Get()) world_.Destroy(*panel);
  panel_.Reset();
  screen_ = Screen::kNone;
}

GamesService::Screen GamesService::screen() const {
  const GameObject* panel = panel_.Get();
  return panel && !panel->destroyQueued() ? screen_ : Screen::kNone;
}

void GamesService::Queue(Job job) {
  {
    std::lock_guard lock(mutex_);
    // Pushed and counted under one lock, so queued_ matches the jobs a Flush has to wait for.
    queue_.push_back(std::move(job));
    ++queued_;
  }
  wake_.notify_one();
}

void GamesService::Flush() {
  std::unique_lock lock(mutex_);
  // The target is fixed on entry: with 5 queued and 3 finished it waits for two more, and a sixth
  // job added meanwhile does not prolong it. This works because a single worker finishes jobs in
  // queue order.
  const uint64_t target = queued_;
  idle_.wait(lock, [&] { return finished_ >= target; });
}

void GamesService::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // An empty queue after the wait means stopping_ is set; while jobs remain they are run
      // first, even during shutdown.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Without a data directory nothing is written and acceptance alone decides the result;
    // otherwise a failed write turns it into false.
    bool ok = job.accepted;
    if (job.write) ok = WriteFile(job.text) && ok;
    // Posted before finished_ goes up, so when Flush returns the callback is already in the
    // main-thread queue, though it need not have run.
    if (job.done) mainThread_->Post([done = std::move(job.done), ok] { done(ok); });
    {
      std::lock_guard lock(mutex_);
      ++finished_;
    }
    idle_.notify_all();
  }
}

// Replaced whole, so a kill mid-write leaves the old file or the new one.
bool GamesService::WriteFile(const std::string& text) {
  const std::filesystem::path file = RecordFile();
  std::error_code ec;
  std::filesystem::create_directories(config_.dataDir, ec);
  if (std::string error = ReplaceFile(file, text); !error.empty()) {
    LogError("Games service: cannot keep the record in {}: {}", file.string(), error);
    return false;
  }
  return true;
}

}  // namespace engine
