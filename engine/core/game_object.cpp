/*
 * Carries out the scene object operations that reach beyond the object itself: layer and active
 * changes passed on to the transform or world, the ancestry test and component attachment.
 */
#include "engine/core/game_object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    LogError("Layer {} asked for object '{}'; layers run 0 to 31, keeping {}", layer, name_, layer_);
    return;
  }
  if (layer == layer_) return;
  layer_ = layer;
  transform_.Changed();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->OnActiveChanged(*this);
}

bool GameObject::IsDescendantOf(const GameObject& other) const {
  // The walk starts at the parent, so an object is not its own descendant.
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

void GameObject::Attach(std::unique_ptr<Component> c) { world_->Attach(*this, std::move(c)); }

}  // namespace engine
