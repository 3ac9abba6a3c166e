#include "engine/render/ogre/ogre_focused_shadows.h"

#include <Ogre.h>
#include <OgreDepthBuffer.h>
#include <OgreRenderObjectListener.h>
#include <OgreShadowCameraSetup.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace engine {
namespace {

constexpr float kPadding = 0.25f;   // metres round the casters, so soft edges are not cut
constexpr float kWidthStep = 0.5f;  // the map's width moves in steps, so texels do not swim as a rider leans
constexpr float kMaxDrop = 80.0f;   // metres along the light that a shadow is looked for below its caster
constexpr int kRays = 5;            // a grid of rays a side through the casters' box, to find where shadows land

// Where a ray first meets a receiver's box, and leaves it; empty when it misses.
std::optional<std::pair<float, float>> HitBox(const OgreFocusedShadows::Receiver& r, const Ogre::Affine3& toLocal,
                                              const Ogre::Vector3& origin, const Ogre::Vector3& dir) {
  const Ogre::Vector3 o = toLocal * origin;
  const Ogre::Vector3 d = toLocal.linear() * dir;
  float t0 = 0, t1 = kMaxDrop;
  for (int axis = 0; axis < 3; ++axis) {
    const float lo = r.box.getMinimum()[axis], hi = r.box.getMaximum()[axis];
    if (std::abs(d[axis]) < 1e-6f) {
      if (o[axis] < lo || o[axis] > hi) return std::nullopt;
      continue;
    }
    float a = (lo - o[axis]) / d[axis], b = (hi - o[axis]) / d[axis];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return std::nullopt;
  }
  return std::make_pair(t0, t1);
}

}  // namespace

class OgreFocusedShadows::CameraSetup final : public Ogre::ShadowCameraSetup {
 public:
  explicit CameraSetup(std::shared_ptr<State> state) : state_(std::move(state)) {}

  void getShadowCamera(const Ogre::SceneManager*, const Ogre::Camera* cam, const Ogre::Viewport*, const Ogre::Light*,
                       Ogre::Camera* texCam, size_t) const override {
    const State& s = *state_;
    texCam->setCustomProjectionMatrix(false);
    texCam->setProjectionType(Ogre::PT_ORTHOGRAPHIC);
    // With nothing to cast, a sliver of a map far above the camera draws nothing.
    const float width = s.any ? s.width : 0.01f;
    texCam->setOrthoWindow(width, width);
    texCam->setNearClipDistance(s.any ? s.nearClip : 0.5f);
    texCam->setFarClipDistance(s.any ? s.farClip : 1.0f);
    const Ogre::Vector3 position = s.any ? s.position : cam->getDerivedPosition() + Ogre::Vector3(0, 1e4f, 0);
    if (Ogre::SceneNode* node = texCam->getParentSceneNode()) {
      texCam->setCustomViewMatrix(false);
      node->setPosition(position);
      node->setOrientation(s.orientation);
    } else {
      texCam->setCustomViewMatrix(true, Ogre::Math::makeViewMatrix(position, s.orientation));
    }
  }

 private:
  std::shared_ptr<State> state_;
};

// Scissors the receiver pass to the rectangle the last update found, and lifts it for everything else.
class OgreFocusedShadows::Scissor final : public Ogre::RenderObjectListener {
 public:
  Scissor(Ogre::SceneManager& scene, std::shared_ptr<State> state) : scene_(scene), state_(std::move(state)) {}

  void notifyRenderSingleObject(Ogre::Renderable*, const Ogre::Pass*, const Ogre::AutoParamDataSource*,
                                const Ogre::LightList*, bool) override {
    const bool want = state_->clip && scene_._getCurrentRenderStage() == Ogre::SceneManager::IRS_RENDER_RECEIVER_PASS;
    if (want == on_) return;
    Ogre::RenderSystem* rs = Ogre::Root::getSingleton().getRenderSystem();
    Ogre::Viewport* vp = rs ? rs->_getViewport() : nullptr;
    if (!vp) return;
    if (want) {
      const Ogre::Vector4& n = state_->ndc;
      const float w = static_cast<float>(vp->getActualWidth()), h = static_cast<float>(vp->getActualHeight());
      auto px = [](float v) { return static_cast<long>(std::lround(v)); };
      const long left = vp->getActualLeft(), top = vp->getActualTop();
      long x0 = left + px((n.x * 0.5f + 0.5f) * w), x1 = left + px((n.z * 0.5f + 0.5f) * w);
      long y0 = top + px((0.5f - n.w * 0.5f) * h), y1 = top + px((0.5f - n.y * 0.5f) * h);
      rs->setScissorTest(true, Ogre::Rect(x0, y0, std::max(x0, x1), std::max(y0, y1)));
    } else {
      rs->setScissorTest(false);
    }
    on_ = want;
  }

 private:
  Ogre::SceneManager& scene_;
  std::shared_ptr<State> state_;
  bool on_ = false;
};

OgreFocusedShadows::OgreFocusedShadows(Ogre::SceneManager& scene)
    : scene_(scene),
      state_(std::make_shared<State>()),
      setup_(std::make_shared<CameraSetup>(state_)),
      scissor_(std::make_unique<Scissor>(scene, state_)) {
  scene_.addRenderObjectListener(scissor_.get());
}

OgreFocusedShadows::~OgreFocusedShadows() { scene_.removeRenderObjectListener(scissor_.get()); }

void OgreFocusedShadows::Configure(int mapSize, float fadeDistance, int samples) {
  if (mapSize == mapSize_ && fadeDistance == fadeDistance_ && samples == samples_) return;
  mapSize_ = std::max(mapSize, 0);
  samples_ = samples;
  fadeDistance_ = mapSize_ > 0 ? fadeDistance : 0;
  if (mapSize_ == 0) {
    scene_.setShadowTechnique(Ogre::SHADOWTYPE_NONE);
    return;
  }
  scene_.setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_MODULATIVE);
  // Casters are drawn flat in the shadow colour, so the map needs no depth buffer; clearing one costs
  // llvmpipe a pass over every texel on the main thread.
  // Under a low sun a texel of the map stretches along the ground and a car's outline shows as stairs;
  // drawn multisampled, its edges come out in part-covered texels, which the receiver blends smooth.
  const auto size = static_cast<Ogre::uint16>(mapSize_);
  scene_.setShadowTextureConfig(0, size, size, Ogre::PF_X8R8G8B8, static_cast<Ogre::uint16>(std::max(samples_, 0)),
                                Ogre::DepthBuffer::POOL_NO_DEPTH);
  scene_.setShadowCameraSetup(setup_);
  // OGRE fades texture shadows out by 1.6 x 0.9 of the shadow distance from the camera.
  scene_.setShadowFarDistance(fadeDistance_ / (1.6f * 0.9f));
  scene_.setShadowColour(Ogre::ColourValue(0.58f, 0.58f, 0.64f));
}

void OgreFocusedShadows::Update(const std::vector<Ogre::AxisAlignedBox>& casters,
                                const std::vector<Receiver>& receivers, const Ogre::Camera& camera,
                                const Ogre::Vector3& lightDirection) {
  State& s = *state_;
  s.any = false;
  s.reach.setNull();
  s.clip = true;
  s.ndc = Ogre::Vector4(0, 0, 0, 0);
  s.width = 0;
  if (!enabled()) return;

  // Light space: x and y across the light, z towards the sun.
  const Ogre::Vector3 dir = lightDirection.normalisedCopy();
  const Ogre::Vector3 z = -dir;
  const Ogre::Vector3 up = std::abs(z.y) > 0.99f ? Ogre::Vector3::UNIT_Z : Ogre::Vector3::UNIT_Y;
  const Ogre::Vector3 x = up.crossProduct(z).normalisedCopy();
  const Ogre::Vector3 y = z.crossProduct(x);
  const Ogre::Quaternion q(x, y, z);
  const Ogre::Quaternion toLight = q.Inverse();

  Ogre::AxisAlignedBox box;
  for (const Ogre::AxisAlignedBox& c : casters) {
    if (c.isNull() || c.isInfinite()) continue;
    for (const Ogre::Vector3& corner : c.getAllCorners()) box.merge(toLight * corner);
  }
  if (box.isNull()) return;
  Ogre::Vector3 lo = box.getMinimum() - kPadding, hi = box.getMaximum() + kPadding;

  const float width = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) / kWidthStep) * kWidthStep;
  const float texel = width / static_cast<float>(mapSize_);
  const float cx = std::round((lo.x + hi.x) * 0.5f / texel) * texel;
  const float cy = std::round((lo.y + hi.y) * 0.5f / texel) * texel;
  const float top = hi.z + 1;
  s.any = true;
  s.orientation = q;
  s.position = q * Ogre::Vector3(cx, cy, top);
  s.width = width;
  s.nearClip = 0.5f;
  s.farClip = top - lo.z + 0.5f;

  // How far along the light the shadows land: rays from the casters' sunward face through the receivers.
  Ogre::AxisAlignedBox reach;
  for (float zz : {hi.z, lo.z - kMaxDrop})
    for (float xx : {lo.x, hi.x})
      for (float yy : {lo.y, hi.y}) reach.merge(q * Ogre::Vector3(xx, yy, zz));
  std::array<Ogre::Vector3, kRays * kRays> origins;
  for (int i = 0; i < kRays; ++i)
    for (int j = 0; j < kRays; ++j) {
      const float u = static_cast<float>(i) / (kRays - 1), v = static_cast<float>(j) / (kRays - 1);
      origins[static_cast<size_t>(i * kRays + j)] =
          q * Ogre::Vector3(lo.x + u * (hi.x - lo.x), lo.y + v * (hi.y - lo.y), hi.z);
    }
  std::array<float, kRays * kRays> last;
  last.fill(0);
  for (const Receiver& r : receivers) {
    Ogre::AxisAlignedBox world = r.box;
    world.transform(r.transform);
    if (!reach.intersects(world)) continue;
    const Ogre::Affine3 toLocal = r.transform.inverse();
    for (size_t k = 0; k < origins.size(); ++k) {
      auto hit = HitBox(r, toLocal, origins[k], dir);
      // Modulative shadows darken every receiver along the light, not only the first: the far side of
      // the last box met bounds them all.
      if (hit) last[k] = std::max(last[k], hit->second);
    }
  }
  float drop = hi.z - lo.z;
  for (float t : last) drop = std::max(drop, t);
  const float bottom = hi.z - drop - kPadding;
  s.reach.setNull();
  for (float zz : {hi.z, bottom})
    for (float xx : {lo.x, hi.x})
      for (float yy : {lo.y, hi.y}) s.reach.merge(q * Ogre::Vector3(xx, yy, zz));

  const Ogre::Matrix4 viewProj = camera.getProjectionMatrix() * camera.getViewMatrix();
  float nx0 = 1, ny0 = 1, nx1 = -1, ny1 = -1;
  for (float zz : {hi.z, bottom})
    for (float xx : {lo.x, hi.x})
      for (float yy : {lo.y, hi.y}) {
        const Ogre::Vector4 p = viewProj * Ogre::Vector4(q * Ogre::Vector3(xx, yy, zz));
        if (p.w <= camera.getNearClipDistance()) {
          s.clip = false;  // reaches behind the eye: the whole screen
          s.ndc = Ogre::Vector4(-1, -1, 1, 1);
          return;
        }
        nx0 = std::min(nx0, p.x / p.w), nx1 = std::max(nx1, p.x / p.w);
        ny0 = std::min(ny0, p.y / p.w), ny1 = std::max(ny1, p.y / p.w);
      }
  s.ndc = Ogre::Vector4(std::max(nx0, -1.0f), std::max(ny0, -1.0f), std::min(nx1, 1.0f), std::min(ny1, 1.0f));
}

}  // namespace engine
