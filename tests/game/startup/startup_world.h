#pragma once
// A game world for the start scenes, with the log captured.

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/scene_test_context.h"

namespace airtime::test {

struct StartupWorld {
  explicit StartupWorld(SceneTestOptions options = {}) : ctx(std::move(options)) {}

  std::string Scene() { return ctx.world().activeScene().name; }
  int32_t Key(std::string_view key, int32_t fallback = -1) { return ctx.store().GetInt(key, fallback); }

  engine::LogCapture log;  // before the world, so it sees the first scene's lines
  SceneTestContext ctx;
};

// The lines of a JSON-lines file, or none when it does not exist.
inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace airtime::test
