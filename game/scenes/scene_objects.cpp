#include "game/scenes/scene_objects.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/page_keys.h"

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

namespace {
engine::GameObject* ObjectUnder(engine::GameObject& o, std::string_view name) {
  if (o.name() == name) return &o;
  for (engine::GameObject* child : o.children())
    if (engine::GameObject* found = ObjectUnder(*child, name)) return found;
  return nullptr;
}

engine::Button* ButtonUnder(engine::GameObject& o, std::string_view name) {
  engine::GameObject* found = ObjectUnder(o, name);
  return found ? found->GetComponent<engine::Button>() : nullptr;
}
}  // namespace

void AddPageKeys(engine::GameObject& root, std::initializer_list<PageKeysSpec> pages) {
  for (const PageKeysSpec& entry : pages) {
    engine::GameObject* page = ObjectUnder(root, entry.page);
    if (!page) {
      engine::LogError("Keys: '{}' has no page '{}'", root.name(), entry.page);
      continue;
    }
    auto& keys = page->AddComponent<engine::PageKeys>();
    keys.navigable = entry.navigable;
    if (entry.enter) keys.enter = ButtonUnder(*page, entry.enter);
    if (!entry.escape) continue;
    keys.escape = ButtonUnder(*page, entry.escape);
    if (!keys.escape) engine::LogError("Keys: page '{}' has no button '{}' for Escape", entry.page, entry.escape);
  }
}

}  // namespace airtime::scene_objects
