#pragma once
// What the platform reports about the device the game runs on. The desktop
// build pretends to be a phone; command-line options change single answers.

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

enum class SystemLanguage {
  Arabic,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  Dutch,
  English,
  French,
  German,
  Greek,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Polish,
  Portuguese,
  Russian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  Unknown,
};

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsPlayer, OSXPlayer };

struct DeviceProfile {
  int systemMemoryMb = 0;
  SystemLanguage systemLanguage = SystemLanguage::English;
  RuntimePlatform runningPlatform = RuntimePlatform::Android;
  std::string operatingSystem;
  bool internetReachable = true;
  int screenWidth = 0;
  int screenHeight = 0;
  std::set<std::string> installedPackages;

  // The phone the game was made for, speaking the desktop locale's language.
  static DeviceProfile Default();
};

// The enum's name, e.g. "ChineseSimplified".
std::string_view SystemLanguageName(SystemLanguage language);
// An enum name or a two-letter ISO code ("fr", "zh"), any case; empty if neither.
std::optional<SystemLanguage> SystemLanguageFromName(std::string_view name);

// The enum's name, e.g. "IPhonePlayer".
std::string_view RuntimePlatformName(RuntimePlatform platform);
// An enum name, any case; empty if unknown.
std::optional<RuntimePlatform> RuntimePlatformFromName(std::string_view name);

// The language of a POSIX locale value ("fr_FR.UTF-8" -> French); "C", "POSIX" and "" -> English.
SystemLanguage LanguageFromLocale(std::string_view locale);
// The first set of LC_ALL, LC_MESSAGES and LANG, or "" when none is.
std::string LocaleFromEnvironment();

// The API level in an operating-system description ("... API-33 (...)" -> 33): up to
// three characters after the first '-', blanks around digits allowed; 0 when absent.
int ApiLevelFromOs(std::string_view os);

// True for the options ApplyDeviceOption understands.
bool IsDeviceOption(std::string_view option);
// True unless the option is a flag (--offline).
bool DeviceOptionTakesValue(std::string_view option);

// Applies one of --memory-mb N, --language NAME, --platform NAME, --os TEXT, --offline,
// --screen WxH, --packages a,b,c; on bad input returns an error naming option and value
// and leaves the profile unchanged.
std::optional<std::string> ApplyDeviceOption(DeviceProfile& profile, std::string_view option, std::string_view value);

}  // namespace engine
