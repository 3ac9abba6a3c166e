#pragma once
// Mirrors the world's visible objects into an OGRE scene every frame: lit
// coloured primitives, the camera, the sun with its shadow switch, the sky
// with its rotation, and particle effects.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/handle.h"
#include "engine/render/particle_effect.h"
#include "engine/render/rect_transform.h"
#include "engine/ui/material.h"
#include "engine/ui/renderer.h"

namespace Ogre {
class Camera;
class Entity;
class Light;
class ManualObject;
class ParticleSystem;
class SceneManager;
class SceneNode;
}  // namespace Ogre

namespace engine {

class World;

class OgreSceneMirror {
 public:
  explicit OgreSceneMirror(Ogre::SceneManager& scene);
  ~OgreSceneMirror();
  OgreSceneMirror(const OgreSceneMirror&) = delete;
  OgreSceneMirror& operator=(const OgreSceneMirror&) = delete;

  // Brings the OGRE scene up to the world's state.
  void Sync(World& world);
  Ogre::Camera* camera() const { return camera_; }
  // Pixels of a world position on a viewport of that size; empty when behind the camera.
  std::optional<UiPoint> Project(Vec3 world, int width, int height) const;
  size_t meshCount() const { return meshes_.size(); }

 private:
  struct MeshNode {
    Handle<MeshRenderer> renderer;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
    MeshShape shape = MeshShape::kBox;
    bool large = false;
    std::string material;
    uint64_t seen = 0;
  };
  struct EffectNode {
    Handle<ParticleEffect> effect;
    Ogre::SceneNode* node = nullptr;
    Ogre::ParticleSystem* system = nullptr;
    ParticleKind kind = ParticleKind::kSmoke;
    bool visible = false;
    uint64_t seen = 0;
  };

  void CreatePrimitiveMeshes();
  void CreateParticleMaterial();
  void SyncMeshes(World& world);
  void SyncCamera(World& world);
  void SyncLighting(World& world);
  void SyncShadows(bool shadows);
  void SyncSky(const RenderSettings* settings);
  void SyncEffects(World& world);
  struct MaterialChoice {
    std::string name;
    bool opaque = true;
  };
  MaterialChoice MaterialFor(const MeshRenderer& renderer);
  Ogre::ParticleSystem* CreateEffect(ParticleKind kind, float scale);
  void DestroyMesh(MeshNode& m);
  void DestroyEffect(EffectNode& e);

  Ogre::SceneManager& scene_;
  Ogre::Camera* camera_ = nullptr;
  Ogre::SceneNode* cameraNode_ = nullptr;
  Ogre::Light* sun_ = nullptr;
  Ogre::ManualObject* sky_ = nullptr;
  Ogre::SceneNode* skyNode_ = nullptr;
  std::string skyKey_;
  std::optional<bool> shadows_;
  bool warnedNoCamera_ = false;
  uint64_t frame_ = 0;
  uint64_t effectSerial_ = 0;
  std::unordered_map<uint64_t, MeshNode> meshes_;
  std::unordered_map<uint64_t, EffectNode> effects_;
};

}  // namespace engine
