#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

bool World::ReportUnknownScene(std::string_view asked) const {
  LogError("Scene '{}' asked for; the build has: {}", asked, scenes_.Describe());
  return false;
}

// An async load never finishes in the frame that asked for it.
uint64_t World::AsyncDueFrame() const { return time_.frameCount + (inFrame_ ? 1 : 2); }

void World::RequestLoad(const SceneInfo* scene, uint64_t dueFrame, std::shared_ptr<AsyncOperation> op) {
  if (pendingLoad_.scene && pendingLoad_.scene != scene)
    LogInfo("Scene load of '{}' replaces the pending load of '{}'", scene->name, pendingLoad_.scene->name);
  // A sync load due this frame must not be pushed back by an async one.
  pendingLoad_.dueFrame = pendingLoad_.scene ? std::min(pendingLoad_.dueFrame, dueFrame) : dueFrame;
  if (pendingLoad_.scene && pendingLoad_.scene != scene) pendingLoad_.dueFrame = dueFrame;
  pendingLoad_.scene = scene;
  if (op) pendingLoad_.operations.push_back(std::move(op));
}

bool World::LoadScene(int buildIndex) {
  const SceneInfo* s = scenes_.Find(buildIndex);
  if (!s) return ReportUnknownScene(std::to_string(buildIndex));
  RequestLoad(s, time_.frameCount, nullptr);
  return true;
}

bool World::LoadScene(std::string_view name) {
  const SceneInfo* s = scenes_.Find(name);
  if (!s) return ReportUnknownScene(name);
  RequestLoad(s, time_.frameCount, nullptr);
  return true;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex) {
  const SceneInfo* s = scenes_.Find(buildIndex);
  if (!s) {
    ReportUnknownScene(std::to_string(buildIndex));
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  RequestLoad(s, AsyncDueFrame(), op);
  return op;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name) {
  const SceneInfo* s = scenes_.Find(name);
  if (!s) {
    ReportUnknownScene(name);
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  RequestLoad(s, AsyncDueFrame(), op);
  return op;
}

bool World::LoadSceneNow(int buildIndex) {
  const SceneInfo* s = scenes_.Find(buildIndex);
  if (!s) return ReportUnknownScene(std::to_string(buildIndex));
  PerformLoad(*s);
  return true;
}

bool World::LoadSceneNow(std::string_view name) {
  const SceneInfo* s = scenes_.Find(name);
  if (!s) return ReportUnknownScene(name);
  PerformLoad(*s);
  return true;
}

void World::PerformLoad(const SceneInfo& scene) {
  for (WorldSystem* sys : systems_) sys->BeforeSceneUnload();
  for (GameObject* root : RootObjects())
    if (!root->persistent_) DestroyNow(*root);
  FlushDestroyed();
  std::erase(components_, nullptr);
  for (size_t i = 0; i < components_.size(); ++i) components_[i]->worldIndex_ = i;
  std::erase(objects_, nullptr);
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;

  activeScene_ = ActiveScene{scene.buildIndex, scene.name};
  LogInfo("Scene {} '{}' loaded", scene.buildIndex, scene.name);
  BeginBatch();
  try {
    scene.build(*this);
  } catch (const std::exception& e) {
    LogError("Building scene '{}' failed: {}", scene.name, e.what());
  }
  EndBatch();
  for (WorldSystem* sys : systems_) sys->AfterSceneLoad();
}

GameObject* World::Instantiate(std::string_view templateName, Vec3 position, Quat rotation, GameObject* parent) {
  const TemplateRegistry::Builder* build = templates_.Find(templateName);
  if (!build) {
    std::string known;
    for (auto& n : templates_.Names()) known += (known.empty() ? "" : ", ") + n;
    LogError("Template '{}' asked for; known templates: {}", templateName, known.empty() ? "none" : known);
    return nullptr;
  }
  BeginBatch();
  GameObject* root = nullptr;
  try {
    root = &(*build)(*this);
    if (parent) root->transform().SetParent(&parent->transform(), false);
    root->transform().SetPositionAndRotation(position, rotation);
  } catch (const std::exception& e) {
    LogError("Building template '{}' failed: {}", templateName, e.what());
  }
  EndBatch();
  return root;
}

}  // namespace engine
