/*
 * Converts UTF-8 to code points, shapes the text one line at a time with FriBidi and encodes the
 * result again. Within a line the order is fixed: optional edits to marks and digits, character
 * types, embedding levels, joining, glyph shaping and last the reordering, since joining depends
 * on logical neighbours. The per-character arrays run parallel to the text, so nothing may change
 * its length between those steps.
 */
#include "engine/ui/arabic_shaper.h"

#include <fribidi.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHaraka(char32_t c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x0610 && c <= 0x061A) || (c >= 0x06D6 && c <= 0x06ED);
}

// Maps by offset from zero: '5' becomes U+0665.
void ToHinduDigits(std::u32string& line) {
  for (char32_t& c : line)
    if (c >= U'0' && c <= U'9') c = 0x0660 + (c - U'0');
}

// Accepts right-to-left letters of other scripts as well, such as Hebrew. Arabic-Indic digits have
// a different type, so a line holding just digits does not count.
bool HasRightToLeftLetter(const std::vector<FriBidiCharType>& types) {
  return std::any_of(types.begin(), types.end(),
                     [](FriBidiCharType t) { return t == FRIBIDI_TYPE_AL || t == FRIBIDI_TYPE_RTL; });
}

std::u32string ShapeLine(std::u32string line, const ArabicShapeOptions& options) {
  if (!options.diacritics) std::erase_if(line, IsHaraka);
  // Done before the types are read, because Arabic-Indic digits belong to another bidi class than
  // 0-9.
  if (options.hinduDigits) ToHinduDigits(line);
  // Removing the marks can leave nothing, even if the input was not empty.
  if (line.empty()) return line;

  std::vector<FriBidiChar> text(line.begin(), line.end());
  const auto len = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  fribidi_get_bidi_types(text.data(), len, types.data());
  if (!HasRightToLeftLetter(types)) return line;

  std::vector<FriBidiBracketType> brackets(text.size());
  fribidi_get_bracket_types(text.data(), len, types.data(), brackets.data());
  std::vector<FriBidiLevel> levels(text.size());
  // Fixes the base direction, so a line that opens with a Latin word is still laid out from the
  // right.
  FriBidiParType direction = FRIBIDI_PAR_RTL;
  // Zero signals failure; the line then goes back in logical order, with the mark and digit edits
  // kept.
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data()) == 0)
    return line;

  std::vector<FriBidiJoiningType> joining(text.size());
  fribidi_get_joining_types(text.data(), len, joining.data());
  // Starts as a copy of the joining types; fribidi_join_arabic then updates it in place to the
  // form each letter takes between its neighbours.
  std::vector<FriBidiArabicProp> arabic(joining.begin(), joining.end());
  fribidi_join_arabic(types.data(), len, levels.data(), arabic.data());
  fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), len, arabic.data(), text.data());
  if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), len, 0, direction, levels.data(), text.data(),
                           nullptr) == 0)
    return line;

  // A ligature keeps its second letter's slot as a fill character.
  std::u32string out;
  out.reserve(text.size());
  for (FriBidiChar c : text)
    if (c != FRIBIDI_CHAR_FILL) out.push_back(static_cast<char32_t>(c));
  return out;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t c = 0;
    // The smallest value that needs this sequence length; anything below is an overlong form, such
    // as C0 80 for U+0000, and is rejected.
    char32_t min = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      // For D8 B4 the lead gives 0x18, and the continuation makes it (0x18 << 6) | 0x34 = U+0634.
      extra = 1, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // The last continuation byte must lie inside the input before the loop may read it.
    bool ok = i + static_cast<size_t>(extra) < utf8.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + k]);
      if ((b & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (b & 0x3F);
    }
    if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(kReplacement);
      // Steps one byte only, so decoding resumes at the very next byte; a truncated E2 82 yields
      // two replacements.
      ++i;
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Replaced before the length is chosen, so a bad value is written as the three bytes of
    // U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string ShapeArabic(std::string_view utf8, ArabicShapeOptions options) {
  std::u32string text = DecodeUtf8(utf8);
  std::u32string out;
  out.reserve(text.size());
  size_t start = 0;
  // Runs once more after the last newline, so empty lines and a trailing newline survive.
  while (true) {
    size_t end = text.find(U'\n', start);
    out += ShapeLine(text.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start), options);
    if (end == std::u32string::npos) break;
    out.push_back(U'\n');
    start = end + 1;
  }
  return EncodeUtf8(out);
}

}  // namespace engine
