#pragma once
// X11 keysym names (as xdotool and xev spell them, case-sensitive) for the
// keys a script can press, mapped to the keys the input router knows.

#include <optional>
#include <string>
#include <string_view>

#include "engine/render/input_router.h"

namespace engine {

// The key the window delivers for that keysym ("Escape", "Up", "space", "a"; "A" is Shift+a, the same key), or
// empty when the name is no keysym a keyboard here has. Keys the game does not use map to Key::kOther.
std::optional<Key> KeyFromKeysym(std::string_view name);

// A few of the accepted names, for error messages.
std::string KeysymExamples();

}  // namespace engine
