// The course pieces as the window draws them, on every shipped level: every
// face of a piece looks out of its box (a face wound inward shows the box from
// inside: its underside as the road and its far end as a wall across it), and
// no side or end face of one piece stands above another piece's riding surface.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/art/models.h"
#include "game/course/course_loader.h"

namespace airtime {
namespace {

using engine::Vec3;

std::string ModelName(const SolidBox& s) {
  const bool field = s.size.x > 50 && s.size.z > 50;
  const char* kind = s.kind == SolidBox::Kind::kRamp  ? "ramp"
                     : s.kind == SolidBox::Kind::kBox ? (field ? "field" : "block")
                                                      : "road";
  return fmt::format("piece/{}/{:.2f}x{:.2f}x{:.2f}", kind, s.size.x, s.size.y, s.size.z);
}

struct Level {
  std::string name;
  CourseData course;
};

std::vector<Level> ShippedLevels() {
  std::vector<Level> out;
  for (CourseMode mode : {CourseMode::kCareer, CourseMode::kRacing, CourseMode::kRace}) {
    const CourseSetLoad set = LoadCourseSet(mode, ContentDir());
    EXPECT_TRUE(set.ok()) << ModeName(mode);
    for (int n = 1; n <= set.count(); ++n)
      if (const CourseData* c = set.Level(n)) out.push_back({fmt::format("{} {}", ModeName(mode), n), *c});
  }
  CourseLoadResult free = LoadFreeRide(ContentDir());
  if (free.course) out.push_back({"free ride", *free.course});
  return out;
}

// Height of the piece's riding surface above (x, z), if (x, z) lies inside its top, `inset` in from the edges.
std::optional<float> TopAt(const SolidBox& s, float x, float z, float inset) {
  const Vec3 up = s.up();
  if (up.y < 0.3f) return std::nullopt;
  const Vec3 h = s.size * 0.5f;
  // On the top plane: dot(p - centre, up) = h.y.
  const float y = s.center.y + (h.y - ((x - s.center.x) * up.x + (z - s.center.z) * up.z)) / up.y;
  const Vec3 local = s.rotation().Inverse() * (Vec3{x, y, z} - s.center);
  if (std::abs(local.x) > h.x - inset || std::abs(local.z) > h.z - inset) return std::nullopt;
  return y;
}

TEST(CourseLook, EveryPieceFaceLooksOutAndNoneStandsOnAnotherPiecesRoad) {
  const std::vector<Level> levels = ShippedLevels();
  ASSERT_GE(levels.size(), 35u);
  for (const Level& level : levels) {
    int reported = 0;
    for (size_t i = 0; i < level.course.solids.size() && reported < 3; ++i) {
      const SolidBox& piece = level.course.solids[i];
      const std::optional<engine::Model> model = BuildNamedModel(ModelName(piece));
      ASSERT_TRUE(model) << ModelName(piece);
      const Vec3 h = piece.size * 0.5f;
      for (const engine::ModelSection& section : model->sections) {
        const engine::MeshData& mesh = section.mesh;
        for (size_t t = 0; t + 2 < mesh.indices.size() && reported < 3; t += 3) {
          const Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                     c = mesh.positions[mesh.indices[t + 2]];
          const Vec3 normal = mesh.normals[mesh.indices[t]];
          const Vec3 centre = (a + b + c) * (1.0f / 3);
          // The box's own faces look away from its middle (the kerbs stand on top and are left out).
          if (section.surface != "kerb" && engine::Dot(normal, centre) <= 0) {
            ++reported;
            ADD_FAILURE() << level.name << ": piece " << i << " (line " << piece.line << ") has a " << section.surface
                          << " face at " << engine::ToString(centre) << " looking into its box";
          }
          if (std::abs(normal.y) > 0.7f || section.surface == "kerb") continue;
          // A side or end face: no corner of it above another piece's road, within the road's width.
          for (Vec3 corner : {a, b, c}) {
            const Vec3 world = piece.center + piece.rotation() * corner;
            if (corner.y < h.y - 1e-3f) continue;  // only the top edge can rise above a neighbour
            for (size_t j = 0; j < level.course.solids.size(); ++j) {
              const SolidBox& other = level.course.solids[j];
              if (j == i || other.kind == SolidBox::Kind::kBox || piece.kind == SolidBox::Kind::kBox) continue;
              const std::optional<float> top = TopAt(other, world.x, world.z, 0.3f);
              // Far above is a bridge over the road, not a wall on it.
              if (top && world.y > *top + 0.05f && world.y < *top + 2.0f && reported < 3) {
                ++reported;
                ADD_FAILURE() << level.name << ": piece " << i << " (line " << piece.line << ") stands "
                              << world.y - *top << " m above the road of piece " << j << " (line " << other.line
                              << ") at " << engine::ToString(world);
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace airtime
