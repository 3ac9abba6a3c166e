#pragma once
// What an object looks like: a primitive or named mesh with a shared
// material. The window backend draws it; headless builds only keep it.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/material.h"

namespace engine {

enum class MeshShape { kBox, kSphere, kCapsule, kCylinder, kPlane, kNamed };

class MeshRenderer : public Component {
 public:
  MeshShape shape = MeshShape::kBox;
  std::string meshName;  // for kNamed
  Vec3 size = Vec3::One();
  MaterialRef material;
  Color color = Color::White();  // used when there is no material
};

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
};

}  // namespace engine
