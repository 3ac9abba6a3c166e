#pragma once
// Reading a whole data file (script, course, record) safely: only a regular file, only up to a
// size limit, and never blocking on a FIFO or a device.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct TextFileRead {
  std::optional<std::string> text;  // the whole file, when it could be read
  std::string error;                // otherwise what is wrong ("it is a folder", "it is 3000000 bytes, ...")
};

// Reads `path` (a link is followed to its target) when it is a regular file of at most `maxBytes`.
TextFileRead ReadTextFile(const std::filesystem::path& path, size_t maxBytes);

// What kind of thing is at `path` when it is not a regular file: "a folder", "a FIFO", ...
std::string DescribeFileType(std::filesystem::file_type type);

// Replaces `path` with `bytes` so that a kill at any moment leaves the old file or the new one whole:
// written to a fresh temporary beside it (made exclusively, never through a link planted there),
// synced, and renamed over. Returns "" or what went wrong.
std::string ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// Opens `path` for appending, created when missing, only when it is a regular file: never blocks on
// a FIFO, writes into a device or follows a link. Returns the descriptor, or -1 with `error` set.
int OpenForAppend(const std::filesystem::path& path, std::string* error);

// Appends `bytes` to `path` (opened as OpenForAppend does). Returns "" or what went wrong.
std::string AppendToFile(const std::filesystem::path& path, std::string_view bytes);

// At launch, before anything writes to it: a regular file over `maxBytes` becomes `path`.1 (replacing
// an older copy), so the next writer starts afresh. Returns "" or what went wrong.
std::string RotateIfOver(const std::filesystem::path& path, uintmax_t maxBytes);

// The prefix of the temporary names ReplaceFile uses for `path` (`path` + ".tmp-").
std::string TemporaryPrefix(const std::filesystem::path& path);

}  // namespace engine
