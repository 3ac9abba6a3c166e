/*
 * Checks that per-frame simulation and rendering times are reduced to the right means,
 * nearest-rank 99th percentiles and report line, including for very short and empty profiles.
 */
#include "engine/render/frame_profile.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(FrameProfile, MeanAndNearestRankP99PerPart) {
  FrameProfile profile;
  for (int i = 1; i <= 200; ++i) profile.Add(1.0, static_cast<double>(i));  // rendering 1..200 ms
  FrameProfileSummary s = profile.Summarize();
  EXPECT_EQ(s.frames, 200u);
  EXPECT_DOUBLE_EQ(s.simulation.meanMs, 1.0);
  EXPECT_DOUBLE_EQ(s.simulation.p99Ms, 1.0);
  EXPECT_DOUBLE_EQ(s.rendering.meanMs, 100.5);
  // Nearest rank takes sample 0.99 * 200 = 198 of the sorted times; the total adds 1 ms of
  // simulation.
  EXPECT_DOUBLE_EQ(s.rendering.p99Ms, 198.0);
  EXPECT_DOUBLE_EQ(s.total.p99Ms, 199.0);
  EXPECT_NEAR(s.seconds, (200 + 200 * 201 / 2) / 1000.0, 1e-9);
}

TEST(FrameProfile, FewFramesTakeTheSlowestAsP99) {
  FrameProfile profile;
  for (double ms : {5.0, 9.0, 7.0}) profile.Add(0, ms);
  // The rank 0.99 * 3 = 2.97 rounds up to 3, the slowest frame.
  EXPECT_DOUBLE_EQ(profile.Summarize().rendering.p99Ms, 9.0);
}

TEST(FrameProfile, EmptyProfileReadsZeroAndFormats) {
  FrameProfileSummary s = FrameProfile().Summarize();
  EXPECT_EQ(s.frames, 0u);
  EXPECT_EQ(s.total.p99Ms, 0);
  EXPECT_EQ(FormatProfile(s).rfind("profile: 0 frames", 0), 0u);
}

TEST(FrameProfile, LineNamesEveryFigure) {
  FrameProfile profile;
  profile.Add(0.5, 4.25);
  // Shares are rounded: 0.5 / 4.75 is 10.5%, printed as 11%.
  EXPECT_EQ(FormatProfile(profile.Summarize()),
            "profile: 1 frames in 0.0 s, frame mean 4.75 ms p99 4.75 ms; simulation 11% mean 0.50 ms p99 0.50 ms; "
            "rendering 89% mean 4.25 ms p99 4.25 ms");
}

}  // namespace
}  // namespace engine
