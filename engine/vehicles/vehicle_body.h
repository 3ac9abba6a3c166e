#pragma once
// The rigid body a vehicle controller drives: looked up on its object once,
// set up from the controller's settings, and a missing one logged once.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"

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

}  // namespace engine
