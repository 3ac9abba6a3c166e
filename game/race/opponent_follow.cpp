/*
 * Once kFindDelay has passed, one lookup picks an AI driver's object and takes over its list of
 * body materials. From then on each frame copies that object's pose onto this trigger, and the
 * player entering or leaving swaps the shader on the listed materials.
 */
#include "game/race/opponent_follow.h"

#include "engine/core/world.h"
#include "engine/vehicles/ai_driver.h"
#include "game/race/ai_data.h"

namespace airtime {

void OpponentFollow::Start() {
  Schedule("FindTarget", kFindDelay, [this] { FindTarget(); });
}

void OpponentFollow::FindTarget() {
  engine::AIDriver* driver = world().FindObjectOfType<engine::AIDriver>();
  if (!driver) return;
  target_ = &driver->gameObject();
  auto* data = driver->GetComponent<AiData>();
  // An opponent without AiData empties the list, so later shader swaps have nothing to change.
  opponentMaterial = data ? data->carMaterials : std::vector<engine::MaterialRef>{};
}

void OpponentFollow::Update() {
  if (engine::GameObject* t = target_.Get())
    transform().SetPositionAndRotation(t->transform().position(), t->transform().rotation());
}

void OpponentFollow::SetShader(const char* shader) {
  // Until FindTarget has set a target, trigger events change nothing.
  if (!target_) return;
  for (const engine::MaterialRef& material : opponentMaterial)
    if (material) material->SetShader(shader);
}

void OpponentFollow::OnTriggerEnter(engine::Component& otherCollider) {
  if (otherCollider.gameObject().CompareTag("Player")) SetShader(kTransparentShader);
}

void OpponentFollow::OnTriggerExit(engine::Component& otherCollider) {
  if (otherCollider.gameObject().CompareTag("Player")) SetShader(kReflectiveShader);
}

}  // namespace airtime
