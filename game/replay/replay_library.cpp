#include "game/replay/replay_library.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <system_error>
#include <tuple>

#include "engine/core/log.h"

namespace airtime {
namespace {

constexpr std::string_view kRunPrefix = "run-";
constexpr std::string_view kGhostPrefix = "best-";
constexpr std::string_view kExtension = ".rpl";

// "run-000042.rpl" → 42.
std::optional<uint32_t> RunNumber(std::string_view name) {
  if (!name.starts_with(kRunPrefix) || !name.ends_with(kExtension)) return std::nullopt;
  const std::string_view digits = name.substr(kRunPrefix.size(), name.size() - kRunPrefix.size() - kExtension.size());
  uint32_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc{} || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return n;
}

bool PlainName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != ".." &&
         name.ends_with(kExtension) && name.size() > kExtension.size();
}

ReplayEntry EntryOf(const std::string& file, const Replay& r, bool ghost, std::string_view physics) {
  return {file, r.scene, r.level, r.timeMs, r.result, r.date, r.vehicle, ghost, r.physicsIdentity == physics};
}

}  // namespace

ReplayLibrary::ReplayLibrary(const std::filesystem::path& dataDir, std::string physicsIdentity)
    : folder_(dataDir / kFolder), physics_(std::move(physicsIdentity)) {}

std::string ReplayLibrary::GhostFileName(std::string_view scene, int32_t level) {
  std::string safe;
  for (char c : scene) safe.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return fmt::format("{}{}-{}{}", kGhostPrefix, safe, level, kExtension);
}

std::vector<std::pair<uint32_t, std::string>> ReplayLibrary::RunFiles() const {
  std::vector<std::pair<uint32_t, std::string>> runs;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (auto n = RunNumber(name)) runs.emplace_back(*n, std::move(name));
  }
  std::sort(runs.begin(), runs.end());
  return runs;
}

std::vector<ReplayEntry> ReplayLibrary::List() const {
  std::vector<ReplayEntry> ghosts;
  std::vector<std::pair<uint32_t, ReplayEntry>> numbered;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto number = RunNumber(name);
    const bool ghost = name.starts_with(kGhostPrefix) && name.ends_with(kExtension);
    if (!number && !ghost) continue;
    ReplayDecode decoded = LoadReplayFileAnyPhysics(it->path());
    if (!decoded.replay) {
      engine::LogError("Replay skipped: {}", decoded.error);
      continue;
    }
    ReplayEntry entry = EntryOf(name, *decoded.replay, ghost, physics_);
    if (ghost) {
      ghosts.push_back(std::move(entry));
    } else {
      numbered.emplace_back(*number, std::move(entry));
    }
  }
  std::sort(ghosts.begin(), ghosts.end(), [](const ReplayEntry& a, const ReplayEntry& b) {
    return std::tie(a.scene, a.level) < std::tie(b.scene, b.level);
  });
  std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [n, entry] : numbered) ghosts.push_back(std::move(entry));
  return ghosts;
}

ReplayDecode ReplayLibrary::Load(std::string_view file) const {
  if (!PlainName(file)) return {std::nullopt, fmt::format("{}: not a replay's name in {}", file, folder_.string())};
  return LoadReplayFile(folder_ / file, physics_);
}

std::optional<Replay> ReplayLibrary::Ghost(std::string_view scene, int32_t level) const {
  const std::filesystem::path path = folder_ / GhostFileName(scene, level);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  ReplayDecode decoded = LoadReplayFile(path, physics_);
  if (!decoded.replay) {
    engine::LogError("Ghost skipped: {}", decoded.error);
    return std::nullopt;
  }
  if (decoded.replay->scene != scene || decoded.replay->level != level ||
      decoded.replay->result != ReplayResult::kFinished) {
    engine::LogError("Ghost skipped: {}: it is no finished run of {} level {}", path.string(), scene, level);
    return std::nullopt;
  }
  return std::move(decoded.replay);
}

ReplaySaved ReplayLibrary::Save(Replay replay) {
  ReplaySaved saved;
  if (replay.date == 0) {
    replay.date =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    saved.error = fmt::format("{}: cannot make the folder: {}", folder_.string(), ec.message());
    engine::LogError("Replay not saved: {}", saved.error);
    return saved;
  }
  auto runs = RunFiles();
  const uint32_t next = runs.empty() ? 1 : runs.back().first + 1;
  const std::string runFile = fmt::format("{}{:06}{}", kRunPrefix, next, kExtension);
  if (std::string error = SaveReplayFile(folder_ / runFile, replay); !error.empty()) {
    saved.error = error;
    engine::LogError("Replay not saved: {}", error);
  } else {
    saved.runFile = runFile;
    runs.emplace_back(next, runFile);
    // Only once the new run is whole do the oldest go.
    for (size_t i = 0; i + kKeptRuns < runs.size(); ++i) {
      if (!std::filesystem::remove(folder_ / runs[i].second, ec) && ec)
        engine::LogError("Old replay not removed: {}: {}", (folder_ / runs[i].second).string(), ec.message());
    }
  }
  if (replay.result != ReplayResult::kFinished) return saved;
  const std::optional<Replay> best = Ghost(replay.scene, replay.level);
  if (best && best->timeMs <= replay.timeMs) return saved;
  const std::filesystem::path ghost = folder_ / GhostFileName(replay.scene, replay.level);
  if (std::string error = SaveReplayFile(ghost, replay); !error.empty()) {
    engine::LogError("Ghost not saved: {}", error);
    if (saved.error.empty()) saved.error = error;
    return saved;
  }
  saved.newGhost = true;
  engine::LogInfo("Ghost of {} level {}: {} ms{}", replay.scene, replay.level, replay.timeMs,
                  best ? fmt::format(" (was {} ms)", best->timeMs) : std::string());
  return saved;
}

int ReplayLibrary::RemoveStaleTemporaries() {
  int removed = 0;
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find(std::string(kExtension) + ".tmp-") != std::string::npos) stale.push_back(it->path());
  }
  for (const auto& path : stale)
    if (std::filesystem::remove(path, ec)) ++removed;
  return removed;
}

std::string ReplayLibrary::Delete(std::string_view file) {
  if (!PlainName(file)) return fmt::format("{}: not a replay's name in {}", file, folder_.string());
  const std::filesystem::path path = folder_ / file;
  std::error_code ec;
  if (!std::filesystem::remove(path, ec)) {
    std::string error = fmt::format("{}: {}", path.string(), ec ? ec.message() : "no such replay");
    engine::LogError("Replay not deleted: {}", error);
    return error;
  }
  return {};
}

}  // namespace airtime
