#include "game/stunt/head_follow.h"

#include "engine/core/contact.h"
#include "engine/core/world.h"
#include "game/stunt/ingame_manager.h"

namespace airtime {

void HeadFollow::Start() {
  // On a bike template the scene's manager is found rather than set.
  if (!GM) GM = world().FindObjectOfType<IngameManager>();
  Schedule("FindTarget", kFindDelay, [this] { FindTarget(); });
}

void HeadFollow::FindTarget() {
  target = world().FindWithTag("head");
  if (GM && GM->Player) bike = GM->Player->GetComponent<engine::BikeController>();
}

void HeadFollow::Update() {
  // On the head itself there is nothing to follow (and copying would only add rounding).
  engine::GameObject* head = target.Get();
  if (head && head != &gameObject())
    transform().SetPositionAndRotation(head->transform().position(), head->transform().rotation());
}

void HeadFollow::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.tag == "Street" && bike) bike->crash = true;
}

void HeadFollow::OnTriggerEnter(engine::Component& other) {
  if (other.gameObject().CompareTag("Street") && bike) bike->crash = true;
}

}  // namespace airtime
