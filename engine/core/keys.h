#pragma once
// Keyboard keys as X11 keysyms (letters lower case): the codes a scenario
// script names, the window maps its keys to, and the store keeps for a
// rebound key, so a stored binding reads the same on every build.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Key {
  uint32_t sym = 0;  // 0: a key the game has no name for
  constexpr bool operator==(const Key&) const = default;

  static const Key kUp, kDown, kLeft, kRight, kW, kA, kS, kD, kQ, kE, kSpace, kEscape, kReturn, kKeypadEnter, kF11,
      kOther;
};
inline constexpr Key Key::kUp{0xff52};
inline constexpr Key Key::kDown{0xff54};
inline constexpr Key Key::kLeft{0xff51};
inline constexpr Key Key::kRight{0xff53};
inline constexpr Key Key::kW{'w'};
inline constexpr Key Key::kA{'a'};
inline constexpr Key Key::kS{'s'};
inline constexpr Key Key::kD{'d'};
inline constexpr Key Key::kQ{'q'};
inline constexpr Key Key::kE{'e'};
inline constexpr Key Key::kSpace{' '};
inline constexpr Key Key::kEscape{0xff1b};
inline constexpr Key Key::kReturn{0xff0d};
inline constexpr Key Key::kKeypadEnter{0xff8d};
inline constexpr Key Key::kF11{0xffc8};
inline constexpr Key Key::kOther{0};

// The key of an X11 keysym name as xdotool and xev spell them, case-sensitive ("Escape", "Up", "space", "a";
// "A" is Shift+a, the same key), or empty when no keyboard here has it.
std::optional<Key> KeyFromKeysym(std::string_view name);
// The keysym's name ("Up", "a", "F5"), or empty for a key without one.
std::string KeysymName(Key key);
// The key as the keys page shows it: "Up", "W", "Space", "F5".
std::string KeyLabel(Key key);
// A key named by a number the store kept; empty when it is no key we know.
std::optional<Key> KeyFromStored(int32_t stored);
// A few of the accepted names, for error messages.
std::string KeysymExamples();

}  // namespace engine
