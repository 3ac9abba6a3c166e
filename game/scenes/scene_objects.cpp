/*
 * Creates named objects, with a text or sound component where wanted, and puts whole object trees
 * on a layer.
 */
#include "game/scenes/scene_objects.h"

#include <utility>

namespace airtime::scene_objects {

engine::GameObject& Obj(engine::World& world, std::string name, engine::GameObject* parent, bool active) {
  engine::GameObject& o = world.CreateObject(std::move(name), parent);
  // Callers get the object already switched off, so components they add afterwards join an
  // inactive object.
  if (!active) o.SetActive(false);
  return o;
}

engine::Text& Label(engine::World& world, std::string name, std::string text, engine::GameObject* parent) {
  auto& label = Obj(world, std::move(name), parent).AddComponent<engine::Text>();
  label.text = std::move(text);
  return label;
}

engine::Handle<engine::AudioSource> Sound(engine::World& world, std::string name, engine::GameObject* parent,
                                          std::string clip, bool loop) {
  auto& source = Obj(world, std::move(name), parent).AddComponent<engine::AudioSource>();
  source.clip = std::move(clip);
  source.loop = loop;
  source.playOnAwake = loop;
  return &source;
}

void SetLayerInChildren(engine::GameObject& object, int layer) {
  object.SetLayer(layer);
  // Goes down through all levels of children, but only those present at the time of the call.
  for (engine::GameObject* child : object.children()) SetLayerInChildren(*child, layer);
}

}  // namespace airtime::scene_objects
