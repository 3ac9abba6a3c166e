/*
 * Builds each primitive shape at two tile counts and checks its geometry: unit normals, unit
 * extents, valid indices and triangles that wind outward in agreement with their normals. A
 * separate test pins the index counts that tiling produces.
 */
#include "engine/render/primitive_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// The parameters are the shape and the tile count per face edge.
class PrimitiveMeshTest : public ::testing::TestWithParam<std::tuple<MeshShape, int>> {};

// Wrong winding or inward normals would render inside-out or black under lighting.
TEST_P(PrimitiveMeshTest, FacesOutwardWithUnitNormalsInsideTheUnitCube) {
  const auto [shape, tiles] = GetParam();
  MeshData m = BuildPrimitive(shape, 24, tiles);
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  ASSERT_EQ(m.positions.size(), m.normals.size());

  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (size_t i = 0; i < m.positions.size(); ++i) {
    EXPECT_NEAR(m.normals[i].Length(), 1.0f, 1e-4f);
    Vec3 p = m.positions[i];
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // The plane is flat, so its Y extent is zero.
  const float height = shape == MeshShape::kPlane ? 0.0f : 1.0f;
  EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-4f);
  EXPECT_NEAR(hi.y - lo.y, height, 1e-4f);
  EXPECT_NEAR(hi.z - lo.z, 1.0f, 1e-4f);

  for (size_t t = 0; t < m.indices.size(); t += 3) {
    ASSERT_LT(std::max({m.indices[t], m.indices[t + 1], m.indices[t + 2]}), m.positions.size());
    Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    Vec3 face = Cross(b - a, c - a);
    ASSERT_GT(face.Length(), 0.0f) << "degenerate triangle " << t / 3;
    // For solid shapes centred on the origin, the direction to a triangle's centroid points
    // outward. A flat plane has no inside, so up is used.
    Vec3 outward = shape == MeshShape::kPlane ? Vec3::Up() : (a + b + c) / 3;
    EXPECT_GT(Dot(face, outward), 0.0f) << "triangle " << t / 3 << " winds inward";
    EXPECT_GT(Dot(face, m.normals[m.indices[t]]), 0.0f) << "triangle " << t / 3 << " disagrees with its normals";
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveMeshTest,
                         ::testing::Combine(::testing::Values(MeshShape::kBox, MeshShape::kSphere, MeshShape::kCapsule,
                                                              MeshShape::kCylinder, MeshShape::kPlane),
                                            ::testing::Values(1, 16)));

TEST(PrimitiveMesh, TilesSplitBoxAndPlaneFaces) {
  EXPECT_EQ(BuildPrimitive(MeshShape::kBox, 24, 1).indices.size(), 6u * 2 * 3);
  // Four tiles per edge make 16 squares per face: 6 * 16 * 2 triangles * 3 indices = 576.
  EXPECT_EQ(BuildPrimitive(MeshShape::kBox, 24, 4).indices.size(), 6u * 16 * 2 * 3);
  EXPECT_EQ(BuildPrimitive(MeshShape::kPlane, 24, 4).indices.size(), 16u * 2 * 3);
}

}  // namespace
}  // namespace engine
