#include "engine/render/ogre/ogre_scene_mirror.h"

#include <Ogre.h>
#include <OgreParticleAffector.h>
#include <OgreParticleEmitter.h>
#include <OgreParticleSystem.h>

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/ogre/ogre_convert.h"
#include "engine/render/ogre/ogre_focused_shadows.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/scene_view.h"

namespace engine {
namespace {

const char* const kGroup = "General";
constexpr const char* kDotTexture = "airtime/dot";
constexpr const char* kParticleAdd = "airtime/particle/add";
constexpr const char* kParticleAlpha = "airtime/particle/alpha";
constexpr const char* kSkyMaterial = "airtime/sky";
// Compared with the longest side of a renderer. The test is strict, so a box of exactly 8 still
// counts as small. It decides casting for primitives only; an art model carries its own
// castShadows flag.
constexpr float kLargestCaster = 8.0f;  // metres
// Drawn just before the main queue, with shadows off there: receivers out of the shadows' reach.
constexpr Ogre::uint8 kUnshadowedQueue = Ogre::RENDER_QUEUE_MAIN - 1;

uint64_t ObjectKey(const Object& o) { return (static_cast<uint64_t>(o.SlotIndex()) << 32) | o.SlotGeneration(); }

// Tile count handed to BuildPrimitive for the tiled meshes; the plain ones get 1.
constexpr int kReceiverTiles = 16;

// Large boxes and planes take the tiled variant of their mesh (see BuildPrimitive).
std::string MeshName(MeshShape shape, bool tiled) {
  // Round shapes ignore the tiled flag, so both variants share one name and one mesh. A named mesh
  // falls through to the box, which is what gets drawn when no art model replaces it.
  switch (shape) {
    case MeshShape::kSphere:
      return "airtime/sphere";
    case MeshShape::kCapsule:
      return "airtime/capsule";
    case MeshShape::kCylinder:
      return "airtime/cylinder";
    case MeshShape::kPlane:
      return tiled ? "airtime/plane/tiled" : "airtime/plane";
    case MeshShape::kBox:
    case MeshShape::kNamed:
      break;
  }
  return tiled ? "airtime/box/tiled" : "airtime/box";
}

// Three stops of the vertical sky gradient. The defaults are the look used when there is neither
// art nor a skybox material.
struct SkyColors {
  Color zenith{0.20f, 0.42f, 0.82f, 1};
  Color horizon{0.72f, 0.83f, 0.95f, 1};
  Color ground{0.36f, 0.36f, 0.34f, 1};
};

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Skybox materials carry no pictures here; their tint properties, or their name, pick the colours.
SkyColors SkyFor(const Material* m) {
  SkyColors c;
  if (!m) return c;
  if (m->HasProperty("_SkyTint")) c.zenith = m->GetColor("_SkyTint");
  // The tint pulls the horizon only half way: a red of 0.72 with a tint of 0.5 becomes 0.61.
  if (m->HasProperty("_Tint")) c.horizon = Mix(c.horizon, m->GetColor("_Tint"), 0.5f);
  if (m->HasProperty("_GroundColor")) c.ground = m->GetColor("_GroundColor");
  if (!m->HasProperty("_SkyTint") && !m->HasProperty("_Tint")) {
    static const std::array<SkyColors, 4> kPalette{{
        {{0.20f, 0.42f, 0.82f, 1}, {0.72f, 0.83f, 0.95f, 1}, {0.36f, 0.36f, 0.34f, 1}},  // day
        {{0.32f, 0.30f, 0.62f, 1}, {0.98f, 0.62f, 0.38f, 1}, {0.30f, 0.24f, 0.24f, 1}},  // sunset
        {{0.45f, 0.50f, 0.58f, 1}, {0.80f, 0.82f, 0.85f, 1}, {0.38f, 0.38f, 0.38f, 1}},  // overcast
        {{0.10f, 0.16f, 0.40f, 1}, {0.55f, 0.45f, 0.70f, 1}, {0.20f, 0.20f, 0.26f, 1}},  // dusk
    }};
    // The name's hash picks the entry, so a given name keeps its colours for the whole run. The
    // standard does not promise the same hash in another run or library.
    c = kPalette[std::hash<std::string>{}(m->name()) % kPalette.size()];
  }
  return c;
}

// Eases from 0 at e0 to 1 at e1 with flat ends. With edges 0 and 1, x = 0.25 gives 0.0625 * 2.5,
// about 0.156. The edges must differ, or the division breaks down.
float Smooth(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Soft cloud bands, so that the sky's rotation shows.
float Cloud(float azimuth, float elevation) {
  // The two waves swing 0.25 each around 0.5, which keeps n within 0 to 1. The azimuth is
  // multiplied by whole numbers (3 and 7), so the pattern meets itself without a seam after a full
  // turn.
  float n = 0.5f + 0.25f * std::sin(3 * azimuth + 2 * std::sin(5 * elevation)) +
            0.25f * std::sin(7 * azimuth - 4 * elevation + 1.3f);
  // Only the crests of n above 0.62 become cloud. The other factors fade the bands in between
  // about 1 and 7 degrees above the horizon, and out again between about 26 and 52 degrees.
  return Smooth(0.62f, 0.9f, n) * Smooth(0.02f, 0.12f, elevation) * (1 - Smooth(0.45f, 0.9f, elevation));
}

// Expects a unit direction, since the elevation is the arcsine of y; the clamp absorbs rounding
// just past 1.
Color SkyAt(const SkyColors& c, Vec3 dir) {
  float e = std::asin(std::clamp(dir.y, -1.0f, 1.0f));
  // The ground colour is fully reached 0.25 radians, about 14 degrees, below the horizon.
  if (e < 0) return Mix(c.horizon, c.ground, Smooth(0.0f, 0.25f, -e));
  // The square root makes the colour change fastest near the horizon: at 22.5 degrees, a quarter
  // of the way up, the blend is already half way to the zenith.
  Color sky = Mix(c.horizon, c.zenith, std::sqrt(std::clamp(e / (kPi / 2), 0.0f, 1.0f)));
  return Mix(sky, Color::White(), 0.8f * Cloud(std::atan2(dir.x, dir.z), e));
}

// Our left-handed mesh into OGRE's space: z mirrored, and each triangle wound to face
// the way its normals point, so hand-built pieces never show their backs.
void Upload(Ogre::ManualObject& mo, const MeshData& data) {
  // Texture coordinates are written only when there is one per vertex; otherwise the section goes
  // without them. Normals have no such test and must match the positions in number.
  const bool uvs = data.uvs.size() == data.positions.size();
  for (size_t i = 0; i < data.positions.size(); ++i) {
    mo.position(ToOgre(data.positions[i]));
    mo.normal(ToOgre(data.normals[i]));
    if (uvs) mo.textureCoord(data.uvs[i].u, data.uvs[i].v);
  }
  // Walks whole triples, so one or two leftover indices are ignored.
  for (size_t i = 0; i + 2 < data.indices.size(); i += 3) {
    uint32_t a = data.indices[i], b = data.indices[i + 1], c = data.indices[i + 2];
    const Ogre::Vector3 pa = ToOgre(data.positions[a]), pb = ToOgre(data.positions[b]), pc = ToOgre(data.positions[c]);
    const Ogre::Vector3 n = ToOgre(data.normals[a]) + ToOgre(data.normals[b]) + ToOgre(data.normals[c]);
    // The cross product is the direction the winding faces. For corners (0,0,0), (0,1,0), (1,0,0)
    // it is (0,0,-1); with normals along +z the dot product is negative, and swapping b and c
    // turns the triangle round.
    if ((pb - pa).crossProduct(pc - pa).dotProduct(n) < 0) std::swap(b, c);
    mo.triangle(a, b, c);
  }
}

// Packs to 0xRRGGBBAA, clamping each channel first: (1, 0.5, 0, 1) becomes 0xFF8000FF. Material
// names and change tests use this value, so colours that round to the same bytes count as equal.
uint32_t PackColour(Color c) {
  auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

}  // namespace

// The scene is borrowed and must outlive this object, because the destructor removes nodes and
// entities through it.
OgreSceneMirror::OgreSceneMirror(Ogre::SceneManager& scene) : scene_(scene) {
  auto& groups = Ogre::ResourceGroupManager::getSingleton();
  // Resource managers are process-wide, so the group, and the meshes and materials created next,
  // may already exist from an earlier mirror; each is checked before it is made.
  if (!groups.resourceGroupExists(kGroup)) groups.createResourceGroup(kGroup);
  CreatePrimitiveMeshes();
  CreateParticleMaterial();

  scene_.setAmbientLight(Ogre::ColourValue(0.42f, 0.44f, 0.50f));
  shadows_ = std::make_unique<OgreFocusedShadows>(scene_);
  // Set once for the queue. FocusShadows then only has to move an entity into it to take that
  // entity out of the receiver pass.
  scene_.getRenderQueue()->getQueueGroup(kUnshadowedQueue)->setShadowsEnabled(false);
  // Starts at full quality until the first Sync reads the settings. It has to follow the creation
  // of shadows_, which it configures.
  SyncShadows(true, 2);
  sun_ = scene_.createLight("airtime/sun");
  sun_->setType(Ogre::Light::LT_DIRECTIONAL);
  sun_->setDiffuseColour(1.0f, 0.95f, 0.88f);
  sun_->setSpecularColour(0.3f, 0.3f, 0.3f);
  Ogre::SceneNode* sunNode = scene_.getRootSceneNode()->createChildSceneNode();
  sunNode->attachObject(sun_);
  // 50 degrees up, from the right: a chase camera sees lit sides and shadows falling beside the bike.
  sunNode->setDirection(ToOgre(Quat::Euler(50, -100, 0) * Vec3::Forward()), Ogre::Node::TS_WORLD);

  camera_ = scene_.createCamera("airtime/camera");
  camera_->setAutoAspectRatio(true);
  camera_->setNearClipDistance(0.3f);
  camera_->setFarClipDistance(1000.0f);
  cameraNode_ = scene_.getRootSceneNode()->createChildSceneNode();
  cameraNode_->attachObject(camera_);
  // Fallback view towards the origin. It stays in force until SyncCamera finds an active camera
  // and overwrites the pose.
  cameraNode_->setPosition(0, 5, 12);
  cameraNode_->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
}

// Releases what this class creates and drops piecemeal. The camera, sun and sky stay with the
// scene manager, which owns them.
OgreSceneMirror::~OgreSceneMirror() {
  for (FigureNode& f : figures_) {
    if (f.node) scene_.destroySceneNode(f.node);
    if (f.entity) scene_.destroyEntity(f.entity);
  }
  if (scenery_) scene_.destroyStaticGeometry(scenery_);
  for (auto& [key, m] : meshes_) DestroyMesh(m);
  for (auto& [key, e] : effects_) DestroyEffect(e);
}

void OgreSceneMirror::CreatePrimitiveMeshes() {
  for (MeshShape shape :
       {MeshShape::kBox, MeshShape::kSphere, MeshShape::kCapsule, MeshShape::kCylinder, MeshShape::kPlane})
    for (bool tiled : {false, true}) {
      const std::string name = MeshName(shape, tiled);
      // Besides meshes left by an earlier mirror, this skips the second pass over the round
      // shapes, whose tiled name equals the plain one.
      if (Ogre::MeshManager::getSingleton().resourceExists(name, kGroup)) continue;
      MeshData data = BuildPrimitive(shape, 24, tiled ? kReceiverTiles : 1);
      Ogre::ManualObject mo(name);
      // The material is a placeholder: SyncMeshes gives an entity made from a primitive its own
      // material before it is shown.
      mo.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST, Ogre::RGN_INTERNAL);
      for (size_t i = 0; i < data.positions.size(); ++i) {
        mo.position(data.positions[i].x, data.positions[i].y, data.positions[i].z);
        mo.normal(data.normals[i].x, data.normals[i].y, data.normals[i].z);
      }
      for (uint32_t index : data.indices) mo.index(index);
      mo.end();
      mo.convertToMesh(name, kGroup);
    }
}

void OgreSceneMirror::CreateParticleMaterial() {
  auto& textures = Ogre::TextureManager::getSingleton();
  if (!textures.resourceExists(kDotTexture, kGroup)) {
    constexpr int kSize = 64;
    std::vector<uint8_t> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Maps pixel centres to -1..1: column 0 gives -0.984 and column 63 gives +0.984, so the
        // dot is symmetric.
        float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
        // Solid out to a radius of 0.2, gone at 1.0. The corners lie beyond 1, so the square
        // outline of the particle does not show.
        float a = 1 - Smooth(0.2f, 1.0f, std::sqrt(dx * dx + dy * dy));
        uint8_t* p = &px[(static_cast<size_t>(y) * kSize + x) * 4];
        // The colour channels fade along with alpha because additive blending ignores alpha;
        // constant white would draw as a full square.
        p[0] = p[1] = p[2] = p[3] = static_cast<uint8_t>(255 * a);
      }
    Ogre::TexturePtr tex =
        textures.createManual(kDotTexture, kGroup, Ogre::TEX_TYPE_2D, kSize, kSize, 0, Ogre::PF_BYTE_RGBA);
    tex->getBuffer()->blitFromMemory(Ogre::PixelBox(kSize, kSize, 1, Ogre::PF_BYTE_RGBA, px.data()));
  }
  auto& materials = Ogre::MaterialManager::getSingleton();
  for (const char* name : {kParticleAdd, kParticleAlpha}) {
    if (materials.resourceExists(name, kGroup)) continue;
    Ogre::MaterialPtr m = materials.create(name, kGroup);
    Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setVertexColourTracking(Ogre::TVC_DIFFUSE);
    // Particles are tested against depth but do not write it, otherwise the transparent rim of one
    // would cut holes in those drawn after it.
    pass->setDepthWriteEnabled(false);
    pass->setSceneBlending(name == std::string(kParticleAdd) ? Ogre::SBT_ADD : Ogre::SBT_TRANSPARENT_ALPHA);
    pass->createTextureUnitState(kDotTexture);
    m->setReceiveShadows(false);
  }
  if (!materials.resourceExists(kSkyMaterial, kGroup)) {
    Ogre::MaterialPtr m = materials.create(kSkyMaterial, kGroup);
    Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setVertexColourTracking(Ogre::TVC_DIFFUSE);
    pass->setDepthWriteEnabled(false);
    // The eye sits inside the sphere, so culling is off and the winding of the sky quads does not
    // matter.
    pass->setCullingMode(Ogre::CULL_NONE);
    // Overrides the scene fog for this pass. The sky can lie beyond the distance where fog becomes
    // solid, and would then be one flat fog colour.
    pass->setFog(true, Ogre::FOG_NONE);
    m->setReceiveShadows(false);
  }
}

void OgreSceneMirror::Sync(World& running) {
  ++frame_;
  const SceneView* view = running.GetService<SceneView>();
  World& world = view && view->world ? *view->world : running;
  SyncCamera(world);
  if (view && view->world && view->ownCamera) {
    cameraNode_->setPosition(ToOgre(view->cameraPosition));
    cameraNode_->setOrientation(ToOgre(view->cameraRotation));
    camera_->setFOVy(Ogre::Degree(std::clamp(view->fieldOfView, 1.0f, 179.0f)));
  }
  SyncLighting(world);
  SyncSky(world.GetService<RenderSettings>());
  SyncMeshes(world);
  SyncFigures(world);
  SyncEffects(world);
  FocusShadows();
}

void OgreSceneMirror::SyncCamera(World& world) {
  // The first active camera tagged MainCamera wins and ends the search; failing that, the first
  // active camera of any tag is used.
  Camera* chosen = nullptr;
  for (Camera* c : world.FindObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) {
      chosen = c;
      break;
    }
    if (!chosen) chosen = c;
  }
  if (!chosen) {
    // Logged once per spell without a camera, as the flag is cleared when one is found. Returning
    // here leaves the node and clip distances as they were.
    if (!warnedNoCamera_) LogInfo("Renderer: the scene has no active camera; showing it from a default view");
    warnedNoCamera_ = true;
    return;
  }
  warnedNoCamera_ = false;
  const Transform& t = chosen->transform();
  cameraNode_->setPosition(ToOgre(t.position()));
  cameraNode_->setOrientation(ToOgre(t.rotation()));
  camera_->setFOVy(Ogre::Degree(std::clamp(chosen->fieldOfView, 1.0f, 179.0f)));
  // The near plane must stay above zero for a valid projection.
  float nearClip = std::max(chosen->nearClip, 0.01f);
  camera_->setNearClipDistance(nearClip);
  // Nothing is drawn much past the draw distance, so the far plane stops 300 beyond it: a far clip
  // of 5000 with a draw distance of 700 gives 1000. The lower bound keeps far beyond near: a far
  // clip of 0 with near 0.3 gives 0.6, where OGRE would take 0 as infinite.
  camera_->setFarClipDistance(std::max(std::min(chosen->farClip, drawDistance_ + 300), nearClip * 2));
}

void OgreSceneMirror::SyncLighting(World& world) {
  // Without a settings service the scene gets a draw distance of 700 and shadows at quality 2. The
  // quality is clamped because SyncShadows uses it as an array index.
  const RenderSettings* settings = world.GetService<RenderSettings>();
  drawDistance_ = settings ? std::clamp(settings->drawDistance, 150.0f, 3000.0f) : 700.0f;
  SyncShadows(settings ? settings->shadows : true, settings ? std::clamp(settings->shadowQuality, 0, 2) : 2);
}

void OgreSceneMirror::SyncShadows(bool shadows, int quality) {
  if (!shadows) quality = 0;
  // The map covers only the casters near the camera, so a small one is sharp. On high, two samples a texel
  // smooth the cars' stair-stepped edges under a low sun; a 768 map so drawn costs what a plain 1024 did.
  constexpr int kMapSize[3] = {0, 512, 768};
  constexpr int kSamples[3] = {0, 0, 2};
  constexpr float kFade[3] = {0, 30, 45};
  shadows_->Configure(kMapSize[quality], kFade[quality], kSamples[quality]);
}

void OgreSceneMirror::FocusShadows() {
  if (!shadows_->enabled()) {
    // An earlier frame may have left entities in the unshadowed queue, so they are put back in the
    // main one.
    for (auto& [key, m] : meshes_)
      if (m.entity) m.entity->setRenderQueueGroup(Ogre::RENDER_QUEUE_MAIN);
    return;
  }
  casterBoxes_.clear();
  receivers_.clear();
  const Ogre::Vector3 eye = cameraNode_->_getDerivedPosition();
  const float range = shadows_->casterRange();
  auto cast = [&](const Ogre::Entity& e) {
    // The nodes were moved earlier in this same Sync, so the box is derived afresh rather than
    // read from the last rendered frame.
    const Ogre::AxisAlignedBox& box = e.getWorldBoundingBox(true);
    // Range is measured from the eye to the centre of the box, not to its nearest side.
    if (!box.isNull() && box.getCenter().distance(eye) <= range) casterBoxes_.push_back(box);
  };
  for (auto& [key, m] : meshes_) {
    // Entries without this frame's stamp are hidden; without the test their boxes would still
    // widen the shadowed area.
    if (m.seen != frame_ || !m.entity) continue;
    if (m.castShadows)
      cast(*m.entity);
    else
      receivers_.push_back({m.entity->getMesh()->getBounds(), m.node->_getFullTransform()});
  }
  // figures_ is a pool that can be longer than this frame's placements. Its surplus entries are
  // hidden and must not cast.
  for (size_t i = 0; i < figurePlacements_.size() && i < figures_.size(); ++i)
    if (figures_[i].entity) cast(*figures_[i].entity);
  // Needs both lists complete, and has to run before MayReceive is asked below, which answers for
  // the area chosen here.
  shadows_->Update(casterBoxes_, receivers_, *camera_, sun_->getDerivedDirection());
  // The receiver pass draws every receiver in a shadowed queue again: the course pieces the shadows
  // cannot reach this frame go to a queue without shadows.
  for (auto& [key, m] : meshes_)
    if (m.seen == frame_ && m.entity && !m.castShadows)
      m.entity->setRenderQueueGroup(shadows_->MayReceive(m.entity->getWorldBoundingBox(true))
                                        ? Ogre::uint8{Ogre::RENDER_QUEUE_MAIN}
                                        : kUnshadowedQueue);
}

void OgreSceneMirror::SyncSky(const RenderSettings* settings) {
  // m stays null without settings or a skybox; SkyFor and the code below accept that.
  const Material* m = settings && settings->skybox ? settings->skybox.get() : nullptr;
  SkyColors colors = SkyFor(m);
  Sky look;
  if (art_) {
    look = art_->SkyFor(m);
    colors = {look.zenith, look.horizon, look.ground};
  } else {
    // Without art only the fog colour is filled in, matching the horizon so that distant land
    // melts into the sky. The sun direction stays at the default of Sky.
    look.fog = colors.horizon;
  }
  // Fog hides where the land and the far plane end; it counts view depth, so it starts well out.
  scene_.setFog(Ogre::FOG_LINEAR, ToOgre(look.fog), 0, drawDistance_ * 0.3f, drawDistance_);
  // The sphere is rebuilt only when the material name or a colour changes. Position, size and
  // rotation are left out of the key because the node takes them on every call.
  std::string key = fmt::format("{}|{}|{}|{}", m ? m->name() : "", ToString(colors.zenith), ToString(colors.horizon),
                                ToString(colors.ground));
  if (key != skyKey_) {
    skyKey_ = key;
    sun_->getParentSceneNode()->setDirection(ToOgre(look.sunDirection.Normalized()), Ogre::Node::TS_WORLD);
    if (!sky_) {
      sky_ = scene_.createManualObject("airtime/sky");
      sky_->setCastShadows(false);
      // Drawn last, depth-tested at the far plane: only the pixels nothing else covers pay for it.
      sky_->setRenderQueueGroup(Ogre::RENDER_QUEUE_SKIES_LATE);
      skyNode_ = scene_.getRootSceneNode()->createChildSceneNode();
      skyNode_->attachObject(sky_);
    }
    // Drops the previous sphere's geometry but keeps the object attached to its node.
    sky_->clear();
    // Every sky vertex is shaded on llvmpipe's one vertex thread: bands of 7.5 degrees hold the clouds.
    constexpr int kSegments = 48, kRings = 24;
    sky_->begin(kSkyMaterial, Ogre::RenderOperation::OT_TRIANGLE_LIST, kGroup);
    // Rings run from straight down to straight up. Both loops include their end value, giving 25
    // rows of 49 vertices; the last column repeats the first to close the circle.
    for (int r = 0; r <= kRings; ++r) {
      float phi = kPi * (static_cast<float>(r) / kRings - 0.5f);
      for (int s = 0; s <= kSegments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / kSegments;
        // The azimuth is measured from +z towards +x, the same convention as the atan2 in SkyAt.
        Vec3 dir{std::cos(phi) * std::sin(a), std::sin(phi), std::cos(phi) * std::cos(a)};
        sky_->position(ToOgre(dir));
        sky_->colour(ToOgre(SkyAt(colors, dir)));
      }
    }
    for (int r = 0; r < kRings; ++r)
      for (int s = 0; s < kSegments; ++s) {
        // Each row holds 49 vertices, so ring 1, segment 2 starts at 51 and its quad is 51, 52,
        // 101, 100.
        uint32_t i = static_cast<uint32_t>(r * (kSegments + 1) + s);
        sky_->quad(i, i + 1, i + kSegments + 2, i + kSegments + 1);
      }
    sky_->end();
  }
  // Centred on the eye, just inside the far plane, so that it lies behind everything drawn.
  const float radius = camera_->getFarClipDistance() * 0.98f;
  // Following the eye on every call keeps the sky from shifting as the camera travels.
  skyNode_->setPosition(cameraNode_->_getDerivedPosition());
  skyNode_->setScale(radius, radius, radius);
  const float rotation = m ? m->GetFloat("_Rotation") : 0.0f;
  // The angle is negated because mirroring z reverses the sense of a turn about the y axis.
  skyNode_->setOrientation(Ogre::Quaternion(Ogre::Degree(-rotation), Ogre::Vector3::UNIT_Y));
}

OgreSceneMirror::MaterialChoice OgreSceneMirror::MaterialFor(const MeshRenderer& r) {
  // Colour comes from the material's _Color, then its _SpecColor, and from the renderer itself if
  // the material has neither or is missing.
  Color c = r.color;
  bool unlit = false;
  if (r.material) {
    if (r.material->HasProperty("_Color"))
      c = r.material->GetColor("_Color");
    else if (r.material->HasProperty("_SpecColor"))
      c = r.material->GetColor("_SpecColor");
    unlit = r.material->shader().find("Unlit") != std::string::npos;
    // A see-through shader ("Transparent/...") draws the colour at a third of its opacity.
    if (r.material->shader().rfind("Transparent", 0) == 0) c.a = std::min(c.a, 0.35f);
  }
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  // The name doubles as the cache key: opaque orange (1, 0.5, 0) becomes airtime/lit/ff8000ff.
  // Anything new that alters the pass must also enter the name, or renderers would share the wrong
  // material.
  std::string name = fmt::format("airtime/{}{:02x}{:02x}{:02x}{:02x}", unlit ? "unlit/" : "lit/", byte(c.r), byte(c.g),
                                 byte(c.b), byte(c.a));
  const bool opaque = c.a >= 0.999f;
  auto& materials = Ogre::MaterialManager::getSingleton();
  if (materials.resourceExists(name, kGroup)) return {name, opaque};
  Ogre::MaterialPtr m = materials.create(name, kGroup);
  Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
  Ogre::ColourValue colour = ToOgre(c);
  if (unlit) {
    // Lighting stays on, but with black diffuse and ambient only the self-illumination shows. The
    // diffuse alpha still carries the opacity.
    pass->setDiffuse(0, 0, 0, c.a);
    pass->setAmbient(0, 0, 0);
    pass->setSelfIllumination(colour);
  } else {
    pass->setDiffuse(colour);
    pass->setAmbient(colour);
    pass->setSpecular(0.18f, 0.18f, 0.18f, 1);
    pass->setShininess(24);
  }
  if (!opaque) {
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    // Without this, whatever is drawn later behind the see-through surface would fail the depth
    // test and vanish.
    pass->setDepthWriteEnabled(false);
    m->setReceiveShadows(false);
  }
  return {name, opaque};
}

void OgreSceneMirror::SyncMeshes(World& world) {
  size_t largeCount = 0;
  for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    const Transform& t = r->transform();
    Vec3 size = Scale(t.lossyScale(), r->size);
    if (r->shape == MeshShape::kPlane) size.y = 1;
    // Modulative texture shadows never fall on a caster, so the ground, roads and ramps
    // (anything large) only receive; vehicles, riders, posts and props cast onto them.
    const float extent = std::max({std::abs(size.x), std::abs(size.y), std::abs(size.z)});
    const bool large = extent > kLargestCaster;
    largeCount += large;
    MeshNode& m = meshes_[ObjectKey(*r)];
    std::string model = m.node && !m.modelChanges ? m.model : std::string();
    bool changes = m.modelChanges;
    Vec3 offset = m.modelOffset;
    if (art_ && (!m.node || m.modelChanges)) {
      Art::Choice choice = art_->ModelFor(*r);
      model = ModelMesh(choice.model);
      changes = choice.changes;
      offset = choice.offset;
    }
    if (!m.node || m.shape != r->shape || m.large != large || m.model != model) {
      DestroyMesh(m);
      m.renderer = r;
      m.shape = r->shape;
      m.large = large;
      m.model = model;
      m.modelChanges = changes;
      m.modelOffset = offset;
      const std::string mesh = model.empty() ? MeshName(r->shape, large) : model;
      m.entity = scene_.createEntity(Ogre::MeshManager::getSingleton().getByName(mesh, kGroup));
      m.node = scene_.getRootSceneNode()->createChildSceneNode();
      m.node->attachObject(m.entity);
      m.material.clear();
      if (r->shape == MeshShape::kNamed && model.empty())
        LogInfo("Renderer: mesh '{}' on '{}' is not available; drawing a box", r->meshName, r->name());
    }
    const Model* art = m.model.empty() ? nullptr : art_->FindModel(m.model.substr(4));
    if (art) {
      Color paint = r->color;
      if (r->material && r->material->HasProperty("_Color"))
        paint = r->material->GetColor("_Color");
      else if (r->material && r->material->HasProperty("_SpecColor"))
        paint = r->material->GetColor("_SpecColor");
      // A see-through shader draws the whole model at a third of its opacity (a ghost), as for primitives.
      const bool seeThrough = r->material && r->material->shader().rfind("Transparent", 0) == 0;
      if (seeThrough) paint.a = std::min(paint.a, 0.35f);
      const std::string key = fmt::format("{:08x}{}", PackColour(paint), seeThrough ? "t" : "");
      if (key != m.material) {
        m.material = key;
        PaintEntity(*m.entity, *art, paint, false, seeThrough);
      }
      m.castShadows = art->castShadows && !seeThrough;
    } else {
      MaterialChoice material = MaterialFor(*r);
      if (material.name != m.material) {
        m.material = material.name;
        m.entity->setMaterialName(material.name, kGroup);
      }
      // With art, only its models cast (vehicles and riders); a stand-in primitive does not.
      m.castShadows = !art_ && material.opaque && !large;
    }
    m.node->setPosition(
        ToOgre(art ? t.position() + t.rotation() * Scale(t.lossyScale(), m.modelOffset) : t.position()));
    m.node->setOrientation(ToOgre(t.rotation()));
    // Art models are made in metres; primitives fit the unit cube and take the renderer's size.
    m.node->setScale(ToOgreScale(art ? t.lossyScale() : size));
    m.entity->setCastShadows(m.castShadows);
    m.node->setVisible(true);
    m.seen = frame_;
  }
  if (art_)
    SyncScenery(world, fmt::format("{}|{}|{}", world.activeScene().buildIndex, world.activeScene().name, largeCount));
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    MeshNode& m = it->second;
    if (m.seen == frame_) {
      ++it;
    } else if (!m.renderer) {
      DestroyMesh(m);
      it = meshes_.erase(it);
    } else {
      m.node->setVisible(false);
      ++it;
    }
  }
}

// Returns the name of the OGRE mesh for an art model, building it on first use. An empty result
// means there is none: SyncMeshes then draws a primitive, while figures and scenery skip the item.
std::string OgreSceneMirror::ModelMesh(const std::string& model) {
  if (model.empty() || !art_) return {};
  const std::string mesh = "art/" + model;
  auto& meshes = Ogre::MeshManager::getSingleton();
  if (meshes.resourceExists(mesh, kGroup)) return mesh;
  const Model* m = art_->FindModel(model);
  if (!m) {
    LogInfo("Renderer: the art has no model '{}'; drawing the primitive", model);
    return {};
  }
  Ogre::ManualObject mo(mesh);
  bool any = false;
  for (const ModelSection& section : m->sections) {
    // PaintEntity skips empty sections in the same way. The two must agree, since it matches
    // sections to sub-entities by counting.
    if (section.mesh.indices.empty()) continue;
    mo.begin(SurfaceMaterial(section, section.tint), Ogre::RenderOperation::OT_TRIANGLE_LIST, kGroup);
    Upload(mo, section.mesh);
    mo.end();
    any = true;
  }
  if (!any) {
    // A model with nothing to draw (a hidden stand-in): one degenerate triangle keeps it an entity.
    mo.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST, Ogre::RGN_INTERNAL);
    for (int i = 0; i < 3; ++i) {
      mo.position(0, 0, 0);
      mo.normal(0, 1, 0);
    }
    mo.triangle(0, 1, 2);
    mo.end();
  }
  // The manual object is only a builder on the stack; entities are made from the mesh this call
  // registers.
  mo.convertToMesh(mesh, kGroup);
  return mesh;
}

std::string OgreSceneMirror::SurfaceMaterial(const ModelSection& section, Color colour, bool receives) {
  const std::string name = fmt::format("art/{}/{}{}{:08x}", section.surface, section.unlit ? "unlit/" : "",
                                       receives ? "" : "far/", PackColour(colour));
  auto& materials = Ogre::MaterialManager::getSingleton();
  if (materials.resourceExists(name, kGroup)) return name;
  const std::string texture = "art/texture/" + section.surface;
  if (!section.surface.empty() && !textures_.contains(section.surface)) {
    textures_.insert(section.surface);
    RgbaImage image = art_->Texture(section.surface);
    if (!image.empty()) {
      Ogre::Image picture;
      picture.loadDynamicImage(image.pixels.data(), static_cast<uint32_t>(image.width),
                               static_cast<uint32_t>(image.height), 1, Ogre::PF_BYTE_RGBA);
      Ogre::TextureManager::getSingleton().loadImage(texture, kGroup, picture);
    }
  }
  Ogre::MaterialPtr m = materials.create(name, kGroup);
  m->setReceiveShadows(receives);
  Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
  const Ogre::ColourValue c = ToOgre(colour);
  if (section.unlit) {
    pass->setLightingEnabled(false);
    pass->setDiffuse(c);
    pass->setSelfIllumination(c);
  } else {
    pass->setDiffuse(c);
    pass->setAmbient(c);
    const bool shiny = section.surface == "paint" || section.surface == "metal" || section.surface == "glass" ||
                       section.surface == "gold" || section.surface == "water";
    pass->setSpecular(shiny ? Ogre::ColourValue(0.6f, 0.6f, 0.6f) : Ogre::ColourValue(0.05f, 0.05f, 0.05f));
    pass->setShininess(shiny ? 48 : 8);
  }
  if (c.a < 0.999f) {
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->setDepthWriteEnabled(false);
  }
  if (Ogre::TextureManager::getSingleton().resourceExists(texture, kGroup)) {
    Ogre::TextureUnitState* tus = pass->createTextureUnitState(texture);
    // Scenery (the materials that receive no shadow) is seen from afar, where bilinear between mipmaps
    // looks the same as trilinear at half the texture reads.
    tus->setTextureFiltering(receives ? Ogre::TFO_TRILINEAR : Ogre::TFO_BILINEAR);
    if (section.unlit) tus->setColourOperationEx(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_MANUAL, c, c);
  }
  return name;
}

void OgreSceneMirror::PaintEntity(Ogre::Entity& entity, const Model& model, Color paint, bool scenery,
                                  bool seeThrough) {
  size_t sub = 0;
  for (const ModelSection& section : model.sections) {
    if (section.mesh.indices.empty()) continue;
    if (sub >= entity.getNumSubEntities()) break;
    Color colour = section.paint ? paint : section.tint;
    if (seeThrough) colour.a = std::min(colour.a, paint.a);
    if (section.paint || scenery || seeThrough)
      entity.getSubEntity(sub)->setMaterialName(SurfaceMaterial(section, colour, !scenery && !seeThrough), kGroup);
    ++sub;
  }
}

// Figures are matched to nodes by their position in the list. Entry i is rebuilt when its model
// differs from last time, and otherwise just moved.
void OgreSceneMirror::SyncFigures(World& world) {
  figurePlacements_.clear();
  if (art_) art_->Figures(world, figurePlacements_);
  for (size_t i = 0; i < figurePlacements_.size(); ++i) {
    const Placement& p = figurePlacements_[i];
    if (i >= figures_.size()) figures_.emplace_back();
    FigureNode& f = figures_[i];
    if (f.model != p.model || !f.node) {
      if (f.node) scene_.destroySceneNode(f.node);
      if (f.entity) scene_.destroyEntity(f.entity);
      f.node = nullptr;
      f.entity = nullptr;
      f.model = p.model;
      const std::string mesh = ModelMesh(p.model);
      if (mesh.empty()) continue;
      f.entity = scene_.createEntity(Ogre::MeshManager::getSingleton().getByName(mesh, kGroup));
      f.node = scene_.getRootSceneNode()->createChildSceneNode();
      f.node->attachObject(f.entity);
      // The complement differs from the real paint in every bit, so the comparison below is sure
      // to paint a new entity.
      f.paint = ~PackColour(p.paint);
    }
    if (!f.node) continue;
    const uint32_t paint = PackColour(p.paint);
    if (paint != f.paint) {
      f.paint = paint;
      if (const Model* m = art_->FindModel(p.model)) PaintEntity(*f.entity, *m, p.paint);
    }
    f.node->setPosition(ToOgre(p.position));
    f.node->setOrientation(ToOgre(p.rotation));
    f.node->setScale(ToOgreScale(p.scale));
    f.node->setVisible(true);
  }
  // Surplus figures are hidden rather than destroyed, ready for when the list grows again.
  for (size_t i = figurePlacements_.size(); i < figures_.size(); ++i)
    if (figures_[i].node) figures_[i].node->setVisible(false);
}

void OgreSceneMirror::SyncScenery(World& world, const std::string& key) {
  // Baking is costly, so it happens only when the scene or its count of large pieces changes.
  if (key == sceneryKey_) return;
  sceneryKey_ = key;
  if (scenery_) scene_.destroyStaticGeometry(scenery_);
  scenery_ = scene_.createStaticGeometry("airtime/scenery");
  // Batched by region: cost follows the triangles in view, not the number of props.
  scenery_->setRegionDimensions(Ogre::Vector3(250, 400, 250));
  // Regions are cut 200 beyond the point where fog is solid, so their disappearance is not seen.
  scenery_->setRenderingDistance(drawDistance_ + 200);
  scenery_->setCastShadows(false);
  // After the course and the vehicles, which stand in front of it: hidden land is not shaded.
  scenery_->setRenderQueueGroup(Ogre::RENDER_QUEUE_MAIN + 1);
  std::vector<Ogre::Entity*> made;
  std::unordered_map<std::string, Ogre::Entity*> byModel;
  for (const Placement& p : art_->Scenery(world)) {
    const std::string key2 = fmt::format("{}|{:08x}", p.model, PackColour(p.paint));
    // One template entity per model and paint: 200 equal trees need one entity and 200 placements.
    // A null here means it has not been made yet, or that the art has no such model.
    Ogre::Entity*& e = byModel[key2];
    if (!e) {
      const std::string mesh = ModelMesh(p.model);
      if (mesh.empty()) continue;
      e = scene_.createEntity(Ogre::MeshManager::getSingleton().getByName(mesh, kGroup));
      if (const Model* m = art_->FindModel(p.model)) PaintEntity(*e, *m, p.paint, true);
      made.push_back(e);
    }
    scenery_->addEntity(e, ToOgre(p.position), ToOgre(p.rotation), ToOgreScale(p.scale));
  }
  // Bakes the queued placements into the regions' own buffers. It must follow the last addEntity,
  // and afterwards the templates are no longer needed.
  scenery_->build();
  for (Ogre::Entity* e : made) scene_.destroyEntity(e);
}

void OgreSceneMirror::DestroyMesh(MeshNode& m) {
  // Destroying a node detaches its entity but does not delete it, hence the second call. The null
  // pointers let a repeated call do nothing and make SyncMeshes build the entry anew.
  if (m.node) scene_.destroySceneNode(m.node);
  if (m.entity) scene_.destroyEntity(m.entity);
  m.node = nullptr;
  m.entity = nullptr;
}

Ogre::ParticleSystem* OgreSceneMirror::CreateEffect(ParticleKind kind, float scale) {
  // OGRE requires unique names, so a serial number is added. The quota caps the system at 1500
  // live particles.
  Ogre::ParticleSystem* ps = scene_.createParticleSystem(fmt::format("airtime/fx/{}", ++effectSerial_), 1500);
  Ogre::ParticleEmitter* e = ps->addEmitter("Point");
  auto affect = [&](const char* type, std::initializer_list<std::pair<const char*, std::string>> params) {
    Ogre::ParticleAffector* a = ps->addAffector(type);
    for (auto& [k, v] : params) a->setParameter(k, v);
  };
  // The values are changes per second. The boost's alpha falls by 2.5 a second from 1, reaching
  // zero at 0.4 s, just as its longest-lived particles end.
  auto fade = [&](float r, float g, float b, float a) {
    affect("ColourFader", {{"red", std::to_string(r)},
                           {"green", std::to_string(g)},
                           {"blue", std::to_string(b)},
                           {"alpha", std::to_string(a)}});
  };
  // Speeds, forces and sizes grow with scale, while rates and lifetimes do not, so a larger effect
  // keeps its rhythm.
  auto gravity = [&](float g) { affect("LinearForce", {{"force_vector", fmt::format("0 {} 0", g * scale)}}); };
  const char* material = kParticleAlpha;
  float size = 0.4f;
  e->setDirection(Ogre::Vector3::UNIT_Y);
  switch (kind) {
    case ParticleKind::kBoost:
      material = kParticleAdd;
      size = 0.35f;
      e->setDirection(Ogre::Vector3::UNIT_Z);  // our backwards, mirrored
      e->setAngle(Ogre::Degree(8));
      e->setEmissionRate(140);
      e->setTimeToLive(0.25f, 0.4f);
      e->setParticleVelocity(6 * scale, 9 * scale);
      e->setColour(Ogre::ColourValue(0.35f, 0.65f, 1.0f), Ogre::ColourValue(0.9f, 0.95f, 1.0f));
      fade(-1.5f, -1.5f, -1.0f, -2.5f);
      break;
    case ParticleKind::kCompletion:
      size = 0.25f;
      e->setAngle(Ogre::Degree(35));
      e->setEmissionRate(400);
      // Emitting 400 a second for 0.4 s gives bursts of about 160 particles, with 1.2 s of rest
      // between them.
      e->setDuration(0.4f);
      e->setRepeatDelay(1.2f);
      e->setTimeToLive(1.5f, 2.2f);
      e->setParticleVelocity(6 * scale, 10 * scale);
      e->setColour(Ogre::ColourValue(1, 0.2f, 0.3f), Ogre::ColourValue(0.2f, 0.5f, 1));
      gravity(-6);
      break;
    case ParticleKind::kSmoke:
      size = 0.6f;
      e->setAngle(Ogre::Degree(20));
      e->setEmissionRate(25);
      e->setTimeToLive(2, 3);
      e->setParticleVelocity(0.8f * scale, 1.4f * scale);
      e->setColour(Ogre::ColourValue(0.55f, 0.55f, 0.55f, 0.6f));
      affect("Scaler", {{"rate", std::to_string(1.2f * scale)}});
      fade(0, 0, 0, -0.25f);
      break;
    case ParticleKind::kFire:
      material = kParticleAdd;
      size = 0.5f;
      e->setAngle(Ogre::Degree(15));
      e->setEmissionRate(80);
      e->setTimeToLive(0.5f, 0.9f);
      e->setParticleVelocity(1.5f * scale, 2.5f * scale);
      e->setColour(Ogre::ColourValue(1, 0.5f, 0.1f), Ogre::ColourValue(1, 0.85f, 0.3f));
      fade(0, -0.8f, -0.3f, -1.2f);
      break;
    case ParticleKind::kBlast:
      material = kParticleAdd;
      size = 0.7f;
      e->setAngle(Ogre::Degree(180));
      e->setEmissionRate(600);
      // About 150 particles in one burst. No repeat delay is set, so the emitter switches itself
      // off afterwards.
      e->setDuration(0.25f);
      e->setTimeToLive(0.6f, 1.1f);
      e->setParticleVelocity(4 * scale, 9 * scale);
      e->setColour(Ogre::ColourValue(1, 0.6f, 0.2f), Ogre::ColourValue(1, 0.85f, 0.4f));
      affect("Scaler", {{"rate", std::to_string(2 * scale)}});
      fade(-0.6f, -0.9f, -0.6f, -1.0f);
      break;
    case ParticleKind::kCoins:
      size = 0.3f;
      e->setAngle(Ogre::Degree(25));
      e->setEmissionRate(20);
      e->setTimeToLive(1, 1.4f);
      e->setParticleVelocity(2 * scale, 3 * scale);
      e->setColour(Ogre::ColourValue(1, 0.84f, 0.2f));
      gravity(-2);
      break;
  }
  ps->setDefaultDimensions(size * scale, size * scale);
  ps->setMaterialName(material, kGroup);
  ps->setCastShadows(false);
  return ps;
}

void OgreSceneMirror::SyncEffects(World& world) {
  for (ParticleEffect* fx : world.FindObjectsOfType<ParticleEffect>()) {
    if (!fx->isActiveAndEnabled()) continue;
    EffectNode& e = effects_[ObjectKey(*fx)];
    if (!e.system || e.kind != fx->kind) {
      DestroyEffect(e);
      e.effect = fx;
      e.kind = fx->kind;
      e.system = CreateEffect(fx->kind, std::max(fx->scale, 0.01f));
      e.node = scene_.getRootSceneNode()->createChildSceneNode();
      e.node->attachObject(e.system);
      e.visible = true;
    } else if (!e.visible) {
      // Switched on again: start over, as a freshly enabled effect does.
      e.system->clear();
      for (unsigned short i = 0; i < e.system->getNumEmitters(); ++i) e.system->getEmitter(i)->setEnabled(true);
      e.system->setEmitting(true);
      e.node->setVisible(true);
      e.visible = true;
    }
    e.node->setPosition(ToOgre(fx->transform().position()));
    e.node->setOrientation(ToOgre(fx->transform().rotation()));
    e.seen = frame_;
  }
  for (auto it = effects_.begin(); it != effects_.end();) {
    EffectNode& e = it->second;
    if (e.seen == frame_) {
      ++it;
    } else if (!e.effect) {
      DestroyEffect(e);
      it = effects_.erase(it);
    } else {
      if (e.visible) {
        e.system->setEmitting(false);
        e.system->clear();
        e.node->setVisible(false);
        e.visible = false;
      }
      ++it;
    }
  }
}

void OgreSceneMirror::DestroyEffect(EffectNode& e) {
  // The node goes first, which detaches the system before it is destroyed.
  if (e.node) scene_.destroySceneNode(e.node);
  if (e.system) scene_.destroyParticleSystem(e.system);
  e.node = nullptr;
  e.system = nullptr;
}

// Turns a world position into pixels from the top left, through the camera as it stands now.
// Points off to the side still give a result, outside 0..width or 0..height.
std::optional<UiPoint> OgreSceneMirror::Project(Vec3 world, int width, int height) const {
  Ogre::Vector4 p = camera_->getProjectionMatrix() * (camera_->getViewMatrix() * Ogre::Vector4(ToOgre(world)));
  // w is the depth in front of the eye. At or behind the eye the division would blow up or mirror
  // the point, so there is no result.
  if (p.w <= 1e-4f) return std::nullopt;
  float x = p.x / p.w, y = p.y / p.w;
  // Maps -1..1 to pixels and flips y, as pixel rows count downwards. At 800 by 600, (0.5, 0.5)
  // becomes (600, 150).
  return UiPoint{(x * 0.5f + 0.5f) * static_cast<float>(width), (0.5f - y * 0.5f) * static_cast<float>(height)};
}

}  // namespace engine
