#pragma once
// Texts chosen by the device's system language, in the game's fixed order
// (French, English, German, Spanish, Portuguese, Turkish, Arabic, Chinese,
// Japanese), each choice logged as "This system is in <language>. ".

#include <optional>
#include <string>

#include "engine/device/device_profile.h"

namespace airtime {

struct LanguageTexts {
  std::string french;
  std::string english;
  std::string german;
  std::string spanish;
  std::string portuguese;
  std::string turkish;
  std::string arabic;
  std::string chinese;
  std::string japanese;
};

// The text for `language` with its log line; Arabic comes shaped (no diacritics, Western digits).
// Any other language, the specific Chinese variants included, gives nothing and logs nothing.
std::optional<std::string> PickLanguageText(engine::SystemLanguage language, const LanguageTexts& texts);

// Arabic shaped for display as the menu's labels need it: diacritics and Hindu digits off.
std::string ShapeMenuArabic(const std::string& text);

}  // namespace airtime
