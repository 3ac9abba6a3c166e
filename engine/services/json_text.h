#pragma once
// JSON text for the stand-ins' record files and the scenario runner's lines.

#include <string>
#include <string_view>

namespace engine {

// What a byte that is not part of well-formed UTF-8 becomes: U+FFFD, or a
// lone low surrogate \udcXX that keeps the byte recognisable (as Python's
// surrogateescape reads it back). Either way the text stays valid JSON.
enum class NotUtf8 { kReplacement, kLowSurrogate };

// Appends `text` as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text, NotUtf8 bad = NotUtf8::kReplacement);

}  // namespace engine
