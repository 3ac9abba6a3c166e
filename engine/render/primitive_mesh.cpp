/*
 * Builds vertex and index arrays for the basic shapes, centred on the origin and one unit across.
 * BuildPrimitive clamps the detail settings and picks a builder: flat faces go through AddFace,
 * sphere and capsule through Revolve, and the cylinder makes its own wall and caps. They append to
 * one MeshData, and the index arithmetic relies on the exact order in which the vertices were
 * added. Texture coordinates stay empty.
 */
#include "engine/render/primitive_mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Normalises here, so callers may pass a normal of any non-zero length, as the capsule does.
uint32_t AddVertex(MeshData& m, Vec3 p, Vec3 n) {
  m.positions.push_back(p);
  m.normals.push_back(n.Normalized());
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// Splits the quad along a-c. The corners must run counter-clockwise seen from outside, which gives
// both triangles that winding.
void AddQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A square face centred on `c` spanning c +- u +- v, split into tiles x tiles quads.
void AddFace(MeshData& m, Vec3 c, Vec3 u, Vec3 v, Vec3 n, int tiles) {
  const uint32_t first = static_cast<uint32_t>(m.positions.size());
  const uint32_t row = static_cast<uint32_t>(tiles + 1);
  for (int j = 0; j <= tiles; ++j)
    for (int i = 0; i <= tiles; ++i) {
      float s = 2.0f * static_cast<float>(i) / static_cast<float>(tiles) - 1;
      float t = 2.0f * static_cast<float>(j) / static_cast<float>(tiles) - 1;
      AddVertex(m, c + u * s + v * t, n);
    }
  for (uint32_t j = 0; j < static_cast<uint32_t>(tiles); ++j)
    for (uint32_t i = 0; i < static_cast<uint32_t>(tiles); ++i) {
      // Adding 1 steps along u, adding row steps along v. With first = 0 and tiles = 1, row is 2
      // and the quad is 0, 1, 3, 2.
      uint32_t a = first + j * row + i;
      AddQuad(m, a, a + 1, a + 1 + row, a + row);
    }
}

MeshData Box(int tiles) {
  MeshData m;
  // Each face: its normal and two in-plane axes u, v with u x v = normal.
  const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                            {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
  for (const auto& f : faces) AddFace(m, f[0] * 0.5f, f[1] * 0.5f, f[2] * 0.5f, f[0], tiles);
  return m;
}

// A ring sweep from the bottom pole to the top: `profile(t)` gives radius, height and the
// profile normal's (radial, up) parts for t from 0 (bottom) to 1 (top).
template <class Profile>
MeshData Revolve(int segments, int rings, Profile profile) {
  MeshData m;
  for (int r = 0; r <= rings; ++r) {
    auto [radius, y, nr, ny] = profile(static_cast<float>(r) / static_cast<float>(rings));
    // The last column repeats the first one's position, so the quads can use a + 1 without
    // wrapping round.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      // The negative sine makes rising angles run counter-clockwise seen from above, which keeps
      // the quads below facing outwards.
      float cx = std::cos(a), sz = -std::sin(a);
      AddVertex(m, {radius * cx, y, radius * sz}, {nr * cx, ny, nr * sz});
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
      AddQuad(m, a, a + 1, a + 1 + row, a + row);
    }
  // Degenerate pole triangles are harmless but useless.
  std::vector<uint32_t> kept;
  // At a pole the whole ring shares one point, so one triangle of each quad there has no area. A
  // sphere of 8 segments and 4 rings keeps 48 of 64 triangles.
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    Vec3 p0 = m.positions[m.indices[i]], p1 = m.positions[m.indices[i + 1]], p2 = m.positions[m.indices[i + 2]];
    if (Cross(p1 - p0, p2 - p0).SqrLength() > 1e-12f)
      kept.insert(kept.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
  }
  m.indices = std::move(kept);
  return m;
}

struct ProfilePoint {
  float radius, y, normalRadial, normalUp;
};

MeshData Sphere(int segments) {
  return Revolve(segments, segments / 2, [](float t) {
    float phi = kPi * (t - 0.5f);  // -90 to 90 degrees
    return ProfilePoint{0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)};
  });
}

MeshData Capsule(int segments) {
  // Half-round ends of radius 0.5 across and 0.25 high: an ellipse profile.
  const int capRings = std::max(2, segments / 4);
  // Each cap has capRings + 1 rings, and the band between the two equators is the straight wall.
  // 24 segments give capRings 6 and rings 13.
  const int rings = 2 * capRings + 1;
  return Revolve(segments, rings, [=](float t) {
    // Recovers the whole ring number from t; rounding guards against a product just under an
    // integer.
    int ring = static_cast<int>(std::lround(t * static_cast<float>(rings)));
    bool top = ring > capRings;
    int k = top ? ring - capRings - 1 : ring;  // 0..capRings within the cap
    float phi = top ? (kPi / 2) * static_cast<float>(k) / static_cast<float>(capRings)
                    : -(kPi / 2) + (kPi / 2) * static_cast<float>(k) / static_cast<float>(capRings);
    float c = std::cos(phi), s = std::sin(phi);
    float centre = top ? 0.25f : -0.25f;
    // Normal of an ellipse with semi-axes 0.5 (across) and 0.25 (up).
    return ProfilePoint{0.5f * c, centre + 0.25f * s, c / 0.5f, s / 0.25f};
  });
}

MeshData Cylinder(int segments) {
  MeshData m;
  const uint32_t base = 0;
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    Vec3 n{std::cos(a), 0, -std::sin(a)};
    AddVertex(m, {n.x * 0.5f, -0.5f, n.z * 0.5f}, n);
    AddVertex(m, {n.x * 0.5f, 0.5f, n.z * 0.5f}, n);
  }
  for (int s = 0; s < segments; ++s) {
    uint32_t a = base + static_cast<uint32_t>(2 * s);
    AddQuad(m, a, a + 2, a + 3, a + 1);
  }
  // Caps get their own vertices because the rim needs an upright normal here and a radial one on
  // the wall.
  for (float y : {-0.5f, 0.5f}) {
    Vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
    uint32_t centre = AddVertex(m, {0, y, 0}, n);
    uint32_t first = static_cast<uint32_t>(m.positions.size());
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      AddVertex(m, {0.5f * std::cos(a), y, -0.5f * std::sin(a)}, n);
    }
    for (int s = 0; s < segments; ++s) {
      uint32_t a = first + static_cast<uint32_t>(s);
      // The ring runs counter-clockwise seen from above, so the bottom cap swaps its last two
      // corners to face down.
      if (y > 0)
        m.indices.insert(m.indices.end(), {centre, a, a + 1});
      else
        m.indices.insert(m.indices.end(), {centre, a + 1, a});
    }
  }
  return m;
}

MeshData Plane(int tiles) {
  MeshData m;
  AddFace(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, {0, 1, 0}, tiles);
  return m;
}

}  // namespace

MeshData BuildPrimitive(MeshShape shape, int segments, int tiles) {
  // Raising low counts to 8 and 1 also keeps the builders from dividing by zero.
  segments = std::max(segments, 8);
  tiles = std::max(tiles, 1);
  switch (shape) {
    case MeshShape::kSphere:
      return Sphere(segments);
    case MeshShape::kCapsule:
      return Capsule(segments);
    case MeshShape::kCylinder:
      return Cylinder(segments);
    case MeshShape::kPlane:
      return Plane(tiles);
    case MeshShape::kBox:
    case MeshShape::kNamed:
      break;
  }
  return Box(tiles);
}

}  // namespace engine
