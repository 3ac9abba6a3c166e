#pragma once
// Texture shadows that cost little on software GL: one small map fitted each
// frame around the casters near the camera (vehicles and riders), and the
// receiver pass, which draws every receiver a second time, clipped to the
// part of the screen those shadows can fall on.

#include <OgreAxisAlignedBox.h>
#include <OgreMatrix4.h>
#include <OgreQuaternion.h>

#include <memory>
#include <vector>

namespace Ogre {
class Camera;
class SceneManager;
}  // namespace Ogre

namespace engine {

class OgreFocusedShadows {
 public:
  // A receiver, for finding where the casters' shadows land: its mesh's box and full transform.
  struct Receiver {
    Ogre::AxisAlignedBox box;
    Ogre::Affine3 transform;
  };

  explicit OgreFocusedShadows(Ogre::SceneManager& scene);
  ~OgreFocusedShadows();
  OgreFocusedShadows(const OgreFocusedShadows&) = delete;
  OgreFocusedShadows& operator=(const OgreFocusedShadows&) = delete;

  // Modulative texture shadows from a map of that many texels a side, drawn with that many samples a
  // texel (0 or 1: one), fading out by that distance from the camera; a size of 0 turns shadows off.
  void Configure(int mapSize, float fadeDistance, int samples = 0);
  bool enabled() const { return mapSize_ > 0; }
  // Casters further from the camera than this have faded out: they are left out of the map.
  float casterRange() const { return fadeDistance_; }

  // Per frame, before drawing: the world boxes of the casters in range, the receivers, the camera
  // and the way the sun's light travels.
  void Update(const std::vector<Ogre::AxisAlignedBox>& casters, const std::vector<Receiver>& receivers,
              const Ogre::Camera& camera, const Ogre::Vector3& lightDirection);
  // Whether a receiver with that world box can take a shadow this frame; one that cannot is best drawn
  // where the receiver pass does not draw it again.
  bool MayReceive(const Ogre::AxisAlignedBox& worldBox) const {
    return state_->any && state_->reach.intersects(worldBox);
  }

  // What the last update chose, shared with OGRE's shadow camera setup and the receiver scissor.
  struct State {
    bool any = false;  // something casts
    Ogre::Quaternion orientation;
    Ogre::Vector3 position;  // of the map's camera, world space
    float width = 0, nearClip = 0.5f, farClip = 1;
    bool clip = false;
    Ogre::Vector4 ndc{-1, -1, 1, 1};
    Ogre::AxisAlignedBox reach;  // world space: where the shadows can land
  };

 private:
  class CameraSetup;
  class Scissor;

  Ogre::SceneManager& scene_;
  std::shared_ptr<State> state_;
  std::shared_ptr<CameraSetup> setup_;
  std::unique_ptr<Scissor> scissor_;
  int mapSize_ = -1;
  int samples_ = 0;
  float fadeDistance_ = 0;
};

}  // namespace engine
