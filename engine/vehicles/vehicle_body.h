#pragma once
// The rigid body a vehicle controller drives: looked up on its object once,
// set up from the controller's settings, and a missing one logged once.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/vehicles/drive_command.h"

namespace engine {

template <class Settings>
RigidBody* VehicleBody(Component& controller, Handle<RigidBody>& cached, bool& loggedMissing,
                       const Settings& settings) {
  if (RigidBody* rb = cached.Get()) return rb;
  RigidBody* rb = controller.GetComponent<RigidBody>();
  if (!rb) {
    if (!loggedMissing)
      LogError("{} on '{}': no RigidBody on the object; it cannot move", controller.TypeName(), controller.name());
    loggedMissing = true;
    return nullptr;
  }
  cached = rb;
  if (settings.configureBody) {
    rb->SetMass(settings.mass);
    rb->SetCenterOfMass(settings.centerOfMass);
    rb->SetInertiaTensor(settings.inertia);
  }
  return rb;
}

// Where a vehicle is, how it faces and how fast it goes: the part of its
// view that bike and car share.
inline VehicleView PoseView(const Component& controller, const RigidBody* body) {
  VehicleView v;
  const Transform& t = controller.transform();
  const Quat q = t.rotation();
  v.position = t.position();
  v.forward = q * Vec3::Forward();
  v.right = q * Vec3::Right();
  v.up = q * Vec3::Up();
  if (body) v.velocity = body->velocity();
  v.speedKmh = v.velocity.Length() * 3.6f;
  v.forwardSpeed = Dot(v.velocity, v.forward);
  return v;
}

}  // namespace engine
