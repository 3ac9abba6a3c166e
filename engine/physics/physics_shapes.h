#pragma once
// Inside the physics layer only: Bullet shapes built from collider descriptions.

#include <string>

#include "engine/physics/physics_backend.h"

namespace engine::physics_detail {

// The shape of `d` at `scale`; a concave mesh only where `allowConcave`
// (static colliders), else its hull. `owner` names the object in errors.
BuiltShape BuildShape(const Collider::Shape& d, Vec3 scale, bool allowConcave, const std::string& owner);

}  // namespace engine::physics_detail
