/*
 * Checks and stores the points or triangles of a mesh collider and lends them out through
 * Describe. Bad input is logged and left out, and each setter reports the change once the new data
 * is in place.
 */
#include "engine/physics/mesh_collider.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void MeshCollider::SetConvex(std::vector<Vec3> points) {
  const size_t before = points.size();
  std::erase_if(points, [](Vec3 p) { return !Finite(p); });
  if (points.size() != before)
    LogError("MeshCollider on '{}': {} of {} points are not finite and are left out", name(), before - points.size(),
             before);
  convex_ = true;
  vertices_ = std::move(points);
  indices_.clear();
  ShapeChanged();
}

void MeshCollider::SetTriangles(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  if (indices.size() % 3 != 0)
    LogError("MeshCollider on '{}': {} indices is not a multiple of 3; the last {} are left out", name(),
             indices.size(), indices.size() % 3);
  std::vector<uint32_t> kept;
  kept.reserve(indices.size());
  size_t dropped = 0;
  // An incomplete last triangle is never read: with 7 indices the loop runs for 0 and 3 and leaves
  // out index 6.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // The bounds are tested first, because Finite reads the vertices.
    const bool ok = a < vertices.size() && b < vertices.size() && c < vertices.size() && Finite(vertices[a]) &&
                    Finite(vertices[b]) && Finite(vertices[c]);
    if (!ok) {
      if (dropped++ == 0)
        LogError(
            "MeshCollider on '{}': triangle {} ({}, {}, {}) refers past the {} vertices or to a non-finite one; "
            "left out",
            name(), i / 3, a, b, c, vertices.size());
      continue;
    }
    kept.insert(kept.end(), {a, b, c});
  }
  if (dropped > 1) LogError("MeshCollider on '{}': {} bad triangles left out in all", name(), dropped);
  convex_ = false;
  // Unused vertices stay too, since the kept indices count into this list.
  vertices_ = std::move(vertices);
  indices_ = std::move(kept);
  ShapeChanged();
}

Collider::Shape MeshCollider::Describe() const {
  Shape s;
  s.kind = convex_ ? Shape::Kind::ConvexHull : Shape::Kind::TriangleMesh;
  // Pointers into this collider: a later setter call changes what they show.
  s.points = &vertices_;
  s.indices = &indices_;
  return s;
}

}  // namespace engine
