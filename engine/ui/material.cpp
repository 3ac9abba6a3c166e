/*
 * Looks up material properties with defaults for unset names, and hands out shared materials by
 * name, creating them on demand.
 */
#include "engine/ui/material.h"

namespace engine {

float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

Color Material::GetColor(std::string_view property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color::White() : it->second;
}

bool Material::HasProperty(std::string_view property) const {
  return floats_.contains(property) || colors_.contains(property);
}

MaterialRef MaterialLibrary::Get(std::string_view name, std::string_view shader) {
  auto it = materials_.find(name);
  // An existing material is returned as it is; the shader argument counts only on creation, so the
  // first caller's choice stands.
  if (it != materials_.end()) return it->second;
  auto m = std::make_shared<Material>(std::string(name), std::string(shader));
  materials_.emplace(std::string(name), m);
  return m;
}

MaterialRef MaterialLibrary::Find(std::string_view name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second;
}

}  // namespace engine
