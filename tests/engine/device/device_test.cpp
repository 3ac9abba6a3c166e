/*
 * Exercises the Device service through a fake opener that records each URL it is given, while a
 * log capture lets the tests read what was reported. The URL tests check the return value, the
 * calls that reached the opener and the log line together. The rest cover the quit flag, the
 * activity indicator and the profile queries, plus SpawnDetached, which starts a real program.
 */
#include "engine/device/device.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace engine {
namespace {

class DeviceTest : public ::testing::Test {
 protected:
  // The callback records the URL before it answers, so a failing opener still counts as called. It
  // captures this, so the returned Device must not be used after the fixture is gone.
  Device MakeDevice(bool openerSucceeds = true) {
    return Device(DeviceProfile::Default(), [this, openerSucceeds](const std::string& url) {
      opened.push_back(url);
      return openerSucceeds;
    });
  }

  std::vector<std::string> opened;
  LogCapture log;
};

TEST_F(DeviceTest, OpenUrlAcceptsOnlyWebAddresses) {
  Device device = MakeDevice();
  const struct {
    const char* url;
    bool accepted;
  } cases[] = {
      {"https://example.com/privacy", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"HtTp://example.com/a?b=c", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
      {"https://", false},
      {"https:/example.com", false},
      {"market://details?id=x", false},
      {"ftp://example.com", false},
      {" https://example.com", false},
      {"https://example.com/\n--help", false},
      {"https://example.com/a b", false},
  };
  for (const auto& c : cases) {
    // Both recorders belong to the fixture and carry over between rows: without clearing, an old
    // refusal line could satisfy the log check of a later case.
    opened.clear();
    log.Clear();
    EXPECT_EQ(device.OpenURL(c.url), c.accepted) << c.url;
    EXPECT_EQ(opened.size(), c.accepted ? 1u : 0u) << c.url;
    if (c.accepted) {
      EXPECT_EQ(opened.front(), c.url);
    } else {
      EXPECT_TRUE(log.Contains("OpenURL: refused")) << c.url;
    }
  }
}

TEST_F(DeviceTest, OpenerFailureIsLoggedAndReported) {
  Device device = MakeDevice(false);
  EXPECT_FALSE(device.OpenURL("https://example.com"));
  EXPECT_TRUE(log.Contains("OpenURL: could not open 'https://example.com'"));
}

TEST_F(DeviceTest, SpawnDetachedReportsAMissingProgram) {
  EXPECT_FALSE(SpawnDetached("airtime-no-such-program", {"https://example.com"}));
  EXPECT_TRUE(log.Contains("Cannot start 'airtime-no-such-program'"));
  EXPECT_TRUE(SpawnDetached("true", {"https://example.com"}));
}

TEST_F(DeviceTest, QuitSetsTheFlagAndLogs) {
  Device device = MakeDevice();
  EXPECT_FALSE(device.IsQuitRequested());
  device.Quit();
  EXPECT_TRUE(device.IsQuitRequested());
  EXPECT_TRUE(log.Contains("Quit requested"));
}

TEST_F(DeviceTest, ActivityIndicator) {
  Device device = MakeDevice();
  EXPECT_FALSE(device.IsActivityIndicatorRunning());
  device.SetActivityIndicatorStyle(ActivityIndicatorStyle::InversedSmall);
  device.StartActivityIndicator();
  EXPECT_TRUE(device.IsActivityIndicatorRunning());
  EXPECT_EQ(device.GetActivityIndicatorStyle(), ActivityIndicatorStyle::InversedSmall);
  device.StopActivityIndicator();
  EXPECT_FALSE(device.IsActivityIndicatorRunning());
}

TEST_F(DeviceTest, LowMemoryBoundaryAndQueries) {
  Device device = MakeDevice();
  EXPECT_FALSE(device.IsLowMemory());
  EXPECT_EQ(device.ApiLevel(), 33);
  EXPECT_TRUE(device.IsAppInstalled("com.android.vending"));
  EXPECT_FALSE(device.IsAppInstalled("com.example.none"));

  DeviceProfile profile = device.Profile();
  profile.systemMemoryMb = 1024;
  device.SetProfile(profile);
  EXPECT_TRUE(device.IsLowMemory());
  // The limit is inclusive: 1024 MB counts as low memory, 1025 does not.
  profile.systemMemoryMb = 1025;
  device.SetProfile(profile);
  EXPECT_FALSE(device.IsLowMemory());
}

}  // namespace
}  // namespace engine
