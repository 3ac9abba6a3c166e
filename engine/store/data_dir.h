#pragma once
// Where the game keeps its files on a desktop.

#include <filesystem>
#include <string_view>

namespace engine {

// The progress store's file name inside the data directory.
inline constexpr std::string_view kProgressFileName = "progress.db";

// $XDG_DATA_HOME/airtime when that is set to an absolute path, else ~/.local/share/airtime
// (home from $HOME, else the password database); "airtime" in the working directory as a last resort.
std::filesystem::path DefaultDataDir();

}  // namespace engine
