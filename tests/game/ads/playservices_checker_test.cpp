/*
 * Builds a small world for each device row, runs the checker in it for one frame and looks at what
 * it left behind: the integer stored under kPServicesDB and whether the manager object is still
 * active. The device is described before the context is made, because the context takes the
 * options over. The rows cover both sides of each memory limit, with and without the store app.
 */
#include "game/ads/playservices_checker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/ads/ads_scene_objects.h"
#include "game/progress/progress_keys.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {
namespace {

struct GateCase {
  const char* name;
  const char* os;
  int memoryMb;
  bool storeApp;
  std::optional<int> pservices;  // empty: left as it was (7)
  bool managerActive;
};

class PlayservicesGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(PlayservicesGate, DecidesFromApiLevelMemoryAndTheStoreApp) {
  const GateCase& c = GetParam();
  SceneTestOptions options;
  options.device.operatingSystem = c.os;
  options.device.systemMemoryMb = c.memoryMb;
  if (!c.storeApp) options.device.installedPackages.erase("com.android.vending");
  // Seeded with 7, a value no row expects to be written, so "left alone" can be told from a
  // written 0 or 1.
  options.keys = {{std::string(kPServicesDB), 7}};
  SceneTestContext ctx(std::move(options));
  ctx.world().scenes().Register(9, "Gate", [](engine::World& world) {
    BuildPlayservicesChecker(world, world.CreateObject("AdsManagerStandIn"));
  });
  ASSERT_TRUE(ctx.Load("9"));
  ctx.Frames(1);
  EXPECT_EQ(ctx.store().GetInt(kPServicesDB), c.pservices.value_or(7));
  EXPECT_EQ(ctx.IsActive("AdsManagerStandIn"), c.managerActive);
}

// At API 27 the step lies between 1024 and 1025 MB, at API 33 between 949 and 950 MB. Only rows
// that store 1 switch the manager off.
INSTANTIATE_TEST_SUITE_P(
    Devices, PlayservicesGate,
    ::testing::Values(GateCase{"api27_small", "Android OS 8.1 / API-27 (x)", 1024, true, std::nullopt, true},
                      GateCase{"api27_large", "Android OS 8.1 / API-27 (x)", 1025, true, 0, true},
                      GateCase{"api27_small_no_store", "Android OS 8.1 / API-27 (x)", 1000, false, std::nullopt, true},
                      GateCase{"enough", "Android OS 13 / API-33 (x)", 950, true, 0, true},
                      GateCase{"too_little", "Android OS 13 / API-33 (x)", 949, true, 1, false},
                      GateCase{"no_store", "Android OS 13 / API-33 (x)", 4096, false, 1, false},
                      GateCase{"unreadable_os", "Linux", 1024, true, 0, true}),
    [](const ::testing::TestParamInfo<GateCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace airtime::test
