#pragma once
// Opening the game's progress store so that the game always gets one.

#include <filesystem>
#include <memory>

#include "engine/store/progress_store.h"

namespace engine {

// The SQLite store in `file`, its directory created when missing. A file that is not a
// progress store (damaged, truncated, empty, foreign) is moved aside with its companions,
// logged, and replaced by a fresh store. When no file can be used at all the error is logged
// and an in-memory store is returned (seeded with whatever could still be read) so the game
// runs on without saving. Never throws.
std::unique_ptr<ProgressStore> OpenProgressStore(const std::filesystem::path& file);

}  // namespace engine
