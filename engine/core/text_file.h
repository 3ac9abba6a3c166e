#pragma once
// Reading a whole data file (script, course, record) safely: only a regular file, only up to a
// size limit, and never blocking on a FIFO or a device.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct TextFileRead {
  std::optional<std::string> text;  // the whole file, when it could be read
  std::string error;                // otherwise what is wrong ("it is a folder", "it is 3000000 bytes, ...")
};

// Reads `path` (a link is followed to its target) when it is a regular file of at most `maxBytes`.
TextFileRead ReadTextFile(const std::filesystem::path& path, size_t maxBytes);

// What kind of thing is at `path` when it is not a regular file: "a folder", "a FIFO", ...
std::string DescribeFileType(std::filesystem::file_type type);

}  // namespace engine
