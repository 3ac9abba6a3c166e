/*
 * Puts an opponent back on its route after it touches an out-of-bounds trigger. Start looks up the
 * driver and body on the same object, and Respawn reads the driver's current waypoint from them.
 */
#include "game/race/ai_data.h"

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"

namespace airtime {

void AiData::Start() {
  AIControllerScript = GetComponent<engine::AIDriver>();
  RB = GetComponent<engine::RigidBody>();
}

void AiData::OnTriggerEnter(engine::Component& otherCollider) {
  if (otherCollider.gameObject().CompareTag(kOutOfBoundsTag)) Respawn();
}

void AiData::Respawn() {
  // Stops the body first, so it doesn't carry its falling speed to the waypoint.
  if (engine::RigidBody* body = RB.Get()) body->SetVelocity(engine::Vec3::Zero());
  engine::AIDriver* driver = AIControllerScript.Get();
  const engine::WaypointContainer* route = driver ? driver->waypointsContainer.Get() : nullptr;
  // The index is checked against the route before use; no driver, route or valid index means no
  // move.
  engine::GameObject* waypoint = route && driver->currentWaypoint >= 0 && driver->currentWaypoint < route->Count()
                                     ? route->WaypointAt(driver->currentWaypoint)
                                     : nullptr;
  if (!waypoint) {
    engine::LogError("AiData on '{}': no waypoint to go back to; the opponent stays where it fell", name());
    return;
  }
  const engine::Transform& at = waypoint->transform();
  transform().SetPositionAndRotation(at.position(), at.rotation());
}

}  // namespace airtime
