/*
 * Finds a language in a small table that ties it to a log name and a text, and returns a copy of
 * that text. Arabic passes through ShapeMenuArabic on the way out.
 */
#include "game/menu/language_texts.h"

#include "engine/core/log.h"
#include "engine/ui/arabic_shaper.h"

namespace airtime {

std::string ShapeMenuArabic(const std::string& text) {
  return engine::ShapeArabic(text, engine::ArabicShapeOptions{.diacritics = false, .hinduDigits = false});
}

std::optional<std::string> PickLanguageText(engine::SystemLanguage language, const LanguageTexts& texts) {
  using engine::SystemLanguage;
  struct Row {
    SystemLanguage language;
    const char* name;
    // Points into the caller's LanguageTexts, so building the table copies no strings.
    const std::string* text;
  };
  const Row rows[] = {
      {SystemLanguage::French, "French", &texts.french},
      {SystemLanguage::English, "English", &texts.english},
      {SystemLanguage::German, "German", &texts.german},
      {SystemLanguage::Spanish, "Spanish", &texts.spanish},
      {SystemLanguage::Portuguese, "Portuguese", &texts.portuguese},
      {SystemLanguage::Turkish, "Turkish", &texts.turkish},
      {SystemLanguage::Arabic, "Arabic", &texts.arabic},
      {SystemLanguage::Chinese, "Chinese", &texts.chinese},
      {SystemLanguage::Japanese, "Japanese", &texts.japanese},
  };
  // The first match logs and returns; a language without a row falls through to nullopt, which
  // leaves the choice of a fallback to the caller.
  for (const Row& row : rows) {
    if (row.language != language) continue;
    engine::LogInfo("This system is in {}. ", row.name);
    return language == SystemLanguage::Arabic ? ShapeMenuArabic(*row.text) : *row.text;
  }
  return std::nullopt;
}

}  // namespace airtime
