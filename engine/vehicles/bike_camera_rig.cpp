#include "engine/vehicles/bike_camera_rig.h"

#include "engine/core/log.h"
#include "engine/core/time_state.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicles/vehicle_math.h"

namespace engine {

void BikeCameraRig::Set() {
  GameObject* t = target.Get();
  if (!t) {
    LogError("BikeCameraRig on '{}': Set without a target; the rig stays where it is", name());
    return;
  }
  if (!bikeScript) bikeScript = t->GetComponent<BikeController>();
  heading_ = HeadingOf(t->transform().rotation());
  // Makes Place jump to the goal instead of easing, so a dt of 0 is enough.
  placed_ = false;
  Place(0);
  // Place has already gone through Camera, so the home pose is known by now if the camera is the
  // rig's child.
  if (GameObject* cam = Camera(); cam && cam->parent() == &gameObject()) {
    cam->transform().SetLocalPosition(homePosition_);
    cam->transform().SetLocalRotation(homeRotation_);
    cameraGliding_ = false;
  }
}

void BikeCameraRig::BikeHandBrake(bool held) {
  if (BikeController* bike = bikeScript.Get()) bike->handBrake = held;
}

GameObject* BikeCameraRig::cameraObject() const {
  if (GameObject* known = camera_.Get()) return known;
  const auto& kids = gameObject().children();
  return kids.empty() ? nullptr : kids.front();
}

Vec3 BikeCameraRig::FollowPosition(Vec3 heading) const {
  const GameObject* t = target.Get();
  const Vec3 at = t ? t->transform().position() : transform().position();
  return at - heading * distance + Vec3{0, height, 0};
}

void BikeCameraRig::LateUpdate() { Place(time().deltaTime); }

void BikeCameraRig::Place(float dt) {
  GameObject* t = target.Get();
  if (!t) return;
  const BikeController* bike = bikeScript.Get();
  // A hold freezes only the heading; the rig's position goes on following the target.
  const bool hold = bike && (bike->scriptedRotation() || bike->crash);
  if (!hold) {
    const Vec3 want = HeadingOf(t->transform().rotation());
    const float k = placed_ ? SmoothFactor(headingSharpness, dt) : 1.0f;
    const Vec3 blended = Lerp(heading_, want, k);
    // Blending nearly opposite headings can cancel out to almost zero length, which leaves no
    // direction to normalize; the wanted heading then applies at once.
    heading_ = blended.SqrLength() > 1e-6f ? blended.Normalized() : want;
  }
  Transform& self = transform();
  const Vec3 goal = FollowPosition(heading_);
  const Vec3 pos = placed_ ? Lerp(self.position(), goal, SmoothFactor(followSharpness, dt)) : goal;
  const Vec3 look = t->transform().position() + Vec3{0, lookHeight, 0};
  const Vec3 clear = Clear(look, pos);
  self.SetPositionAndRotation(clear, Quat::LookRotation(look - clear, Vec3::Up()));
  placed_ = true;

  ReturnCamera(dt);
}

Vec3 BikeCameraRig::Clear(Vec3 look, Vec3 pos) const {
  PhysicsWorld* physics = PhysicsWorld::Of(world());
  const GameObject* t = target.Get();
  if (!physics || !t || clearance <= 0) return pos;
  const RigidBody* body = t->GetComponent<RigidBody>();
  // Blocked: a solid within `clearance` of the eye, or across the line of sight.
  auto blocked = [&](Vec3 p) -> std::optional<float> {
    for (const Handle<Collider>& c : physics->OverlapSphere(p, clearance, obstacleLayers)) {
      const Collider* collider = c.Get();
      if (!collider) continue;
      bool own = false;
      for (const Transform* x = &collider->transform(); x && !own; x = x->parent()) own = x == &t->transform();
      if (!own) return (p - look).Length() - clearance;
    }
    const Vec3 d = p - look;
    const float length = d.Length();
    if (length < 1e-3f) return std::nullopt;
    // A thin sweep: a wide one would start inside the road under the bike and miss it.
    auto hit = physics->SphereCast(look, 0.25f, d, length, obstacleLayers, false, body);
    if (!hit) return std::nullopt;
    return hit->distance;
  };
  if (!blocked(pos)) return pos;
  // Up first: over a lip the road ahead stays in view; then in along the line of sight.
  for (float lift = 0.5f; lift <= 3.0f; lift += 0.5f)
    if (!blocked(pos + Vec3{0, lift, 0})) return pos + Vec3{0, lift, 0};
  const float at = *blocked(pos);
  return look + (pos - look).Normalized() * std::max(at, 0.0f);
}

GameObject* BikeCameraRig::Camera() {
  if (!camera_) camera_ = cameraObject();  // remembered, so it is known while parked elsewhere
  GameObject* cam = camera_.Get();
  // Recorded once: a later local pose may be a displaced one, and taking that as home would end
  // the glide in the wrong place.
  if (cam && !homeKnown_ && cam->parent() == &gameObject()) {
    homePosition_ = cam->transform().localPosition();
    homeRotation_ = cam->transform().localRotation();
    homeKnown_ = true;
  }
  return cam;
}

void BikeCameraRig::ReturnCamera(float dt) {
  // Parked elsewhere, the camera is the scene's until it is handed back.
  GameObject* cam = Camera();
  if (!cam || cam->parent() != &gameObject()) {
    cameraGliding_ = false;
    return;
  }
  Transform& ct = cam->transform();
  const bool home =
      Distance(ct.localPosition(), homePosition_) < 1e-3f && Angle(ct.localRotation(), homeRotation_) < 0.05f;
  if (home) {
    // Smoothing by shares leaves a small remainder, so a glide that has come within the tolerances
    // ends by writing the exact home pose.
    if (cameraGliding_) {
      ct.SetLocalPosition(homePosition_);
      ct.SetLocalRotation(homeRotation_);
    }
    cameraGliding_ = false;
    return;
  }
  cameraGliding_ = true;
  // Measured in world space from the rig's new place this frame. Beyond the snap distance k is 1
  // and the camera goes home in one step; cameraGliding_ clears on the next call.
  const bool far = Distance(ct.position(), transform().position()) > cameraSnapDistance;
  const float k = far ? 1.0f : SmoothFactor(cameraReturnSharpness, dt);
  ct.SetLocalPosition(Lerp(ct.localPosition(), homePosition_, k));
  ct.SetLocalRotation(Slerp(ct.localRotation(), homeRotation_, k));
}

}  // namespace engine
