#pragma once
// Triangle meshes of the primitive shapes, each fitting the unit cube around
// the origin, for the renderer to scale by a MeshRenderer's size. Right-handed,
// triangles counter-clockwise seen from outside (the renderer's convention).

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/renderer.h"

namespace engine {

struct TexCoord {
  float u = 0, v = 0;
};

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;      // unit, one per position
  std::vector<TexCoord> uvs;      // one per position, or none
  std::vector<uint32_t> indices;  // three per triangle
};

// Box: the unit cube. Sphere: diameter 1. Cylinder: diameter 1, height 1.
// Capsule: diameter 1, height 1, with half-round ends a quarter high each.
// Plane: the unit square in x and z, facing +y. kNamed gives the box.
// `tiles` splits each face of a box or plane into tiles x tiles quads: texture
// shadows go missing on single triangles tens of metres across.
MeshData BuildPrimitive(MeshShape shape, int segments = 24, int tiles = 1);

}  // namespace engine
