#pragma once
// Materials are shared assets: every renderer holding one sees a change.
// Named float and colour properties ("_Rotation", "_SpecColor") and a shader.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

class Material {
 public:
  explicit Material(std::string name, std::string shader = "Standard")
      : name_(std::move(name)), shader_(std::move(shader)) {}

  const std::string& name() const { return name_; }
  const std::string& shader() const { return shader_; }
  void SetShader(std::string shader) { shader_ = std::move(shader); }

  void SetFloat(std::string_view property, float value) { floats_[std::string(property)] = value; }
  // The property's value, or 0 when it was never set.
  float GetFloat(std::string_view property) const;
  void SetColor(std::string_view property, Color value) { colors_[std::string(property)] = value; }
  Color GetColor(std::string_view property) const;
  bool HasProperty(std::string_view property) const;

 private:
  std::string name_;
  std::string shader_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
};

using MaterialRef = std::shared_ptr<Material>;

// The world's named materials, so scenes and templates share one asset.
class MaterialLibrary {
 public:
  // The material of that name, created on first use.
  MaterialRef Get(std::string_view name, std::string_view shader = "Standard");
  MaterialRef Find(std::string_view name) const;

 private:
  std::map<std::string, MaterialRef, std::less<>> materials_;
};

// Scene-wide render state: the skybox material and the shadow switch, with the
// player's graphics choice (for slower machines) on top.
struct RenderSettings {
  MaterialRef skybox;
  bool shadows = true;
  int shadowQuality = 2;        // 0 none, 1 low (a smaller map, nearer), 2 high
  float drawDistance = 700.0f;  // metres to the fog's end and the far plane
  bool debugHud = false;        // diagnostic labels on the HUD are shown
  float uiScale = 1.0f;         // the player's text and button size, 1 to 1.5
};

}  // namespace engine
