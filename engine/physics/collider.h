#pragma once
// Base of the collider components. A collider on an object with no rigid body
// in its parent chain is static; otherwise it is part of the nearest rigid
// body's shape. Triggers do not collide: they report objects entering and
// leaving them. The object's world scale is applied to the shape.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/fwd.h"

namespace engine {

class Collider : public Component {
 public:
  // What a collider describes, in its object's axes before scale.
  struct Shape {
    enum class Kind { Box, Sphere, Capsule, ConvexHull, TriangleMesh };
    Kind kind = Kind::Box;
    Vec3 size = Vec3::One();                         // box
    float radius = 0;                                // sphere, capsule
    float height = 0;                                // capsule, end to end
    int direction = 1;                               // capsule axis: 0 X, 1 Y, 2 Z
    const std::vector<Vec3>* points = nullptr;       // hull points or mesh vertices
    const std::vector<uint32_t>* indices = nullptr;  // mesh triangles, three per face
  };

  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // Offset of the shape from the object's origin, in its axes.
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 center);
  // Combined with the other collider's as a geometric mean.
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  // The rigid body this collider belongs to, or null if static.
  RigidBody* attachedRigidbody() const;

  virtual Shape Describe() const = 0;

  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 protected:
  Collider() = default;
  // Subclasses call this when their shape data changes.
  void ShapeChanged();

 private:
  friend class physics_detail::Backend;
  friend class physics_detail::ContactTracker;

  physics_detail::ColliderRec* rec_ = nullptr;
  bool isTrigger_ = false;
  Vec3 center_;
  float friction_ = 0.6f;
  float bounciness_ = 0;
};

}  // namespace engine
