#include "engine/physics/physics_world.h"

#include "engine/physics/physics_backend.h"

namespace engine {

PhysicsWorld& PhysicsWorld::Install(World& world) {
  // Returning the existing service keeps its bodies and settings when several callers install
  // physics.
  if (PhysicsWorld* existing = world.GetService<PhysicsWorld>()) return *existing;
  return world.AddService(std::make_unique<PhysicsWorld>(world));
}

PhysicsWorld* PhysicsWorld::Of(const World& world) { return world.GetService<PhysicsWorld>(); }

PhysicsWorld::PhysicsWorld(World& world) : backend_(std::make_unique<physics_detail::Backend>(world)) {}

// Defined here because unique_ptr needs the complete Backend type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return backend_->gravity(); }

void PhysicsWorld::SetGravity(Vec3 gravity) { backend_->SetGravity(gravity); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) { backend_->IgnoreLayerCollision(a, b, ignore); }

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return backend_->GetIgnoreLayerCollision(a, b); }

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                bool hitTriggers, const RigidBody* ignore) {
  // A null body, or one outside the simulation, gives a null record, so the filter has no body to
  // skip.
  return backend_->Raycast(origin, direction, maxDistance, {layerMask, hitTriggers, ignore ? ignore->rec_ : nullptr});
}

void PhysicsWorld::SetRayGrids(bool on) { backend_->SetRayGrids(on); }

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                   uint32_t layerMask, bool hitTriggers, const RigidBody* ignore) {
  return backend_->SphereCast(origin, radius, direction, maxDistance,
                              {layerMask, hitTriggers, ignore ? ignore->rec_ : nullptr});
}

std::vector<Handle<Collider>> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                          bool hitTriggers) {
  return backend_->OverlapSphere(center, radius, {layerMask, hitTriggers, nullptr});
}

size_t PhysicsWorld::bodyCount() const { return backend_->bodyCount(); }

size_t PhysicsWorld::colliderCount() const { return backend_->colliderCount(); }

void PhysicsWorld::FixedStep(float dt) { backend_->Step(dt); }

void PhysicsWorld::AfterFixedStep() { backend_->DeliverContacts(); }

void PhysicsWorld::BeforeSceneUnload() { backend_->BeforeSceneUnload(); }

void PhysicsWorld::AfterSceneLoad() { backend_->AfterSceneLoad(); }

}  // namespace engine
