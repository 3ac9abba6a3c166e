#pragma once
// What a collision message carries. The physics layer fills it; core only
// delivers it.

#include <string>
#include <vector>

#include "engine/core/fwd.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

struct ContactPoint {
  Vec3 point;
  Vec3 normal;
  float separation = 0;
};

struct Collision {
  Handle<GameObject> gameObject;  // the other body's object
  std::string tag;                // its tag at the time of contact
  Handle<Component> collider;     // the other collider touched
  std::string colliderName;       // that collider's object name
  Vec3 relativeVelocity;          // before the solver ran
  std::vector<ContactPoint> contacts;
};

}  // namespace engine
