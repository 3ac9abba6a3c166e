#include "engine/render/key_names.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// Named keys beyond the letters, digits and F1 to F24.
constexpr std::array<std::pair<std::string_view, Key>, 40> kNamed{{
    {"Up", Key::kUp},           {"Down", Key::kDown},       {"Left", Key::kLeft},         {"Right", Key::kRight},
    {"space", Key::kSpace},     {"Escape", Key::kEscape},   {"Return", Key::kOther},      {"KP_Enter", Key::kOther},
    {"Tab", Key::kOther},       {"BackSpace", Key::kOther}, {"Delete", Key::kOther},      {"Insert", Key::kOther},
    {"Home", Key::kOther},      {"End", Key::kOther},       {"Prior", Key::kOther},       {"Next", Key::kOther},
    {"Page_Up", Key::kOther},   {"Page_Down", Key::kOther}, {"Shift_L", Key::kOther},     {"Shift_R", Key::kOther},
    {"Control_L", Key::kOther}, {"Control_R", Key::kOther}, {"Alt_L", Key::kOther},       {"Alt_R", Key::kOther},
    {"Super_L", Key::kOther},   {"Super_R", Key::kOther},   {"Caps_Lock", Key::kOther},   {"Menu", Key::kOther},
    {"Pause", Key::kOther},     {"Print", Key::kOther},     {"minus", Key::kOther},       {"equal", Key::kOther},
    {"comma", Key::kOther},     {"period", Key::kOther},    {"slash", Key::kOther},       {"semicolon", Key::kOther},
    {"apostrophe", Key::kOther}, {"grave", Key::kOther},    {"bracketleft", Key::kOther}, {"bracketright", Key::kOther},
}};

Key LetterKey(char lower) {
  switch (lower) {
    case 'w': return Key::kW;
    case 'a': return Key::kA;
    case 's': return Key::kS;
    case 'd': return Key::kD;
    case 'q': return Key::kQ;
    case 'e': return Key::kE;
    default: return Key::kOther;
  }
}

}  // namespace

std::optional<Key> KeyFromKeysym(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return LetterKey(c);
    if (c >= 'A' && c <= 'Z') return LetterKey(static_cast<char>(c - 'A' + 'a'));
    if (c >= '0' && c <= '9') return Key::kOther;
    return std::nullopt;
  }
  for (const auto& [keysym, key] : kNamed)
    if (keysym == name) return key;
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (name[1] == '0' || n < 1 || n > 24) return std::nullopt;
    return n == 11 ? Key::kF11 : Key::kOther;
  }
  return std::nullopt;
}

std::string KeysymExamples() { return "X11 keysym names, case-sensitive: Escape, Return, Up, Down, Left, Right, space, a to z, 0 to 9, F1 to F24"; }

}  // namespace engine
