#include "engine/physics/physics_shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine::physics_detail {
namespace {

float MaxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

float AabbVolume(const btCollisionShape& shape) {
  btVector3 lo, hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 d = hi - lo;
  return std::max(0.0f, d.x() * d.y() * d.z());
}

BuiltShape EmptyShape() {
  BuiltShape out;
  out.shape = std::make_unique<btEmptyShape>();
  return out;
}

BuiltShape HullShape(const std::vector<Vec3>& points, Vec3 scale, const std::string& owner) {
  if (points.empty()) {
    LogError("MeshCollider on '{}' has no points; it collides with nothing", owner);
    return EmptyShape();
  }
  auto hull = std::make_unique<btConvexHullShape>();
  for (const Vec3& p : points) hull->addPoint(ToBt(Scale(p, scale)), false);
  hull->recalcLocalAabb();
  BuiltShape out;
  out.volume = AabbVolume(*hull);
  out.shape = std::move(hull);
  return out;
}

}  // namespace

BuiltShape BuildShape(const Collider::Shape& d, Vec3 scale, bool allowConcave, const std::string& owner) {
  BuiltShape out;
  switch (d.kind) {
    case Collider::Shape::Kind::Box: {
      Vec3 half = Abs(Scale(d.size, scale)) * 0.5f;
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // The default margin sits inside the box; thin boxes need a thinner one.
      box->setMargin(std::min(0.04f, 0.5f * std::min(half.x, std::min(half.y, half.z))));
      out.volume = 8 * half.x * half.y * half.z;
      out.shape = std::move(box);
      return out;
    }
    case Collider::Shape::Kind::Sphere: {
      float r = d.radius * MaxOf(scale);
      out.shape = std::make_unique<btSphereShape>(r);
      out.volume = 4.0f / 3.0f * kPi * r * r * r;
      return out;
    }
    case Collider::Shape::Kind::Capsule: {
      const int axis = std::clamp(d.direction, 0, 2);
      const float along[3] = {scale.x, scale.y, scale.z};
      const float across = axis == 0   ? std::max(scale.y, scale.z)
                           : axis == 1 ? std::max(scale.x, scale.z)
                                       : std::max(scale.x, scale.y);
      float r = d.radius * across;
      float cylinder = std::max(0.0f, d.height * along[axis] - 2 * r);
      if (axis == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (axis == 1) out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      if (axis == 2) out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      out.volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
      return out;
    }
    case Collider::Shape::Kind::ConvexHull:
      return HullShape(d.points ? *d.points : std::vector<Vec3>{}, scale, owner);
    case Collider::Shape::Kind::TriangleMesh: {
      static const std::vector<Vec3> kNone;
      const std::vector<Vec3>& v = d.points ? *d.points : kNone;
      if (!allowConcave) {
        LogError("MeshCollider on '{}' is a triangle mesh on a dynamic body; using the hull of its vertices", owner);
        return HullShape(v, scale, owner);
      }
      auto mesh = std::make_unique<btTriangleMesh>();
      if (d.indices) {
        const auto& idx = *d.indices;
        for (size_t i = 0; i + 2 < idx.size(); i += 3)
          mesh->addTriangle(ToBt(Scale(v[idx[i]], scale)), ToBt(Scale(v[idx[i + 1]], scale)),
                            ToBt(Scale(v[idx[i + 2]], scale)));
      }
      if (mesh->getNumTriangles() == 0) {
        LogError("MeshCollider on '{}' has no triangles; it collides with nothing", owner);
        return EmptyShape();
      }
      out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      out.mesh = std::move(mesh);
      out.concave = true;
      out.volume = AabbVolume(*out.shape);
      return out;
    }
  }
  return EmptyShape();
}

}  // namespace engine::physics_detail
