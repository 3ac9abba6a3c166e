#include "engine/core/keys.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// Named keys beyond the letters, digits and F1 to F24, with their keysyms.
constexpr std::array<std::pair<std::string_view, uint32_t>, 40> kNamed{{
    {"Up", 0xff52},        {"Down", 0xff54},      {"Left", 0xff51},      {"Right", 0xff53},    {"space", ' '},
    {"Escape", 0xff1b},    {"Return", 0xff0d},    {"KP_Enter", 0xff8d},  {"Tab", 0xff09},      {"BackSpace", 0xff08},
    {"Delete", 0xffff},    {"Insert", 0xff63},    {"Home", 0xff50},      {"End", 0xff57},      {"Prior", 0xff55},
    {"Next", 0xff56},      {"Page_Up", 0xff55},   {"Page_Down", 0xff56}, {"Shift_L", 0xffe1},  {"Shift_R", 0xffe2},
    {"Control_L", 0xffe3}, {"Control_R", 0xffe4}, {"Alt_L", 0xffe9},     {"Alt_R", 0xffea},    {"Super_L", 0xffeb},
    {"Super_R", 0xffec},   {"Caps_Lock", 0xffe5}, {"Menu", 0xff67},      {"Pause", 0xff13},    {"Print", 0xff61},
    {"minus", '-'},        {"equal", '='},        {"comma", ','},        {"period", '.'},      {"slash", '/'},
    {"semicolon", ';'},    {"apostrophe", '\''},  {"grave", '`'},        {"bracketleft", '['}, {"bracketright", ']'},
}};
constexpr uint32_t kF1 = 0xffbe;

}  // namespace

std::optional<Key> KeyFromKeysym(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return Key{static_cast<uint32_t>(c)};
    if (c >= 'A' && c <= 'Z') return Key{static_cast<uint32_t>(c - 'A' + 'a')};
    if (c >= '0' && c <= '9') return Key{static_cast<uint32_t>(c)};
    return std::nullopt;
  }
  for (const auto& [keysym, sym] : kNamed)
    if (keysym == name) return Key{sym};
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (name[1] == '0' || n < 1 || n > 24) return std::nullopt;
    return Key{kF1 + static_cast<uint32_t>(n - 1)};
  }
  return std::nullopt;
}

std::string KeysymName(Key key) {
  const uint32_t s = key.sym;
  if ((s >= 'a' && s <= 'z') || (s >= '0' && s <= '9')) return std::string(1, static_cast<char>(s));
  if (s >= kF1 && s < kF1 + 24) return "F" + std::to_string(s - kF1 + 1);
  for (const auto& [keysym, sym] : kNamed)
    if (sym == s) return std::string(keysym);
  return {};
}

std::string KeyLabel(Key key) {
  std::string name = KeysymName(key);
  if (name.empty()) return "?";
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  if (name == "space") return "Space";
  if (name == "Return") return "Enter";
  return name;
}

std::optional<Key> KeyFromStored(int32_t stored) {
  if (stored <= 0) return std::nullopt;
  const Key key{static_cast<uint32_t>(stored)};
  if (KeysymName(key).empty()) return std::nullopt;
  return key;
}

std::string KeysymExamples() {
  return "X11 keysym names, case-sensitive: Escape, Return, Up, Down, Left, Right, space, a to z, 0 to 9, F1 to F24";
}

}  // namespace engine
