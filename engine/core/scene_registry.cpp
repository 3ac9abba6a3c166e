/*
 * Keeps scene and template builders in small vectors searched linearly. Scenes stay sorted by
 * build index, while templates stay in registration order. Lookups return pointers into those
 * vectors, or null when nothing matches, so a later Register can leave an earlier result dangling.
 */
#include "engine/core/scene_registry.h"

#include <algorithm>
#include <charconv>

namespace engine {

void SceneRegistry::Register(int buildIndex, std::string name, std::function<void(World&)> build) {
  // One call can remove two entries: with 0 Splash and 1 MainMenu present, registering 1 Splash
  // drops both. This must precede the move of name below.
  std::erase_if(scenes_, [&](const SceneInfo& s) { return s.buildIndex == buildIndex || s.name == name; });
  scenes_.push_back(SceneInfo{buildIndex, std::move(name), std::move(build)});
  std::sort(scenes_.begin(), scenes_.end(), [](auto& a, auto& b) { return a.buildIndex < b.buildIndex; });
}

const SceneInfo* SceneRegistry::Find(int buildIndex) const {
  for (auto& s : scenes_)
    if (s.buildIndex == buildIndex) return &s;
  return nullptr;
}

const SceneInfo* SceneRegistry::Find(std::string_view name) const {
  for (auto& s : scenes_)
    if (s.name == name) return &s;
  return nullptr;
}

const SceneInfo* SceneRegistry::FindByIndexOrName(std::string_view text) const {
  int index = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
  // The whole text must parse as a number: "2" looks up index 2, while "2nd", an empty text or an
  // overflowing number is tried as a name.
  if (ec == std::errc() && end == text.data() + text.size()) return Find(index);
  return Find(text);
}

std::string SceneRegistry::Describe() const {
  std::string out;
  for (auto& s : scenes_) {
    if (!out.empty()) out += ", ";
    out += std::to_string(s.buildIndex) + " " + s.name;
  }
  return out.empty() ? "none" : out;
}

void TemplateRegistry::Register(std::string name, Builder build) {
  std::erase_if(templates_, [&](auto& t) { return t.first == name; });
  templates_.emplace_back(std::move(name), std::move(build));
}

const TemplateRegistry::Builder* TemplateRegistry::Find(std::string_view name) const {
  for (auto& t : templates_)
    if (t.first == name) return &t.second;
  return nullptr;
}

std::vector<std::string> TemplateRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& t : templates_) out.push_back(t.first);
  return out;
}

}  // namespace engine
