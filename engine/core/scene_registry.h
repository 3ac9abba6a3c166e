#pragma once
// The build's scenes (by build index and by name) and its templates. Both
// are builder functions: scene content lives in code, type-checked.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fwd.h"

namespace engine {

struct SceneInfo {
  int buildIndex = -1;
  std::string name;
  std::function<void(World&)> build;
};

class SceneRegistry {
 public:
  // Registers a scene; a repeated index or name replaces the earlier entry.
  void Register(int buildIndex, std::string name, std::function<void(World&)> build);
  const SceneInfo* Find(int buildIndex) const;
  const SceneInfo* Find(std::string_view name) const;
  // A build index ("2") or a name ("FreeMode").
  const SceneInfo* FindByIndexOrName(std::string_view text) const;
  // "0 Splash, 1 MainMenu, ..." for error messages.
  std::string Describe() const;
  const std::vector<SceneInfo>& scenes() const { return scenes_; }

 private:
  std::vector<SceneInfo> scenes_;
};

class TemplateRegistry {
 public:
  // The builder creates the template's root object (with children) and returns it.
  using Builder = std::function<GameObject&(World&)>;
  void Register(std::string name, Builder build);
  const Builder* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::vector<std::pair<std::string, Builder>> templates_;
};

// Progress of an asynchronous scene load, observable frame by frame.
class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return progress_; }

 private:
  friend class World;
  bool done_ = false;
  float progress_ = 0;
};

struct ActiveScene {
  int buildIndex = -1;
  std::string name;
};

}  // namespace engine
