/*
 * Builds numbered store keys by appending a decimal index to a fixed prefix, without padding or
 * range checks.
 */
#include "game/progress/progress_keys.h"

namespace airtime {

std::string CarKey(int index) { return std::string(kCarPrefix) + std::to_string(index); }

std::string FirstAttemptKey(int level) { return std::string(kFirstAttemptPrefix) + std::to_string(level); }

std::string Mode3FirstAttemptKey(int level) { return std::string(kMode3FirstAttemptPrefix) + std::to_string(level); }

}  // namespace airtime
