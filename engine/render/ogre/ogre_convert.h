#pragma once
// Our scene space is left-handed (z forward); OGRE's is right-handed (the
// camera looks down -z). Mirroring z maps one onto the other.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include "engine/core/math.h"

namespace engine {

inline Ogre::Vector3 ToOgre(Vec3 v) { return {v.x, v.y, -v.z}; }
inline Ogre::Vector3 ToOgreScale(Vec3 v) { return {v.x, v.y, v.z}; }
// A rotation conjugated by the z mirror stays a proper rotation.
inline Ogre::Quaternion ToOgre(Quat q) { return {q.w, -q.x, -q.y, q.z}; }
inline Ogre::ColourValue ToOgre(Color c) { return Ogre::ColourValue(c.r, c.g, c.b, c.a); }

}  // namespace engine
