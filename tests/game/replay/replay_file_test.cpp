#include "game/replay/replay_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace airtime {
namespace {

using ::testing::HasSubstr;

constexpr std::string_view kPhysics = "phys-A";

Replay Sample() {
  Replay r;
  r.physicsIdentity = std::string(kPhysics);
  r.scene = "StuntCareer";
  r.vehicle = 2;
  r.paint = 3;
  r.seed = 0x1122334455667788ull;
  r.fixedHz = 60;
  for (int i = 0; i < 90; ++i) r.Append(0);
  for (int i = 0; i < 30; ++i) r.Append(0x01 | 0x04);
  r.Append(kReplayAutopilotBit);
  r.result = ReplayResult::kFinished;
  r.timeMs = 2017;
  r.level = 7;
  r.date = 1799999999;
  r.splitsMs = {800, 1650};
  r.poseHz = 10;
  // Far-apart and negative positions: the changes between poses wrap and zigzag.
  r.poses = {ReplayPose{{-5, 120000, 3}, {0, 0, 0, 32767}}, ReplayPose{{2147483000, -7, 3}, {-32767, 12, -1, 0}},
             ReplayPose{{-2147483000, -7, 64}, {100, -200, 300, 32000}}};
  // One before the first step, two pressed between the same two steps.
  r.resets = {0, 45, 45};
  return r;
}

// Offsets into Sample()'s encoding.
constexpr size_t kVersionAt = 8;
constexpr size_t kHzAt = 47, kStepsAt = 51, kRunCountAt = 55, kFirstRunAt = 59;
constexpr size_t kResultAt = kFirstRunAt + 6, kSplitCountAt = kResultAt + 17, kPoseHzAt = kSplitCountAt + 12,
                 kPoseCountAt = kPoseHzAt + 2;
// From the end: the resets' count and their three one-byte steps, then the checksum.
constexpr size_t kResetCountFromEnd = 15, kLastResetFromEnd = 9;

void PutU32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A fresh checksum after an edit, so the reader's later checks are reached.
void Reseal(std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i + 8 < bytes.size(); ++i) {
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 1099511628211ull;
  }
  for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
}

TEST(ReplayFileTest, RoundTripsEveryField) {
  const Replay r = Sample();
  ASSERT_EQ(r.runs.size(), 3u);
  EXPECT_EQ(r.Steps(), 121u);
  ReplayDecode decoded = DecodeReplay(EncodeReplay(r), kPhysics);
  ASSERT_TRUE(decoded.replay) << decoded.error;
  EXPECT_EQ(*decoded.replay, r);
  // Another build's replay reads for a list, never for a ride.
  EXPECT_FALSE(DecodeReplay(EncodeReplay(r), "phys-B").replay);
  ReplayDecode listed = DecodeReplayAnyPhysics(EncodeReplay(r));
  ASSERT_TRUE(listed.replay) << listed.error;
  EXPECT_EQ(*listed.replay, r);
}

TEST(ReplayFileTest, RefusesWhatIsNoReplayOfThisBuild) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"empty", [](std::string& b) { b.clear(); }, "not an Airtime replay"},
      {"foreign", [](std::string& b) { b = "PK\x03\x04 a zip file, not ours"; }, "not an Airtime replay"},
      {"cut in its magic", [](std::string& b) { b.resize(5); }, "not an Airtime replay"},
      {"cut after its magic", [](std::string& b) { b.resize(9); }, "truncated"},
      {"cut in its header", [](std::string& b) { b.resize(30); }, "truncated or damaged"},
      {"cut in its runs", [](std::string& b) { b.resize(kFirstRunAt + 3); }, "truncated or damaged"},
      {"cut after its runs", [](std::string& b) { b.resize(kFirstRunAt + 15); }, "checksum"},
      {"cut before its checksum", [](std::string& b) { b.resize(b.size() - 3); }, "checksum"},
      {"a byte flipped", [](std::string& b) { b[kFirstRunAt + 1] ^= 0x10; }, "checksum"},
      {"a byte more", [](std::string& b) { b.push_back('x'); }, "checksum"},
      {"wrong version", [](std::string& b) { b[kVersionAt] = 9; },
       "replay format version 9, this build reads version 3"},
      {"other physics",
       [](std::string& b) {
         b[12] = 'q';
         Reseal(b);
       },
       "recorded with other physics (\"qhys-A\")"},
      {"huge step count",
       [](std::string& b) {
         PutU32(b, kStepsAt, 0xFFFFFFF0u);
         Reseal(b);
       },
       "4294967280 steps is more than"},
      {"huge run count",
       [](std::string& b) {
         PutU32(b, kRunCountAt, 100000000u);
         Reseal(b);
       },
       "100000000 input runs cannot fit"},
      {"runs short of the steps",
       [](std::string& b) {
         PutU32(b, kStepsAt, 122);
         Reseal(b);
       },
       "cover 121 steps, its header says 122"},
      {"an empty run",
       [](std::string& b) {
         b[kFirstRunAt + 1] = 0;
         Reseal(b);
       },
       "input run 1 is empty"},
      {"a length padded with a zero byte",
       [](std::string& b) {
         b[kFirstRunAt + 1] = static_cast<char>(0xDA);
         b.insert(kFirstRunAt + 2, 1, '\0');
         Reseal(b);
       },
       "input run 1 is cut short or its length is malformed"},
      {"a step rate of 0",
       [](std::string& b) {
         PutU32(b, kHzAt, 0);
         Reseal(b);
       },
       "outside 10 to 1000"},
      {"an unknown result",
       [](std::string& b) {
         b[kResultAt] = 7;
         Reseal(b);
       },
       "unknown result 7"},
      {"huge checkpoint count",
       [](std::string& b) {
         PutU32(b, kSplitCountAt, 0x7FFFFFFFu);
         Reseal(b);
       },
       "2147483647 checkpoint times cannot fit"},
      {"huge pose count",
       [](std::string& b) {
         PutU32(b, kPoseCountAt, 50000000u);
         Reseal(b);
       },
       "50000000 poses cannot fit"},
      {"poses at 0 a second",
       [](std::string& b) {
         b[kPoseHzAt] = 0;
         Reseal(b);
       },
       "3 poses at 0 a second"},
      {"poses too often",
       [](std::string& b) {
         b[kPoseHzAt] = static_cast<char>(241);
         Reseal(b);
       },
       "241 poses a second is more than 240"},
      {"cut in its poses",
       [](std::string& b) {
         b.resize(b.size() - 19);
         Reseal(b);
       },
       "pose 3 is cut short or malformed"},
      {"huge reset count",
       [](std::string& b) {
         PutU32(b, b.size() - kResetCountFromEnd, 1000);
         Reseal(b);
       },
       "1000 resets cannot fit"},
      {"a reset after its steps",
       [](std::string& b) {
         b[b.size() - kLastResetFromEnd] = 122;
         Reseal(b);
       },
       "reset 3 comes at step 122, after its 121 steps"},
      {"resets out of order",
       [](std::string& b) {
         b[b.size() - kLastResetFromEnd - 1] = 50;
         Reseal(b);
       },
       "reset 3 at step 45 comes before the one at step 50"},
      {"a reset's step left unended",
       [](std::string& b) {
         b[b.size() - kLastResetFromEnd] = static_cast<char>(0x80);
         Reseal(b);
       },
       "reset 3 is cut short or malformed"},
  };
  for (const Case& c : cases) {
    std::string bytes = EncodeReplay(Sample());
    c.damage(bytes);
    ReplayDecode decoded = DecodeReplay(bytes, kPhysics);
    EXPECT_FALSE(decoded.replay) << c.name;
    EXPECT_THAT(decoded.error, HasSubstr(c.reason)) << c.name;
  }
}

TEST(ReplayFileTest, FilesAreSavedWholeAndRefusedByName) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "airtime-replay-file-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "ride.rpl";
  ASSERT_EQ(SaveReplayFile(file, Sample()), "");
  ReplayDecode loaded = LoadReplayFile(file, kPhysics);
  ASSERT_TRUE(loaded.replay) << loaded.error;
  EXPECT_EQ(*loaded.replay, Sample());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "a temporary was left";

  EXPECT_EQ(LoadReplayFile(dir, kPhysics).error, dir.string() + ": it is a folder, not a regular file");
  EXPECT_THAT(LoadReplayFile(dir / "missing.rpl", kPhysics).error, HasSubstr(dir.string() + "/missing.rpl: "));
  std::ofstream(dir / "text.rpl") << "hello\n";
  EXPECT_EQ(LoadReplayFile(dir / "text.rpl", kPhysics).error,
            (dir / "text.rpl").string() + ": not an Airtime replay (no ATREPLAY mark at its start)");
  EXPECT_THAT(SaveReplayFile(dir / "no-such-folder" / "ride.rpl", Sample()), HasSubstr("no-such-folder/ride.rpl: "));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace airtime
