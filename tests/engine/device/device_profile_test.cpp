/*
 * Checks the description of the simulated device: its defaults, the parsing of locales and OS
 * strings, and the command-line options that change it. ApplyDeviceOption edits a profile in place
 * and returns no value on success or an error text on failure. A refused option must leave the
 * profile as it was. Most checks are tables of inputs, with the input printed on failure to
 * identify the row.
 */
#include "engine/device/device_profile.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(DeviceProfileTest, DefaultIsTheTargetPhone) {
  const DeviceProfile profile = DeviceProfile::Default();
  EXPECT_EQ(profile.runningPlatform, RuntimePlatform::Android);
  EXPECT_EQ(profile.systemMemoryMb, 4096);
  // The API level is not read from a field of its own but parsed out of the operating system text,
  // so the default text must hold one.
  EXPECT_EQ(ApiLevelFromOs(profile.operatingSystem), 33);
  EXPECT_TRUE(profile.installedPackages.count("com.android.vending"));
  EXPECT_TRUE(profile.internetReachable);
  EXPECT_EQ(profile.screenWidth, 1280);
  EXPECT_EQ(profile.screenHeight, 720);
}

TEST(DeviceProfileTest, LanguageFromLocale) {
  // The language code is matched without regard to case, and the encoding or modifier after it is
  // ignored. "C", "POSIX" and an empty locale count as English. Chinese also looks at what
  // follows: CN gives Simplified, TW or Hant gives Traditional, and an unknown region falls back
  // to plain Chinese. The three-letter "fra" is not taken for "fr".
  const struct {
    const char* locale;
    SystemLanguage expected;
  } cases[] = {
      {"fr_FR.UTF-8", SystemLanguage::French},
      {"fr", SystemLanguage::French},
      {"de_DE@euro", SystemLanguage::German},
      {"es_MX.utf8", SystemLanguage::Spanish},
      {"pt_BR.UTF-8", SystemLanguage::Portuguese},
      {"tr_TR.UTF-8", SystemLanguage::Turkish},
      {"ar_EG.UTF-8", SystemLanguage::Arabic},
      {"ja_JP.UTF-8", SystemLanguage::Japanese},
      {"en_GB.UTF-8", SystemLanguage::English},
      {"EN_us", SystemLanguage::English},
      {"C", SystemLanguage::English},
      {"C.UTF-8", SystemLanguage::English},
      {"POSIX", SystemLanguage::English},
      {"", SystemLanguage::English},
      {"zh", SystemLanguage::Chinese},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh-Hant-HK", SystemLanguage::ChineseTraditional},
      {"zh_XX", SystemLanguage::Chinese},
      {"xx_YY.UTF-8", SystemLanguage::Unknown},
      {"fra_FR", SystemLanguage::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageFromLocale(c.locale), c.expected) << c.locale;
  }
}

// Each name must lead back to the value it came from, including Unknown, which has a name like the
// others.
TEST(DeviceProfileTest, NamesRoundTrip) {
  for (SystemLanguage language : {SystemLanguage::French, SystemLanguage::ChineseSimplified,
                                  SystemLanguage::ChineseTraditional, SystemLanguage::Unknown}) {
    EXPECT_EQ(SystemLanguageFromName(SystemLanguageName(language)), language);
  }
  for (RuntimePlatform platform :
       {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::LinuxPlayer,
        RuntimePlatform::WindowsPlayer, RuntimePlatform::OSXPlayer}) {
    EXPECT_EQ(RuntimePlatformFromName(RuntimePlatformName(platform)), platform);
  }
  EXPECT_EQ(SystemLanguageFromName("aRaBiC"), SystemLanguage::Arabic);
  // The language lookup takes two-letter codes as well as full names, both in any case. Matching
  // covers the whole text, so the extra letter in "Frenchh" gives no value.
  EXPECT_EQ(SystemLanguageFromName("ZH"), SystemLanguage::Chinese);
  EXPECT_EQ(SystemLanguageFromName("Frenchh"), std::nullopt);
  EXPECT_EQ(RuntimePlatformFromName("iphoneplayer"), RuntimePlatform::IPhonePlayer);
  // Platforms are known by their enumerator names only, so the everyday name of the system is not
  // accepted.
  EXPECT_EQ(RuntimePlatformFromName("iOS"), std::nullopt);
}

TEST(DeviceProfileTest, ApiLevelFromOs) {
  // Up to three characters after the dash are parsed as a number, with blanks around it allowed:
  // "33 " gives 33, and "1234" is cut to 123. A missing dash, a letter, a second dash or nothing
  // after the dash gives 0, which therefore means that no level was found.
  const struct {
    const char* os;
    int expected;
  } cases[] = {
      {"Android OS 13 / API-33 (TP1A.220624.014/G991BXXU5CVLL)", 33},
      {"Android OS 8.1.0 / API-27 (OPM1.171019.011/V9.6.1.0)", 27},
      {"API-33", 33},
      {"API-7", 7},
      {"API- 9 ", 9},
      {"API-100", 100},
      {"API-1234", 123},  // only three characters are read
      {"Android OS 13 / API 33", 0},
      {"Linux 6.1.0-13-amd64", 0},  // "13-" does not parse
      {"API-", 0},
      {"API-x3", 0},
      {"API--5", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApiLevelFromOs(c.os), c.expected) << c.os;
  }
}

TEST(DeviceProfileTest, AppliesGoodOptions) {
  // The options build up on one profile, so the checks further down also show that a later option
  // does not undo an earlier one.
  DeviceProfile profile = DeviceProfile::Default();
  EXPECT_EQ(ApplyDeviceOption(profile, "--memory-mb", "1024"), std::nullopt);
  EXPECT_EQ(ApplyDeviceOption(profile, "--language", "fr"), std::nullopt);
  EXPECT_EQ(ApplyDeviceOption(profile, "--platform", "linuxplayer"), std::nullopt);
  EXPECT_EQ(ApplyDeviceOption(profile, "--os", "Android OS 8.1.0 / API-27"), std::nullopt);
  // A switch without a value is passed with an empty string.
  EXPECT_EQ(ApplyDeviceOption(profile, "--offline", ""), std::nullopt);
  EXPECT_EQ(ApplyDeviceOption(profile, "--screen", "1920X1080"), std::nullopt);
  // Blanks around names are trimmed and empty entries dropped, leaving two names. The list
  // replaces the default set instead of adding to it, so com.android.vending is gone afterwards.
  EXPECT_EQ(ApplyDeviceOption(profile, "--packages", " com.a , com.b,,"), std::nullopt);
  EXPECT_EQ(profile.systemMemoryMb, 1024);
  EXPECT_EQ(profile.systemLanguage, SystemLanguage::French);
  EXPECT_EQ(profile.runningPlatform, RuntimePlatform::LinuxPlayer);
  EXPECT_EQ(profile.operatingSystem, "Android OS 8.1.0 / API-27");
  EXPECT_FALSE(profile.internetReachable);
  EXPECT_EQ(profile.screenWidth, 1920);
  EXPECT_EQ(profile.screenHeight, 1080);
  EXPECT_EQ(profile.installedPackages, (std::set<std::string>{"com.a", "com.b"}));

  // An empty value is valid here and means that no packages are installed.
  EXPECT_EQ(ApplyDeviceOption(profile, "--packages", ""), std::nullopt);
  EXPECT_TRUE(profile.installedPackages.empty());
}

TEST(DeviceProfileTest, BadOptionsNameOptionValueAndFaultAndChangeNothing) {
  // Numbers must be digits only, so a sign, a fraction or a leading blank is refused, and a value
  // beyond the largest 32-bit int gets a message of its own. A screen needs exactly two sizes,
  // neither of them zero.
  const struct {
    const char* option;
    const char* value;
    const char* error;
  } cases[] = {
      {"--memory-mb", "abc", "--memory-mb: 'abc' is not a positive whole number"},
      {"--memory-mb", "0", "--memory-mb: '0' is not a positive whole number"},
      {"--memory-mb", "-512", "--memory-mb: '-512' is not a positive whole number"},
      {"--memory-mb", "", "--memory-mb: '' is not a positive whole number"},
      {"--memory-mb", "12.5", "--memory-mb: '12.5' is not a positive whole number"},
      {"--memory-mb", " 512", "--memory-mb: ' 512' is not a positive whole number"},
      {"--memory-mb", "99999999999", "--memory-mb: '99999999999' is too large (at most 2147483647)"},
      {"--language", "Klingon", "--language: 'Klingon' is not a known language ("},
      {"--language", "", "--language: '' is not a known language ("},
      {"--platform", "PS5",
       "--platform: 'PS5' is not a known platform (Android, IPhonePlayer, LinuxPlayer, "
       "WindowsPlayer, OSXPlayer)"},
      {"--offline", "yes", "--offline: takes no value, got 'yes'"},
      {"--screen", "1280", "--screen: '1280' is not WIDTHxHEIGHT"},
      {"--screen", "0x720", "--screen: '0x720' is not WIDTHxHEIGHT"},
      {"--screen", "1280x", "--screen: '1280x' is not WIDTHxHEIGHT"},
      {"--screen", "1280x720x3", "--screen: '1280x720x3' is not WIDTHxHEIGHT"},
      {"--packages", "com.a,com b", "--packages: 'com.a,com b' holds the package name 'com b' with a blank"},
      {"--volume", "3", "'--volume' is not a device option"},
  };
  for (const auto& c : cases) {
    // Each row starts from the defaults, so a change let through by one row cannot hide in the
    // next.
    DeviceProfile profile = DeviceProfile::Default();
    const DeviceProfile before = profile;
    const auto error = ApplyDeviceOption(profile, c.option, c.value);
    // Stops the test here if there is no error, because the next line reads the text inside it.
    ASSERT_TRUE(error.has_value()) << c.option << " " << c.value;
    // rfind with position 0 matches only at the start of the text. This lets the language rows end
    // at the opening bracket without repeating the list of names that follows.
    EXPECT_EQ(error->rfind(c.error, 0), 0u) << *error;
    EXPECT_EQ(profile.systemMemoryMb, before.systemMemoryMb);
    EXPECT_EQ(profile.systemLanguage, before.systemLanguage);
    EXPECT_EQ(profile.runningPlatform, before.runningPlatform);
    EXPECT_EQ(profile.internetReachable, before.internetReachable);
    EXPECT_EQ(profile.screenWidth, before.screenWidth);
    EXPECT_EQ(profile.screenHeight, before.screenHeight);
    // For "com.a,com b" the first name is fine, but it must not be kept: the whole list is
    // accepted or none of it.
    EXPECT_EQ(profile.installedPackages, before.installedPackages);
  }
}

TEST(DeviceProfileTest, OptionKinds) {
  EXPECT_TRUE(IsDeviceOption("--offline"));
  // The one option here that stands alone; those in the loop below each need a value.
  EXPECT_FALSE(DeviceOptionTakesValue("--offline"));
  for (const char* option : {"--memory-mb", "--language", "--platform", "--os", "--screen", "--packages"}) {
    EXPECT_TRUE(IsDeviceOption(option)) << option;
    EXPECT_TRUE(DeviceOptionTakesValue(option)) << option;
  }
  // The start of a real option is not enough: "--memory" does not pass for "--memory-mb".
  EXPECT_FALSE(IsDeviceOption("--memory"));
  EXPECT_FALSE(IsDeviceOption(""));
}

}  // namespace
}  // namespace engine
