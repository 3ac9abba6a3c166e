/*
 * Builds the device description the game sees and edits it from command-line options. Default
 * fills in a phone profile, taking its language from the environment by way of
 * LocaleFromEnvironment and LanguageFromLocale. ApplyDeviceOption then changes one answer per
 * call, parsing the value completely before it writes to the profile, so a refused value changes
 * nothing. Two constant tables tie the language and platform enums to their names; the lookups in
 * both directions and the lists shown in error messages read them, so a new enum value needs an
 * entry there.
 */
#include "engine/device/device_profile.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace engine {
namespace {

struct LanguageEntry {
  SystemLanguage language;
  std::string_view name;
  std::string_view isoCode;  // empty: reachable by name only
};

// Lookups scan from the top and take the first match, so each name and code should appear once.
// Error messages list the entries in this order.
constexpr std::array kLanguages{
    LanguageEntry{SystemLanguage::Arabic, "Arabic", "ar"},
    LanguageEntry{SystemLanguage::Chinese, "Chinese", "zh"},
    LanguageEntry{SystemLanguage::ChineseSimplified, "ChineseSimplified", ""},
    LanguageEntry{SystemLanguage::ChineseTraditional, "ChineseTraditional", ""},
    LanguageEntry{SystemLanguage::Dutch, "Dutch", "nl"},
    LanguageEntry{SystemLanguage::English, "English", "en"},
    LanguageEntry{SystemLanguage::French, "French", "fr"},
    LanguageEntry{SystemLanguage::German, "German", "de"},
    LanguageEntry{SystemLanguage::Greek, "Greek", "el"},
    LanguageEntry{SystemLanguage::Indonesian, "Indonesian", "id"},
    LanguageEntry{SystemLanguage::Italian, "Italian", "it"},
    LanguageEntry{SystemLanguage::Japanese, "Japanese", "ja"},
    LanguageEntry{SystemLanguage::Korean, "Korean", "ko"},
    LanguageEntry{SystemLanguage::Polish, "Polish", "pl"},
    LanguageEntry{SystemLanguage::Portuguese, "Portuguese", "pt"},
    LanguageEntry{SystemLanguage::Russian, "Russian", "ru"},
    LanguageEntry{SystemLanguage::Spanish, "Spanish", "es"},
    LanguageEntry{SystemLanguage::Swedish, "Swedish", "sv"},
    LanguageEntry{SystemLanguage::Thai, "Thai", "th"},
    LanguageEntry{SystemLanguage::Turkish, "Turkish", "tr"},
    LanguageEntry{SystemLanguage::Ukrainian, "Ukrainian", "uk"},
    LanguageEntry{SystemLanguage::Vietnamese, "Vietnamese", "vi"},
    LanguageEntry{SystemLanguage::Unknown, "Unknown", ""},
};

struct PlatformEntry {
  RuntimePlatform platform;
  std::string_view name;
};

constexpr std::array kPlatforms{
    PlatformEntry{RuntimePlatform::Android, "Android"},
    PlatformEntry{RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
    PlatformEntry{RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    PlatformEntry{RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    PlatformEntry{RuntimePlatform::OSXPlayer, "OSXPlayer"},
};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds ASCII letters alone, independent of the process locale; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's characters and is valid just as long as they are.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Digits only (no sign, no blanks), at least 1, fitting an int.
std::optional<int> ParsePositive(std::string_view text) {
  // The digit check comes first because from_chars would accept a leading minus sign, and would
  // stop quietly at trailing text such as the "k" in "12k".
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number beyond int sets ec, and "0" parses well but fails the last test, so both come back
  // empty.
  if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives all names, then the codes of those entries that have one: "Arabic, Chinese, ...; or ar,
// zh, ...".
std::string KnownLanguages() {
  std::string names;
  std::string codes;
  for (const auto& entry : kLanguages) {
    names += names.empty() ? "" : ", ";
    names += entry.name;
    if (!entry.isoCode.empty()) {
      codes += codes.empty() ? "" : ", ";
      codes += entry.isoCode;
    }
  }
  return names + "; or " + codes;
}

std::string KnownPlatforms() {
  std::string names;
  for (const auto& entry : kPlatforms) {
    names += names.empty() ? "" : ", ";
    names += entry.name;
  }
  return names;
}

// Options that need a value. Each one listed here needs its own branch in ApplyDeviceOption, and
// IsDeviceOption recognises them through this list.
constexpr std::array<std::string_view, 6> kOptionsWithValue{"--memory-mb", "--language", "--platform",
                                                            "--os",        "--screen",   "--packages"};
constexpr std::string_view kOffline = "--offline";

}  // namespace

DeviceProfile DeviceProfile::Default() {
  DeviceProfile profile;
  profile.systemMemoryMb = 4096;
  profile.systemLanguage = LanguageFromLocale(LocaleFromEnvironment());
  profile.runningPlatform = RuntimePlatform::Android;
  // ApiLevelFromOs reads 33 out of this text, so the first '-' has to stay the one in front of the
  // API level.
  profile.operatingSystem = "Android OS 13 / API-33 (TP1A.220624.014/G991BXXU5CVLL)";
  profile.internetReachable = true;
  profile.screenWidth = 1280;
  profile.screenHeight = 720;
  profile.installedPackages = {"com.android.vending", "com.google.android.gms", "com.android.chrome"};
  return profile;
}

std::string_view SystemLanguageName(SystemLanguage language) {
  for (const auto& entry : kLanguages) {
    if (entry.language == language) return entry.name;
  }
  return "Unknown";
}

std::optional<SystemLanguage> SystemLanguageFromName(std::string_view name) {
  for (const auto& entry : kLanguages) {
    // Entries without a code skip the second comparison; otherwise an empty name would match the
    // first of them.
    if (EqualsIgnoreCase(name, entry.name) || (!entry.isoCode.empty() && EqualsIgnoreCase(name, entry.isoCode))) {
      return entry.language;
    }
  }
  return std::nullopt;
}

std::string_view RuntimePlatformName(RuntimePlatform platform) {
  for (const auto& entry : kPlatforms) {
    if (entry.platform == platform) return entry.name;
  }
  return "Android";
}

std::optional<RuntimePlatform> RuntimePlatformFromName(std::string_view name) {
  for (const auto& entry : kPlatforms) {
    if (EqualsIgnoreCase(name, entry.name)) return entry.platform;
  }
  return std::nullopt;
}

SystemLanguage LanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; BCP 47 style "zh-Hant-TW" is accepted too.
  const size_t languageEnd = locale.find_first_of("_-.@");
  const std::string_view code = locale.substr(0, languageEnd);
  // The codeset is already cut off here, so "C.UTF-8" counts as "C" and gives English.
  if (code.empty() || EqualsIgnoreCase(code, "C") || EqualsIgnoreCase(code, "POSIX")) {
    return SystemLanguage::English;
  }
  // SystemLanguageFromName also takes full names, so without this length check a locale such as
  // "French_FR" would be accepted.
  if (code.size() != 2) return SystemLanguage::Unknown;
  const auto language = SystemLanguageFromName(code);
  if (!language) return SystemLanguage::Unknown;
  // Only Chinese followed by a territory or script needs a closer look. "fr_FR" returns French
  // here, and "zh.UTF-8" returns the generic Chinese.
  if (*language != SystemLanguage::Chinese || languageEnd == std::string_view::npos ||
      (locale[languageEnd] != '_' && locale[languageEnd] != '-')) {
    return *language;
  }
  // A region or script names the written form; bare "zh" stays the generic value.
  std::string_view rest = locale.substr(languageEnd + 1);
  // Drops codeset and modifier: "zh_TW.UTF-8" leaves "TW".
  rest = rest.substr(0, rest.find_first_of(".@"));
  // Goes through the parts from left to right and lets the first recognised one decide, so the
  // script wins in "zh-Hans-HK" and gives ChineseSimplified although HK alone means traditional.
  // Unrecognised parts are passed over.
  while (!rest.empty()) {
    const size_t partEnd = rest.find_first_of("_-");
    const std::string_view part = rest.substr(0, partEnd);
    for (std::string_view simplified : {"CN", "SG", "Hans"}) {
      if (EqualsIgnoreCase(part, simplified)) return SystemLanguage::ChineseSimplified;
    }
    for (std::string_view traditional : {"TW", "HK", "MO", "Hant"}) {
      if (EqualsIgnoreCase(part, traditional)) return SystemLanguage::ChineseTraditional;
    }
    rest = partEnd == std::string_view::npos ? std::string_view{} : rest.substr(partEnd + 1);
  }
  return SystemLanguage::Chinese;
}

std::string LocaleFromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so the search moves on to the next one.
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "";
}

int ApiLevelFromOs(std::string_view os) {
  const size_t dash = os.find('-');
  if (dash == std::string_view::npos) return 0;
  // For "API-33 (TP1A" the three characters are "33 ", trimmed to "33". A dash at the very end
  // leaves an empty piece, which the digit check below turns into 0.
  const std::string_view digits = Trim(os.substr(dash + 1, 3));
  if (!AllDigits(digits)) return 0;
  int level = 0;
  // At most three digits get here, so the value is 999 or less and cannot overflow.
  std::from_chars(digits.data(), digits.data() + digits.size(), level);
  return level;
}

bool IsDeviceOption(std::string_view option) { return option == kOffline || DeviceOptionTakesValue(option); }

bool DeviceOptionTakesValue(std::string_view option) {
  return std::find(kOptionsWithValue.begin(), kOptionsWithValue.end(), option) != kOptionsWithValue.end();
}

// An empty result means success; otherwise the string is the message for the user. Option names
// are compared exactly, case included.
std::optional<std::string> ApplyDeviceOption(DeviceProfile& profile, std::string_view option, std::string_view value) {
  if (option == "--memory-mb") {
    const auto memory = ParsePositive(value);
    if (!memory) {
      // ParsePositive does not say why it failed. Digits that are not all zeros can only have
      // failed by overflow, so "3000000000" is reported as too large, while "0", "-5" and "abc"
      // get the general message.
      if (AllDigits(value) && value.find_first_not_of('0') != std::string_view::npos) {
        return fmt::format("--memory-mb: '{}' is too large (at most {})", value, std::numeric_limits<int>::max());
      }
      return fmt::format("--memory-mb: '{}' is not a positive whole number", value);
    }
    profile.systemMemoryMb = *memory;
    return std::nullopt;
  }
  if (option == "--language") {
    const auto language = SystemLanguageFromName(value);
    if (!language) return fmt::format("--language: '{}' is not a known language ({})", value, KnownLanguages());
    profile.systemLanguage = *language;
    return std::nullopt;
  }
  if (option == "--platform") {
    const auto platform = RuntimePlatformFromName(value);
    if (!platform) return fmt::format("--platform: '{}' is not a known platform ({})", value, KnownPlatforms());
    profile.runningPlatform = *platform;
    return std::nullopt;
  }
  if (option == "--os") {
    profile.operatingSystem = std::string(value);
    return std::nullopt;
  }
  if (option == kOffline) {
    // The flag can only switch the network off; a value is an error, not something to ignore.
    if (!value.empty()) return fmt::format("--offline: takes no value, got '{}'", value);
    profile.internetReachable = false;
    return std::nullopt;
  }
  if (option == "--screen") {
    // Splits at the first 'x': "1280x720" gives 1280 and 720. In "1280x720x2" the second half is
    // "720x2", which ParsePositive refuses.
    const size_t x = value.find_first_of("xX");
    const auto width = x == std::string_view::npos ? std::nullopt : ParsePositive(value.substr(0, x));
    const auto height = x == std::string_view::npos ? std::nullopt : ParsePositive(value.substr(x + 1));
    if (!width || !height) {
      return fmt::format("--screen: '{}' is not WIDTHxHEIGHT in positive whole numbers (e.g. 1280x720)", value);
    }
    profile.screenWidth = *width;
    profile.screenHeight = *height;
    return std::nullopt;
  }
  if (option == "--packages") {
    // Names gather in a local set, so an error at a later item leaves the profile's list
    // untouched. On success the set replaces the old list instead of adding to it, and an empty
    // value clears it.
    std::set<std::string> packages;
    std::string_view rest = value;
    while (true) {
      const size_t comma = rest.find(',');
      const std::string_view item = Trim(rest.substr(0, comma));
      // Blanks around an item are already trimmed, so this finds those inside a name.
      if (std::any_of(item.begin(), item.end(), IsBlank)) {
        return fmt::format("--packages: '{}' holds the package name '{}' with a blank in it", value, item);
      }
      // Empty items are skipped and duplicates merge: "a,,b, a" gives a and b.
      if (!item.empty()) packages.emplace(item);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    profile.installedPackages = std::move(packages);
    return std::nullopt;
  }
  return fmt::format(
      "'{}' is not a device option (--memory-mb, --language, --platform, --os, --offline, "
      "--screen, --packages)",
      option);
}

}  // namespace engine
