/*
 * Builds solids as triangles appended to the mesh given to the builder. Each shape works out its
 * points and normals around its own origin, moves them through the pose, and stores them by way of
 * `Vertex`, whose returned index feeds `Triangle`. Indices count from the start of the whole mesh,
 * so shapes can follow one another in any order, and those that compute indices note the vertex
 * count before adding anything. Curved shapes repeat their first column at the end so the texture
 * can wrap without running backwards.
 */
#include "game/art/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace airtime {

using engine::Vec3;

// Pushes to the three arrays together so that one index serves them all. Normals may come in at
// any non-zero length, and texture coordinates come in metres; `uvMetres_` must not be zero.
uint32_t MeshBuilder::Vertex(Vec3 p, Vec3 n, float u, float v) {
  mesh_.positions.push_back(p);
  mesh_.normals.push_back(n.Normalized());
  mesh_.uvs.push_back({u / uvMetres_, v / uvMetres_});
  return static_cast<uint32_t>(mesh_.positions.size() - 1);
}

void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) { mesh_.indices.insert(mesh_.indices.end(), {a, b, c}); }

void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u0, float v0, float u1, float v1) {
  // One normal, taken from corners a, b and d, serves all four, so the corners are expected to lie
  // in one plane.
  const Vec3 n = engine::Cross(b - a, d - a).Normalized();
  // `Vertex` divides by `uvMetres_`, so multiplying by it first cancels out and the caller's
  // coordinates arrive unchanged.
  const float k0 = uvMetres_;  // given coordinates are used as they are
  uint32_t i = Vertex(a, n, u0 * k0, v0 * k0), j = Vertex(b, n, u1 * k0, v0 * k0), k = Vertex(c, n, u1 * k0, v1 * k0),
           l = Vertex(d, n, u0 * k0, v1 * k0);
  Triangle(i, j, k);
  Triangle(i, k, l);
}

void MeshBuilder::Box(const Pose& pose, Vec3 size) {
  const Vec3 h = size * 0.5f;
  // Each row holds a face's outward normal, then the directions in which its texture's u and v
  // run.
  const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                            {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  for (const auto& f : faces) {
    const Vec3 n = f[0], u = f[1], v = f[2];
    // Scaling by the half size gives the face's centre and its half edges. For size (2, 1, 4) the
    // +x face has centre (1, 0, 0), du (0, 0, 2) and dv (0, 0.5, 0), so its texture spans 4 by 1
    // metres.
    const Vec3 c = engine::Scale(n, h);
    const Vec3 du = engine::Scale(u, h), dv = engine::Scale(v, h);
    const float w = 2 * du.Length(), ht = 2 * dv.Length();
    const Vec3 wn = pose.rotation * n;
    // Every face gets four corners of its own, 24 for the box, since shared corners would need one
    // normal for three faces and lose the hard edges.
    uint32_t a = Vertex(pose.Apply(c - du - dv), wn, 0, 0);
    uint32_t b = Vertex(pose.Apply(c + du - dv), wn, w, 0);
    uint32_t cc = Vertex(pose.Apply(c + du + dv), wn, w, ht);
    uint32_t d = Vertex(pose.Apply(c - du + dv), wn, 0, ht);
    Triangle(a, b, cc);
    Triangle(a, cc, d);
  }
}

void MeshBuilder::Cylinder(const Pose& pose, float radius, float length, int segments, bool capped) {
  const uint32_t first = static_cast<uint32_t>(mesh_.positions.size());
  const float circumference = 2 * engine::kPi * radius;
  // Runs one step past the last segment: 12 segments make 13 columns. The last lies on the first
  // but carries the full circumference as u instead of 0.
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * engine::kPi * static_cast<float>(s) / static_cast<float>(segments);
    const Vec3 n{std::cos(a), std::sin(a), 0};
    const float u = circumference * static_cast<float>(s) / static_cast<float>(segments);
    Vertex(pose.Apply(n * radius + Vec3{0, 0, -length / 2}), pose.rotation * n, u, 0);
    Vertex(pose.Apply(n * radius + Vec3{0, 0, length / 2}), pose.rotation * n, u, length);
  }
  for (int s = 0; s < segments; ++s) {
    // Columns are stored as pairs, near end then far end, so a and a + 1 are one column and a + 2
    // and a + 3 the next.
    const uint32_t a = first + static_cast<uint32_t>(2 * s);
    Triangle(a, a + 2, a + 3);
    Triangle(a, a + 3, a + 1);
  }
  if (!capped) return;
  // The caps add their own vertices, because their normals point along the axis while the wall's
  // point outwards. Their texture is laid flat, in metres from the centre.
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 n = pose.rotation * Vec3{0, 0, side};
    const uint32_t centre = Vertex(pose.Apply({0, 0, side * length / 2}), n, 0, 0);
    const uint32_t ring = static_cast<uint32_t>(mesh_.positions.size());
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * engine::kPi * static_cast<float>(s) / static_cast<float>(segments);
      Vertex(pose.Apply({radius * std::cos(a), radius * std::sin(a), side * length / 2}), n, radius * std::cos(a),
             radius * std::sin(a));
    }
    for (int s = 0; s < segments; ++s)
      Triangle(centre, ring + static_cast<uint32_t>(s), ring + static_cast<uint32_t>(s) + 1);
  }
}

void MeshBuilder::Bar(Vec3 a, Vec3 b, float radius, int segments) {
  const Vec3 d = b - a;
  const float length = d.Length();
  // Points this close give no usable direction, so nothing is added.
  if (length < 1e-5f) return;
  // The up hint must not run along the bar, or the rotation is undefined. Within about 18 degrees
  // of vertical the x axis is used instead.
  const Vec3 up = std::abs(d.y) > 0.95f * length ? Vec3{1, 0, 0} : Vec3::Up();
  // The cylinder is centred on its pose, hence the midpoint. The ends are left open.
  Cylinder({(a + b) * 0.5f, engine::Quat::LookRotation(d, up)}, radius, length, segments, false);
}

void MeshBuilder::Torus(const Pose& pose, float major, float minor, int segments, int sides) {
  const uint32_t first = static_cast<uint32_t>(mesh_.positions.size());
  for (int i = 0; i <= segments; ++i) {
    const float a = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
    const Vec3 radial{std::cos(a), std::sin(a), 0};
    for (int j = 0; j <= sides; ++j) {
      const float b = 2 * engine::kPi * static_cast<float>(j) / static_cast<float>(sides);
      // Direction from the tube's centre line to its surface, which is both the offset, once
      // scaled by `minor`, and the normal.
      const Vec3 n = radial * std::cos(b) + Vec3{0, 0, std::sin(b)};
      Vertex(pose.Apply(radial * major + n * minor), pose.rotation * n, major * a, minor * b);
    }
  }
  // Each step round the ring stores sides + 1 vertices, the extra one closing the tube. With 8
  // sides a row is 9, so i 1, j 2 is vertex 11 after `first`.
  const uint32_t row = static_cast<uint32_t>(sides + 1);
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      const uint32_t a = first + static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j);
      Triangle(a, a + row, a + row + 1);
      Triangle(a, a + row + 1, a + 1);
    }
}

void MeshBuilder::Ellipsoid(const Pose& pose, Vec3 radii, int segments) {
  const uint32_t first = static_cast<uint32_t>(mesh_.positions.size());
  // Half as many rings as segments, since they span half a turn, but at least 4 so a coarse
  // ellipsoid keeps its shape: 12 segments give 6 rings, 5 give 4.
  const int rings = std::max(4, segments / 2);
  for (int r = 0; r <= rings; ++r) {
    // Runs from -90 degrees at the bottom pole to +90 at the top, where a whole row shrinks to a
    // point.
    const float phi = engine::kPi * (static_cast<float>(r) / static_cast<float>(rings) - 0.5f);
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * engine::kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 unit{std::cos(phi) * std::cos(a), std::sin(phi), std::cos(phi) * std::sin(a)};
      // Dividing by the radii keeps the normal square to a stretched surface; the plain direction
      // would be right only for a sphere. No radius may be zero.
      const Vec3 n{unit.x / radii.x, unit.y / radii.y, unit.z / radii.z};
      Vertex(pose.Apply(engine::Scale(unit, radii)), pose.rotation * n, a * radii.x, phi * radii.y);
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = first + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
      Triangle(a, a + 1, a + row + 1);
      Triangle(a, a + row + 1, a + row);
    }
}

void MeshBuilder::Cone(const Pose& pose, float radius, float height, int segments) {
  const Vec3 apex = pose.Apply({0, height, 0});
  // The normal's rise for each unit outwards. With radius 1 and height 2 it is 0.5, and (1, 0.5)
  // is square to the side's direction (-1, 2). The height must not be zero.
  const float slope = radius / height;
  for (int s = 0; s < segments; ++s) {
    const float a0 = 2 * engine::kPi * static_cast<float>(s) / static_cast<float>(segments);
    const float a1 = 2 * engine::kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
    const float am = (a0 + a1) / 2;
    const Vec3 p0{radius * std::cos(a0), 0, radius * std::sin(a0)}, p1{radius * std::cos(a1), 0, radius * std::sin(a1)};
    const Vec3 n0 = pose.rotation * Vec3{std::cos(a0), slope, std::sin(a0)};
    const Vec3 n1 = pose.rotation * Vec3{std::cos(a1), slope, std::sin(a1)};
    const Vec3 nm = pose.rotation * Vec3{std::cos(am), slope, std::sin(am)};
    // Each side has its own apex vertex, with the normal of the side's middle, because no single
    // normal suits the tip. Texture runs 0 to 1 across each side's base and up to the apex,
    // whatever the cone's size. No base is added, so the cone is open underneath.
    uint32_t i = Vertex(pose.Apply(p0), n0, 0, 0), j = Vertex(pose.Apply(p1), n1, 1, 0), k = Vertex(apex, nm, 0.5f, 1);
    Triangle(i, j, k);
  }
}

}  // namespace airtime
