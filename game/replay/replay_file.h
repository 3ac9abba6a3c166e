#pragma once
// A ride's replay: what makes the run reproducible and its vehicle inputs per fixed game step,
// run-length encoded. All numbers little-endian:
//   magic "ATREPLAY" · u16 version · str physics identity · str scene · i32 vehicle · i32 paint
//   · u64 seed · u32 fixed steps per second · u32 steps · u32 runs · runs × (u8 held bits, steps as
//   a LEB128 varint)
//   · u8 result · u32 time in ms · i32 level · i64 date (Unix seconds)
//   · u32 splits · splits × u32 ms · u16 poses per second · u32 poses · poses
//   · u32 resets · resets × (the step it came before, a LEB128 varint)
//   · u64 FNV-1a checksum of every byte before it
// where str is a u16 length and that many bytes. Held bit i is engine::VehicleInput i; bit 7: the
// autopilot rode that step (it decides from the world alone, so riding it again rides the same).
// A pose is the rider's position in mm (the first as three i32, each later one as three zigzag
// LEB128 varints of its change) and rotation as four i16 (x y z w, times 32767); the time is the
// level's own clock at its end, the splits are that clock at each checkpoint passed. A reset is a press
// of the level's Reset button: it moves the rider as no held input does, so a replay presses it again.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace airtime {

inline constexpr std::string_view kReplayMagic = "ATREPLAY";
inline constexpr uint16_t kReplayVersion = 3;
// A day of riding at 240 steps a second; more is no ride of ours but a damaged count.
inline constexpr uint32_t kMaxReplaySteps = 24u * 3600u * 240u;
inline constexpr size_t kMaxReplayTextBytes = 256;
inline constexpr uint32_t kMaxReplaySplits = 4096;
inline constexpr uint16_t kMaxReplayPoseHz = 240;
inline constexpr size_t kMaxReplayFileBytes = 8u << 20;
inline constexpr uint8_t kReplayAutopilotBit = 0x80;

enum class ReplayResult : uint8_t { kUnfinished = 0, kFinished = 1, kFailed = 2 };

struct ReplayRun {
  uint8_t held = 0;  // bit i: engine::VehicleInput i held
  uint32_t steps = 0;
  bool operator==(const ReplayRun&) const = default;
};

// A sampled pose of the rider, quantised as the file keeps it (so a pose reads back bit for bit).
struct ReplayPose {
  int32_t mm[3] = {0, 0, 0};
  int16_t rotation[4] = {0, 0, 0, 32767};  // x y z w times 32767
  bool operator==(const ReplayPose&) const = default;
};

struct Replay {
  std::string physicsIdentity;
  std::string scene;
  int32_t vehicle = 0;
  int32_t paint = -1;  // -1: not recorded
  uint64_t seed = 0;
  uint32_t fixedHz = 60;
  std::vector<ReplayRun> runs;
  ReplayResult result = ReplayResult::kUnfinished;
  uint32_t timeMs = 0;             // the level's own time at the run's end
  int32_t level = 0;               // the level number within the scene (0: the scene has none)
  int64_t date = 0;                // when the run ended, Unix seconds
  std::vector<uint32_t> splitsMs;  // the level's time at each checkpoint passed
  uint16_t poseHz = 0;             // 0: no poses
  std::vector<ReplayPose> poses;   // the rider's pose poseHz times a second from the first step
  std::vector<uint32_t> resets;    // Reset pressed before these steps (0: before the first), in order

  uint32_t Steps() const;
  // Appends one step's held bits, extending the last run when they did not change.
  void Append(uint8_t held);
  bool operator==(const Replay&) const = default;
};

// The physics this build steps: a replay made by another is refused, as it would ride elsewhere.
std::string BuildPhysicsIdentity();

std::string EncodeReplay(const Replay& replay);

struct ReplayDecode {
  std::optional<Replay> replay;
  std::string error;  // why the bytes are no replay this build can ride; empty on success
};
// Refuses damaged, truncated, foreign, other-version, wrong-checksum, over-large and other-physics bytes.
ReplayDecode DecodeReplay(std::string_view bytes, std::string_view physicsIdentity);
// As DecodeReplay, but a replay of other physics is read too (to be listed, not ridden).
ReplayDecode DecodeReplayAnyPhysics(std::string_view bytes);

// As DecodeReplay, reading `path` (a regular file, bounded); the error is "FILE: reason".
ReplayDecode LoadReplayFile(const std::filesystem::path& path, std::string_view physicsIdentity);
ReplayDecode LoadReplayFileAnyPhysics(const std::filesystem::path& path);
// Atomically (a fresh temporary renamed over); returns "" or "FILE: reason".
std::string SaveReplayFile(const std::filesystem::path& path, const Replay& replay);

}  // namespace airtime
