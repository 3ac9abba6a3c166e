#pragma once
// Appends simple solids to a mesh, each placed by a transform: the pieces
// the game's models are made of. Texture coordinates are in metres divided
// by `uvMetres`, so a surface's pattern keeps its size on any part.

#include "engine/core/math.h"
#include "engine/render/primitive_mesh.h"

namespace airtime {

struct Pose {
  engine::Vec3 position;
  engine::Quat rotation;
  engine::Vec3 Apply(engine::Vec3 p) const { return position + rotation * p; }
};

class MeshBuilder {
 public:
  explicit MeshBuilder(engine::MeshData& mesh, float uvMetres = 1.0f) : mesh_(mesh), uvMetres_(uvMetres) {}

  // A box of that size around the pose.
  void Box(const Pose& pose, engine::Vec3 size);
  // A round bar along the pose's z axis, centred on it; `segments` around.
  void Cylinder(const Pose& pose, float radius, float length, int segments = 12, bool capped = true);
  // A bar from a to b.
  void Bar(engine::Vec3 a, engine::Vec3 b, float radius, int segments = 8);
  // A ring in the pose's xy plane (a tyre about the z axis): `major` to the tube's centre.
  void Torus(const Pose& pose, float major, float minor, int segments = 24, int sides = 8);
  // An ellipsoid with these half sizes.
  void Ellipsoid(const Pose& pose, engine::Vec3 radii, int segments = 12);
  // A cone along the pose's y axis, base at the pose, apex `height` up.
  void Cone(const Pose& pose, float radius, float height, int segments = 10);
  // A quad a-b-c-d (counter-clockwise seen from the side the normal points to), with
  // texture coordinates u0..u1 along a-b and v0..v1 along a-d as given.
  void Quad(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, float u0, float v0, float u1, float v1);

 private:
  uint32_t Vertex(engine::Vec3 p, engine::Vec3 n, float u, float v);
  void Triangle(uint32_t a, uint32_t b, uint32_t c);

  engine::MeshData& mesh_;
  float uvMetres_;
};

}  // namespace airtime
