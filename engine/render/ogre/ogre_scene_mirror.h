#pragma once
// Mirrors the world's visible objects into an OGRE scene every frame: lit
// coloured primitives, the camera, the sun with its shadow switch, the sky
// with its rotation, and particle effects.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/handle.h"
#include "engine/render/art.h"
#include "engine/render/ogre/ogre_focused_shadows.h"
#include "engine/ui/material.h"
#include "engine/ui/particle_effect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/renderer.h"

namespace Ogre {
class Camera;
class Entity;
class Light;
class ManualObject;
class ParticleSystem;
class SceneManager;
class SceneNode;
class StaticGeometry;
}  // namespace Ogre

namespace engine {

class World;

class OgreSceneMirror {
 public:
  explicit OgreSceneMirror(Ogre::SceneManager& scene);
  ~OgreSceneMirror();
  OgreSceneMirror(const OgreSceneMirror&) = delete;
  OgreSceneMirror& operator=(const OgreSceneMirror&) = delete;

  // Models, textures and scenery from the game; without it, primitives in plain colours.
  void SetArt(std::shared_ptr<Art> art) { art_ = std::move(art); }
  // Brings the OGRE scene up to the world's state, or to the state of the world its SceneView shows.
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
    std::string model;  // the art's model, or empty for the primitive
    bool modelChanges = false;
    Vec3 modelOffset;
    bool castShadows = true;
    std::string material;
    uint64_t seen = 0;
  };
  struct FigureNode {
    std::string model;
    Ogre::SceneNode* node = nullptr;
    Ogre::Entity* entity = nullptr;
    uint32_t paint = 0;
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
  void SyncShadows(bool shadows, int quality);
  // Fits the shadow map round the casters near the camera, once everything is placed.
  void FocusShadows();
  void SyncSky(const RenderSettings* settings);
  void SyncEffects(World& world);
  void SyncFigures(World& world);
  void SyncScenery(World& world, const std::string& key);
  // The OGRE mesh of an art model, built on first use; empty when the art has none.
  std::string ModelMesh(const std::string& model);
  // A lit, textured material for a model section in that colour.
  // Scenery never receives: the bike rides above it, and a receiver costs a second pass.
  std::string SurfaceMaterial(const ModelSection& section, Color colour, bool receives = true);
  void PaintEntity(Ogre::Entity& entity, const Model& model, Color paint, bool scenery = false,
                   bool seeThrough = false);
  struct MaterialChoice {
    std::string name;
    bool opaque = true;
  };
  MaterialChoice MaterialFor(const MeshRenderer& renderer);
  Ogre::ParticleSystem* CreateEffect(ParticleKind kind, float scale);
  void DestroyMesh(MeshNode& m);
  void DestroyEffect(EffectNode& e);

  Ogre::SceneManager& scene_;
  std::shared_ptr<Art> art_;
  Ogre::StaticGeometry* scenery_ = nullptr;
  std::string sceneryKey_;
  std::vector<Placement> figurePlacements_;
  std::vector<FigureNode> figures_;
  std::unordered_set<std::string> textures_;
  float drawDistance_ = 700;
  std::unique_ptr<OgreFocusedShadows> shadows_;
  std::vector<Ogre::AxisAlignedBox> casterBoxes_;
  std::vector<OgreFocusedShadows::Receiver> receivers_;
  Ogre::Camera* camera_ = nullptr;
  Ogre::SceneNode* cameraNode_ = nullptr;
  Ogre::Light* sun_ = nullptr;
  Ogre::ManualObject* sky_ = nullptr;
  Ogre::SceneNode* skyNode_ = nullptr;
  std::string skyKey_;
  bool warnedNoCamera_ = false;
  uint64_t frame_ = 0;
  uint64_t effectSerial_ = 0;
  std::unordered_map<uint64_t, MeshNode> meshes_;
  std::unordered_map<uint64_t, EffectNode> effects_;
};

}  // namespace engine
