#pragma once
// Stand-in for the platform's games service (leaderboards and achievements),
// installed as a world service. Whether the local player is signed in comes
// from its configuration; the menu never starts a sign-in.
//
// The player's record lives in memory and, with a data directory, in
// games_service.txt there: read and validated when the service starts (a bad
// file is logged, kept aside as games_service.txt.bad, and a fresh record
// begins), written after every report by a thread of the service's own, as a
// real SDK answers from its own thread. Completion callbacks are posted to the
// world's main-thread queue and run at the start of a later frame.
//
// The leaderboard and achievement screens are a panel of scene objects in the
// active scene: "GamesServicePanel" with the labels "GamesServiceTitle" and
// "GamesServiceText" and the button "GamesServiceClose".

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/services/games/games_record.h"

namespace engine {

class World;
class MainThreadQueue;

struct GamesServiceConfig {
  bool signedIn = true;
  std::filesystem::path dataDir;  // empty: the record is kept in memory only
};

class GamesService {
 public:
  using Done = std::function<void(bool success)>;
  enum class Screen { kNone, kLeaderboard, kAchievements };

  static constexpr std::string_view kFileName = "games_service.txt";
  // A record is a few lines per leaderboard and achievement; anything far larger is not one.
  static constexpr size_t kMaxRecordBytes = 1 << 20;

  // Loads the record (main thread); a bad or unreadable file is logged and a fresh record starts.
  GamesService(World& world, GamesServiceConfig config);
  // Writes whatever is still queued, then stops the worker.
  ~GamesService();
  GamesService(const GamesService&) = delete;
  GamesService& operator=(const GamesService&) = delete;

  // Whether the local player is signed in.
  bool IsSignedIn() const { return config_.signedIn; }
  // Submits a score; the leaderboard keeps the best. `done` gets false when not signed in or the id is bad.
  void ReportScore(std::string_view leaderboardId, int64_t score, Done done = {});
  // Reports achievement progress in percent (100 unlocks it); progress never goes down.
  void ReportProgress(std::string_view achievementId, double percent, Done done = {});

  // Opens the panel on that leaderboard; false (nothing shown) when not signed in.
  bool ShowLeaderboardUI(std::string_view leaderboardId);
  // Opens the panel on the achievement list; false (nothing shown) when not signed in.
  bool ShowAchievementsUI();
  // Closes the panel if it is open.
  void CloseUI();
  // The screen on show; kNone once its panel is closed or gone with its scene.
  Screen screen() const;

  // The record as reported so far (main thread).
  const GamesRecord& record() const { return record_; }
  // Why the stored file was refused at start-up; empty when it loaded or did not exist.
  const std::string& loadError() const { return loadError_; }
  // The record's file; empty path when there is no data directory.
  std::filesystem::path RecordFile() const;
  // Blocks until every report queued so far has been written and its callback posted.
  void Flush();

 private:
  struct Job {
    bool write = false;
    std::string text;  // the file's new content
    bool accepted = false;
    Done done;
  };

  void LoadRecord();
  void Queue(Job job);
  void Run();
  bool WriteFile(const std::string& text);
  void OpenPanel(Screen screen, std::string title, std::string body);

  World& world_;
  const GamesServiceConfig config_;
  std::shared_ptr<MainThreadQueue> mainThread_;
  GamesRecord record_;
  std::string loadError_;
  Screen screen_ = Screen::kNone;
  Handle<GameObject> panel_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  uint64_t queued_ = 0;
  uint64_t finished_ = 0;
  bool stopping_ = false;
  std::thread worker_;  // last: starts after everything it reads exists
};

}  // namespace engine
