#include "game/replay/replay_file.h"

#include <fmt/format.h>

#include "engine/core/input_state.h"
#include "engine/core/text_file.h"

#ifndef AIRTIME_VERSION
#define AIRTIME_VERSION "dev"
#endif

namespace airtime {
namespace {

uint64_t Fnv1a(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

template <class T>
void Put(std::string& out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
}

// Little-endian base 128: seven bits a byte, the top bit set on all but the last.
void PutVarint(std::string& out, uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

uint32_t Zigzag(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
int32_t Unzigzag(uint32_t v) { return static_cast<int32_t>((v >> 1) ^ (0u - (v & 1u))); }

void PutText(std::string& out, std::string_view text) {
  Put<uint16_t>(out, static_cast<uint16_t>(text.size()));
  out.append(text);
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  template <class T>
  bool Get(T& value) {
    if (bytes_.size() - at_ < sizeof(T)) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
      v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += sizeof(T);
    value = static_cast<T>(v);
    return true;
  }
  bool GetVarint(uint32_t& value) {
    uint64_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t byte = 0;
      if (!Get(byte)) return false;
      v |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) {
        // One way to write each length: a trailing zero byte is damage, not padding.
        if (v > UINT32_MAX || (byte == 0 && shift > 0)) return false;
        value = static_cast<uint32_t>(v);
        return true;
      }
    }
    return false;
  }
  bool GetText(std::string& text) {
    uint16_t n = 0;
    if (!Get(n) || n > kMaxReplayTextBytes || bytes_.size() - at_ < n) return false;
    text.assign(bytes_.substr(at_, n));
    at_ += n;
    return true;
  }
  size_t left() const { return bytes_.size() - at_; }
  size_t at() const { return at_; }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

constexpr size_t kChecksumBytes = 8;
// Every bit of a run's byte means something: the inputs, then the autopilot's.
static_assert(engine::kVehicleInputCount == 7 && kReplayAutopilotBit == 0x80);
constexpr size_t kMinRunBytes = 2;

}  // namespace

uint32_t Replay::Steps() const {
  uint64_t n = 0;
  for (const ReplayRun& r : runs) n += r.steps;
  return static_cast<uint32_t>(std::min<uint64_t>(n, UINT32_MAX));
}

void Replay::Append(uint8_t held) {
  if (!runs.empty() && runs.back().held == held && runs.back().steps < UINT32_MAX) {
    ++runs.back().steps;
  } else {
    runs.push_back({held, 1});
  }
}

std::string BuildPhysicsIdentity() {
  // The step's own code, the physics library under it and the compiler that built both decide every bit.
#ifdef AIRTIME_BULLET_VERSION
  constexpr std::string_view kBullet = AIRTIME_BULLET_VERSION;
#else
  constexpr std::string_view kBullet = "unknown";
#endif
  return fmt::format("airtime {} bullet {} {}", AIRTIME_VERSION, kBullet, __VERSION__);
}

std::string EncodeReplay(const Replay& replay) {
  std::string out(kReplayMagic);
  Put<uint16_t>(out, kReplayVersion);
  PutText(out, replay.physicsIdentity.substr(0, kMaxReplayTextBytes));
  PutText(out, replay.scene.substr(0, kMaxReplayTextBytes));
  Put<uint32_t>(out, static_cast<uint32_t>(replay.vehicle));
  Put<uint32_t>(out, static_cast<uint32_t>(replay.paint));
  Put<uint64_t>(out, replay.seed);
  Put<uint32_t>(out, replay.fixedHz);
  Put<uint32_t>(out, replay.Steps());
  Put<uint32_t>(out, static_cast<uint32_t>(replay.runs.size()));
  for (const ReplayRun& r : replay.runs) {
    Put<uint8_t>(out, r.held);
    PutVarint(out, r.steps);
  }
  Put<uint8_t>(out, static_cast<uint8_t>(replay.result));
  Put<uint32_t>(out, replay.timeMs);
  Put<uint32_t>(out, static_cast<uint32_t>(replay.level));
  Put<uint64_t>(out, static_cast<uint64_t>(replay.date));
  const size_t splits = std::min<size_t>(replay.splitsMs.size(), kMaxReplaySplits);
  Put<uint32_t>(out, static_cast<uint32_t>(splits));
  for (size_t i = 0; i < splits; ++i) Put<uint32_t>(out, replay.splitsMs[i]);
  const bool poses = replay.poseHz > 0 && !replay.poses.empty();
  Put<uint16_t>(out, poses ? std::min(replay.poseHz, kMaxReplayPoseHz) : uint16_t{0});
  Put<uint32_t>(out, poses ? static_cast<uint32_t>(replay.poses.size()) : 0u);
  for (size_t i = 0; poses && i < replay.poses.size(); ++i) {
    const ReplayPose& p = replay.poses[i];
    for (int a = 0; a < 3; ++a) {
      if (i == 0) {
        Put<uint32_t>(out, static_cast<uint32_t>(p.mm[a]));
      } else {
        // Wrapping difference: any pair of positions encodes, and decodes back by wrapping again.
        const uint32_t d = static_cast<uint32_t>(p.mm[a]) - static_cast<uint32_t>(replay.poses[i - 1].mm[a]);
        PutVarint(out, Zigzag(static_cast<int32_t>(d)));
      }
    }
    for (int16_t q : p.rotation) Put<uint16_t>(out, static_cast<uint16_t>(q));
  }
  Put<uint32_t>(out, static_cast<uint32_t>(replay.resets.size()));
  for (uint32_t step : replay.resets) PutVarint(out, step);
  Put<uint64_t>(out, Fnv1a(out));
  return out;
}

namespace {

ReplayDecode Decode(std::string_view bytes, const std::string_view* physicsIdentity) {
  auto refuse = [](std::string why) { return ReplayDecode{std::nullopt, std::move(why)}; };
  if (!bytes.starts_with(kReplayMagic)) return refuse("not an Airtime replay (no ATREPLAY mark at its start)");
  Reader in(bytes.substr(kReplayMagic.size()));
  uint16_t version = 0;
  if (!in.Get(version)) return refuse("truncated: it ends inside its header");
  if (version != kReplayVersion)
    return refuse(fmt::format("replay format version {}, this build reads version {} only", version, kReplayVersion));
  if (bytes.size() < kReplayMagic.size() + 2 + kChecksumBytes) return refuse("truncated: it ends inside its header");
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
  Reader tail(bytes.substr(body.size()));
  uint64_t stored = 0;
  tail.Get(stored);

  Replay r;
  uint32_t vehicle = 0, paint = 0, steps = 0, runCount = 0;
  Reader head(body.substr(kReplayMagic.size() + 2));
  if (!head.GetText(r.physicsIdentity) || !head.GetText(r.scene) || !head.Get(vehicle) || !head.Get(paint) ||
      !head.Get(r.seed) || !head.Get(r.fixedHz) || !head.Get(steps) || !head.Get(runCount)) {
    return refuse(Fnv1a(body) == stored ? "its header is malformed" : "truncated or damaged: its header does not read");
  }
  if (Fnv1a(body) != stored) return refuse("damaged: its checksum does not match its contents (truncated or altered)");
  if (physicsIdentity && r.physicsIdentity != *physicsIdentity)
    return refuse(fmt::format("recorded with other physics (\"{}\"), this build is \"{}\": it would not ride the same",
                              r.physicsIdentity, *physicsIdentity));
  r.vehicle = static_cast<int32_t>(vehicle);
  r.paint = static_cast<int32_t>(paint);
  if (r.scene.empty()) return refuse("it names no scene");
  if (r.fixedHz < 10 || r.fixedHz > 1000)
    return refuse(fmt::format("fixed step of {} per second is outside 10 to 1000", r.fixedHz));
  if (steps > kMaxReplaySteps)
    return refuse(fmt::format("{} steps is more than {} (a damaged count)", steps, kMaxReplaySteps));
  if (runCount > steps || runCount > head.left() / kMinRunBytes)
    return refuse(fmt::format("{} input runs cannot fit its {} steps and {} bytes", runCount, steps, head.left()));
  r.runs.reserve(runCount);
  uint64_t total = 0;
  for (uint32_t i = 0; i < runCount; ++i) {
    ReplayRun run;
    if (!head.Get(run.held) || !head.GetVarint(run.steps))
      return refuse(fmt::format("input run {} is cut short or its length is malformed", i + 1));
    if (run.steps == 0) return refuse(fmt::format("input run {} is empty", i + 1));
    total += run.steps;
    r.runs.push_back(run);
  }
  if (total != steps) return refuse(fmt::format("its input runs cover {} steps, its header says {}", total, steps));
  uint8_t result = 0;
  if (!head.Get(result) || !head.Get(r.timeMs)) return refuse("its result is missing");
  if (result > static_cast<uint8_t>(ReplayResult::kFailed)) return refuse(fmt::format("unknown result {}", result));
  r.result = static_cast<ReplayResult>(result);
  uint32_t level = 0, splitCount = 0, poseCount = 0;
  uint64_t date = 0;
  if (!head.Get(level) || !head.Get(date) || !head.Get(splitCount)) return refuse("its level and date are missing");
  r.level = static_cast<int32_t>(level);
  r.date = static_cast<int64_t>(date);
  if (splitCount > kMaxReplaySplits || splitCount > head.left() / 4)
    return refuse(fmt::format("{} checkpoint times cannot fit its {} bytes", splitCount, head.left()));
  r.splitsMs.resize(splitCount);
  for (uint32_t& split : r.splitsMs) head.Get(split);
  if (!head.Get(r.poseHz) || !head.Get(poseCount)) return refuse("its poses are missing");
  if (r.poseHz > kMaxReplayPoseHz)
    return refuse(fmt::format("{} poses a second is more than {}", r.poseHz, kMaxReplayPoseHz));
  if ((r.poseHz == 0) != (poseCount == 0)) return refuse(fmt::format("{} poses at {} a second", poseCount, r.poseHz));
  // Every pose takes at least 11 bytes (the first 20): a larger count is damage, not a long ride.
  constexpr size_t kMinPoseBytes = 3 + 8;
  if (poseCount > head.left() / kMinPoseBytes)
    return refuse(fmt::format("{} poses cannot fit its {} bytes", poseCount, head.left()));
  r.poses.resize(poseCount);
  for (uint32_t i = 0; i < poseCount; ++i) {
    ReplayPose& p = r.poses[i];
    for (int a = 0; a < 3; ++a) {
      uint32_t v = 0;
      const bool ok = i == 0 ? head.Get(v) : head.GetVarint(v);
      if (!ok) return refuse(fmt::format("pose {} is cut short or malformed", i + 1));
      p.mm[a] =
          i == 0
              ? static_cast<int32_t>(v)
              : static_cast<int32_t>(static_cast<uint32_t>(r.poses[i - 1].mm[a]) + static_cast<uint32_t>(Unzigzag(v)));
    }
    for (int16_t& q : p.rotation) {
      uint16_t v = 0;
      if (!head.Get(v)) return refuse(fmt::format("pose {} is cut short or malformed", i + 1));
      q = static_cast<int16_t>(v);
    }
  }
  uint32_t resetCount = 0;
  if (!head.Get(resetCount)) return refuse("its resets are missing");
  // Each takes a byte at least.
  if (resetCount > head.left())
    return refuse(fmt::format("{} resets cannot fit its {} bytes", resetCount, head.left()));
  r.resets.resize(resetCount);
  for (uint32_t i = 0; i < resetCount; ++i) {
    uint32_t step = 0;
    if (!head.GetVarint(step)) return refuse(fmt::format("reset {} is cut short or malformed", i + 1));
    if (step > r.Steps())
      return refuse(fmt::format("reset {} comes at step {}, after its {} steps", i + 1, step, r.Steps()));
    if (i > 0 && step < r.resets[i - 1])
      return refuse(fmt::format("reset {} at step {} comes before the one at step {}", i + 1, step, r.resets[i - 1]));
    r.resets[i] = step;
  }
  if (head.left() != 0) return refuse(fmt::format("{} unexpected bytes after its resets", head.left()));
  return {std::move(r), {}};
}

ReplayDecode LoadWith(const std::filesystem::path& path, const std::string_view* physicsIdentity) {
  engine::TextFileRead read = engine::ReadTextFile(path, kMaxReplayFileBytes);
  if (!read.text) return {std::nullopt, fmt::format("{}: {}", path.string(), read.error)};
  ReplayDecode decoded = Decode(*read.text, physicsIdentity);
  if (!decoded.replay) decoded.error = fmt::format("{}: {}", path.string(), decoded.error);
  return decoded;
}

}  // namespace

ReplayDecode DecodeReplay(std::string_view bytes, std::string_view physicsIdentity) {
  return Decode(bytes, &physicsIdentity);
}

ReplayDecode DecodeReplayAnyPhysics(std::string_view bytes) { return Decode(bytes, nullptr); }

ReplayDecode LoadReplayFile(const std::filesystem::path& path, std::string_view physicsIdentity) {
  return LoadWith(path, &physicsIdentity);
}

ReplayDecode LoadReplayFileAnyPhysics(const std::filesystem::path& path) { return LoadWith(path, nullptr); }

std::string SaveReplayFile(const std::filesystem::path& path, const Replay& replay) {
  if (std::string error = engine::ReplaceFile(path, EncodeReplay(replay)); !error.empty())
    return fmt::format("{}: {}", path.string(), error);
  return {};
}

}  // namespace airtime
