#pragma once
// JSON text for the stand-ins' record files.

#include <string>
#include <string_view>

namespace engine {

// Appends `text` as a JSON string, quotes included; bytes that are not UTF-8 become U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace engine
