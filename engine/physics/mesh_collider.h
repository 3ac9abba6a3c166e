#pragma once
// A convex hull around points, or a triangle mesh. Triangle meshes suit
// static and kinematic colliders (ramps, courses); on a dynamic body the hull
// of the vertices is used instead.

#include <cstdint>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider final : public Collider {
 public:
  bool convex() const { return convex_; }
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }

  // The hull around `points`, in the object's axes.
  void SetConvex(std::vector<Vec3> points);
  // Triangles, three indices each. Bad triangles (an index past the
  // vertices, a count not a multiple of 3) are logged and left out.
  void SetTriangles(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  Shape Describe() const override;

 private:
  bool convex_ = true;
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
};

}  // namespace engine
