#pragma once
// The Arabic text shaper: turns logical-order Arabic text into the
// presentation forms a plain glyph renderer can draw left to right, because
// the renderer does no shaping or right-to-left layout of its own.

#include <string>
#include <string_view>

namespace engine {

struct ArabicShapeOptions {
  bool diacritics = false;   // keep the harakat (tashkeel) marks
  bool hinduDigits = false;  // write 0-9 as Arabic-Indic digits
};

// Shapes each line of `utf8` into joined presentation forms in visual order.
// Lines without Arabic letters come back unchanged (digits aside); malformed
// UTF-8 bytes become U+FFFD.
std::string ShapeArabic(std::string_view utf8, ArabicShapeOptions options = {});

// UTF-8 to code points, malformed bytes as U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
// Code points to UTF-8; invalid code points as U+FFFD.
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine
